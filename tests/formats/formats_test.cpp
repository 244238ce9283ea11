// The table of formats: lookups by extension and by content, every reader's
// sniff against every fixture, and the PSD reader's walk of its resources.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "blend/blend.h"
#include "formats/blend_fixture.h"
#include "formats/format_table.h"
#include "formats/images.h"
#include "formats/psd_fixture.h"
#include "psd/psd.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

namespace fs = std::filesystem;

// Builds a new table at each call, so the format added in one test does not show up in another.
formats::FormatTable full_table() {
  formats::FormatTable table;
  formats::register_images(table);
  formats::register_psd(table);
  formats::register_blend(table);
  return table;
}

class FormatsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(BM_TEST_HOME) + "/formats-XXXXXX";
    root_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string file(const std::string& name, const std::string& bytes) {
    write_file(root_ / name, bytes);
    return (root_ / name).string();
  }
  fs::path root_;
  formats::FormatTable table_ = full_table();
};

std::string name_of(const formats::Format* format) { return format ? format->name : "(none)"; }

TEST_F(FormatsTest, ExtensionsThenContentWithinAFamily) {
  struct Case {
    const char* family;
    const char* file_name;
    std::string bytes;
    const char* format;
  };
  const std::string psd = psd_with_thumbnail(1, 4, 4);
  const std::string blend = make_blend(kPlainBlend, "");
  // photo.JFIF and anim.apng are empty, so only the name can decide. The paint case photo.jpg
  // fails twice: no paint format claims jpg, and its content is not a paint document.
  const std::vector<Case> cases = {
      {"paint", "Art.PSD", "anything", "psd"},          // the extension wins, in any letter case
      {"paint", "big.psb", psd, "psd"},
      {"paint", "export", psd, "psd"},                  // no extension: the content
      {"paint", "export.bin", psd, "psd"},              // an extension no format claims: the content
      {"paint", "notes.txt", "plain text", "(none)"},
      {"blend", "scene.blend1", gzip_compress(blend), "blend"},
      {"blend", "scene.blend", "not a blend", "blend"},
      {"image", "photo.JFIF", "", "jfif"},
      {"image", "anim.apng", "", "png"},
      {"image", "art.psd", psd, "(none)"},              // families keep apart
      {"paint", "photo.jpg", make_jpeg(2, 2), "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_of(table_.identify(c.family, file(c.file_name, c.bytes))), c.format) << c.file_name;
  }
  EXPECT_EQ(name_of(table_.identify("paint", (root_ / "missing").string())), "(none)");
}

// A conversion asks for the format that gives a whole picture: any family,
// any letter case, and only formats with a picture reader.
TEST(FormatTable, PictureSourceByExtension) {
  formats::FormatTable table = full_table();
  formats::Format document;
  document.name = "doc";
  document.family = "paint";
  // Declared with a capital and asked for as doc and DOC, so letter case must be ignored on both
  // sides.
  document.extensions = {"Doc"};
  document.picture = [](const std::string&, const formats::PictureOptions&) { return formats::PictureOutcome{}; };
  table.add(document);
  // psd and png are in the table but have no picture reader, and docx shows that matching the
  // beginning of an extension is not enough.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"doc", "doc"}, {"DOC", "doc"}, {"psd", "(none)"}, {"png", "(none)"}, {"", "(none)"}, {"docx", "(none)"}};
  for (const auto& [extension, format] : cases) EXPECT_EQ(name_of(table.picture_source(extension)), format) << extension;
}

TEST(FormatExtension, LastComponentOnly) {
  // Only the text after the last slash counts, and in it only what follows the last dot. A dot at
  // the start or the end gives nothing, and letter case is kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/b.PSD", "PSD"}, {"a.b/c", ""}, {".hidden", ""}, {"a/..", ""}, {"x.tar.gz", "gz"}, {"a/b.", ""}};
  for (const auto& [path, extension] : cases) EXPECT_EQ(formats::extension_of(path), extension) << path;
}

// Each fixture is claimed by its own formats' sniffs and by no other.
TEST(FormatSniff, EachReaderKnowsOnlyItsOwn) {
  const formats::FormatTable table = full_table();
  struct Fixture {
    std::set<std::string> owners;
    std::string bytes;
  };
  const std::vector<Fixture> fixtures = {
      {{"psd"}, psd_with_thumbnail(1, 4, 4)},
      {{"psd"}, psd_with_thumbnail(2, 4, 4)},
      {{"blend"}, make_blend(kLongBlend, "")},
      {{"blend"}, zstd_compress(make_blend(kPlainBlend, ""))},
      {{"jpeg", "jfif"}, make_jpeg(2, 2)},
      {{"png"}, make_png({2, 2, 8, 2, std::string(12, 'a')})},
  };
  for (const Fixture& fixture : fixtures) {
    const std::string head = fixture.bytes.substr(0, formats::kSniffBytes);
    for (const formats::Format& format : table.formats()) {
      EXPECT_EQ(format.sniff(head), fixture.owners.contains(format.name))
          << format.name << " on a " << *fixture.owners.begin() << " fixture";
    }
  }
}

TEST(PsdResources, TheWalkFindsTheJpegThumbnail) {
  const std::string jpeg = make_jpeg(4, 4);
  const std::string good = psd_block(1036, "", thumbnail_resource(1, jpeg));
  EXPECT_EQ(psd::find_thumbnail(good), jpeg);
  // PSD pads names and data to an even length. Here the data xyz is 3 bytes, and the name ab with
  // its length byte is 3, so the walk must step over a padding byte each time.
  EXPECT_EQ(psd::find_thumbnail(psd_block(1005, "a", "xyz") + psd_block(1036, "ab", thumbnail_resource(1, jpeg))), jpeg);
  // A thumbnail of type 0 is passed over and the next one is used, but one of type 1 that is not a
  // JPEG ends the search, even with a good one behind it.
  EXPECT_EQ(psd::find_thumbnail(psd_block(1036, "", thumbnail_resource(0, jpeg)) + good), jpeg);
  EXPECT_FALSE(psd::find_thumbnail(psd_block(1036, "", thumbnail_resource(1, "not a jpeg")) + good));
  EXPECT_FALSE(psd::find_thumbnail("XXXX" + good.substr(4)));
  // At most one byte at the end is padding, so cutting 3 reaches into the data.
  EXPECT_FALSE(psd::find_thumbnail(good.substr(0, good.size() - 3)));  // the data cut short
}

TEST(PsdReader, MetadataAndPreviewFromTheHeaderAndResources) {
  std::istringstream psb(psd_with_thumbnail(2, 30000, 20000));
  auto metadata = psd::read_metadata(psb);
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata.value().width, 30000u);
  EXPECT_EQ(metadata.value().height, 20000u);
  EXPECT_EQ(metadata.value().fields.front(), (std::pair<std::string, std::string>{"version", "PSB"}));

  std::istringstream document(psd_with_thumbnail(1, 64, 48));
  auto preview = psd::read_preview(document);
  ASSERT_TRUE(preview && preview.value());
  // stored holds the thumbnail's bytes as they are in the document, a 16 × 12 JPEG, while about
  // gives the size of the whole document, 64 wide.
  EXPECT_EQ(preview.value()->stored, make_jpeg(16, 12));
  EXPECT_EQ(preview.value()->about.width, 64u);

  // A document without a thumbnail is no error: the result holds a value, and that value is empty.
  std::istringstream without(make_psd(1, 5, 5, psd_block(1005, "", "resolution")));
  auto none = psd::read_preview(without);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none.value());

  // 40 bytes are more than the 26 of the header, so the cut falls in the parts after it.
  std::istringstream cut(psd_with_thumbnail(1, 64, 48).substr(0, 40));
  EXPECT_EQ(psd::read_preview(cut).error(), "the document ends early");
  std::istringstream text("just some text, not a document");
  EXPECT_EQ(psd::read_preview(text).error(), "not a PSD document");
}

// Hostile documents run in a child whose address space is capped a little
// above what it uses already: a reader that believed a declared size and
// allocated it would die there instead of answering.
TEST_F(FormatsTest, HostileDocumentsAnswerWithoutALargeAllocation) {
  std::string huge_resources = make_psd(1, 4, 4, "");
  huge_resources.replace(33, 4, std::string("\xFF\xFF\xFF\xF0", 4));  // resources of 4 GiB
  std::string long_resources = make_psd(1, 4, 4, "");
  long_resources.replace(33, 4, std::string("\x01\xF0\x00\x00", 4));  // 31 MiB declared, none there
  // Claims 4096 × 4096 pixels of 4 bytes, 64 MiB, but only 5 bytes follow.
  const std::string huge_preview = make_blend(kPlainBlend, blend_block(kPlainBlend, "TEST", [] {
    std::string size;
    put_number(size, 4096, 4, false);
    put_number(size, 4096, 4, false);
    return size + "short";
  }()));
  std::string endless_block = kLongBlend.header + blend_block(kLongBlend, "DATA", "x");
  // The length becomes 0x3FFFFFFFFFFFFFFF in little-endian order, still positive as a signed
  // 64-bit number, so a test for negative lengths would not catch it. It replaces the 8 bytes at
  // 17 + 16 = 33.
  endless_block.replace(kLongBlend.header.size() + kLongBlend.length_at, 8, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x3F", 8));
  // Zeros compress to a small file. Each 24 of them read as a block header with length 0, which
  // makes about 4.4 million blocks.
  const std::string zeros = zstd_compress("BLENDER-v300" + std::string(100u << 20, '\0'));  // 100 MiB of empty blocks
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"huge.psd", huge_resources}, {"long.psd", long_resources},        {"preview.blend", huge_preview},
      {"endless.blend", endless_block}, {"zeros.blend", zeros}, {"gzip.blend", gzip_compress(huge_preview)},
  };
  std::vector<std::string> paths;
  for (const auto& [name, bytes] : cases) paths.push_back(file(name, bytes));
  // The child has its own copy of the memory, so it answers through its exit code: 0 for no
  // preview, 1 for some.
  const int status = run_with_capped_memory(192, [&] {
    int previews = 0;
    for (const std::string& path : paths) {
      // The names end in psd or blend, so identify finds a format by extension alone and the
      // pointer is not null.
      const formats::Format* format = table_.identify(path.ends_with(".psd") ? "paint" : "blend", path);
      auto preview = format->preview(path, {});
      // An error and an empty answer are equally good here; only a real picture counts.
      if (preview && preview.value()) ++previews;
    }
    return previews == 0 ? 0 : 1;
  });
  EXPECT_TRUE(WIFEXITED(status)) << "the reading child died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a hostile document gave a preview";
}

}  // namespace
}  // namespace bm::test
