// Previews stored in SketchUp files: the container's entries, the records
// and embedded pictures of older files, and files without one.
#include <sys/stat.h>

#include "models/skp_fixture.h"
#include "thumbs/image_fixtures.h"
#include "thumbs/thumbs_cache.h"
#include "thumbs/thumbs_fixture.h"

namespace bm::test {
namespace {

namespace fs = std::filesystem;

// Builds the cache name from the file's current time and size, so call it only after the file has
// its final content. For a missing file the zeroed struct makes the key end in "|0|0".
std::string stem_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return thumb_cache_key("skp|" + key_text(path.string()) + "|" + std::to_string(st.st_mtime) + "|" +
                         std::to_string(st.st_size));
}

TEST_F(ThumbsTest, SketchUpPreviewsAreCopiedAsStored) {
  const std::string jpeg_preview = skp_fixture("jpeg.jpg");
  // Here picture holds the exact bytes expected in the cache, and extension follows from those
  // bytes, not from the name of the entry inside the file.
  struct Case {
    const char* file;
    std::string picture;
    const char* extension;
  };
  const std::vector<Case> cases = {
      {"sample.skp", skp_fixture("preview.png"), ".png"},  // both entries: the preview one
      {"only_model_thumb.skp", skp_fixture("model_preview.png"), ".png"},
      {"jpeg_named_png.skp", jpeg_preview, ".jpg"},  // named .png, kept by its bytes
      {"legacy_dib.skp", skp_fixture("preview.png"), ".png"},
      {"legacy_png.skp", skp_fixture("preview.png"), ".png"},  // a record of kind 5 and a cut PNG are passed
      {"legacy_jpeg.skp", jpeg_preview, ".jpg"},
  };
  for (const auto& c : cases) {
    const fs::path path = src() / c.file;
    write_file(path, skp_fixture(c.file));
    Reply reply = call("skp_thumb", {{"path", path.string()}});
    ASSERT_TRUE(reply.value.is_string()) << c.file << ": " << reply.json_dump();
    const fs::path cached = reply.value.get<std::string>();
    // The stem is worked out after the call but still matches, because reading the document
    // changes neither its size nor its modification time.
    EXPECT_EQ(cached, cache() / ("s" + stem_of(path) + c.extension)) << c.file;
    // Comparing whole files shows that the picture is passed on unchanged, whichever container or
    // record it came from.
    EXPECT_EQ(read_file(cached), c.picture) << c.file;
    EXPECT_EQ(call("skp_thumb", {{"path", path.string()}}).value, reply.value) << c.file << ": from the cache";
  }
  // These files can be read but give no picture, so "none" is kept under the same stem that a
  // picture would have had.
  for (const char* file : {"no_preview.skp", "empty.skp", "not_tlv.skp"}) {
    const fs::path path = src() / file;
    write_file(path, skp_fixture(file));
    EXPECT_TRUE(call("skp_thumb", {{"path", path.string()}}).value.is_null()) << file;
    EXPECT_EQ(read_file(cache() / ("s" + stem_of(path) + ".meta")), "none") << file;
  }
  // Content of neither known kind is remembered as "none" too. Only the missing file below leaves
  // no trace, so a document that appears there later isn't held back by an old answer.
  write_file(src() / "text.skp", "neither a container nor an older file");
  EXPECT_TRUE(call("skp_thumb", {{"path", (src() / "text.skp").string()}}).value.is_null());
  EXPECT_EQ(read_file(cache() / ("s" + stem_of(src() / "text.skp") + ".meta")), "none");
  EXPECT_TRUE(call("skp_thumb", {{"path", (src() / "missing.skp").string()}}).value.is_null());
  EXPECT_FALSE(fs::exists(cache() / ("s" + stem_of(src() / "missing.skp") + ".meta"))) << "no meta for a missing file";
}

}  // namespace
}  // namespace bm::test
