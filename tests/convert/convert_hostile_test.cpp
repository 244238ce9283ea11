// Pictures that declare more than they hold, in a child with capped memory:
// refused before anything large is allocated, never an abort.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "convert/convert_encode.h"
#include "convert/convert_fixture.h"
#include "convert/convert_image.h"
#include "convert/convert_sources.h"
#include "support/child_process.h"
#include "thumbs/image_fixtures.h"

namespace bm {
namespace {

std::string huge_png() {
  test::PngSpec spec;
  spec.width = 40000;
  spec.height = 40000;
  spec.color_type = 6;
  spec.rows = std::string(4, '\0');
  spec.height = 1;  // one row of data written …
  std::string png = test::make_png(spec);
  // … under a header that declares 40000 rows.
  std::string ihdr;
  test::put_be32(ihdr, 40000);
  test::put_be32(ihdr, 40000);
  ihdr += std::string("\x08\x06\0\0\0", 5);
  return png.substr(0, 8) + test::png_chunk("IHDR", ihdr) + png.substr(8 + 25);
}

std::string huge_bmp() {
  std::string bmp = "BM";
  test::put_le32(bmp, 54 + 4);
  test::put_le32(bmp, 0);
  test::put_le32(bmp, 54);
  test::put_le32(bmp, 40);
  test::put_le32(bmp, 60000);
  test::put_le32(bmp, 60000);
  test::put_le16(bmp, 1);
  test::put_le16(bmp, 32);
  bmp += std::string(24, '\0') + std::string(4, '\x7f');
  return bmp;
}

TEST(HostilePictures, RefusedWithinCappedMemory) {
  test::TempDir dir;
  const struct {
    const char* name;
    std::function<std::string()> run;
    std::string prefix;
  } cases[] = {
      {"png for .jpg", [] { return encode_for_extension(huge_png(), "/x/a.jpg").message(); }, "이미지 디코드 실패: "},
      {"png for .webp", [] { return encode_for_extension(huge_png(), "/x/a.webp").message(); }, "이미지 디코드 실패: "},
      {"bmp for .png", [] { return encode_for_extension(huge_bmp(), "/x/a.png").message(); }, "이미지 디코드 실패: "},
      {"png to gif",
       [&] { return convert_one_image(huge_png(), dir.root(), "a", "gif", {}, 90, {}).message(); }, "디코드 실패: "},
      {"bmp to ico",
       [&] { return convert_one_image(huge_bmp(), dir.root(), "a", "ico", {16}, 90, {}).message(); }, "디코드 실패: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = test::run_capped([&] {
      const std::string answer = c.run();
      if (answer.starts_with(c.prefix)) return 0;
      std::fprintf(stderr, "answer: %s\n", answer.c_str());
      return 1;
    });
    EXPECT_TRUE(run.passed()) << run.describe();
  }
  EXPECT_TRUE(dir.names().empty());
}

// Conversion sources built to make a careless reader allocate without end,
// loop or block: each ends with a message, in bounded memory and time.
TEST(HostileSources, ConvertedWithinCappedMemory) {
  test::TempDir dir;
  const std::string clips = BM_CLIP_FIXTURES, boards = BM_BOARD_FIXTURES;
  const auto copy = [&](const std::string& from, const std::string& name) {
    std::filesystem::copy_file(from, dir.path(name));
    return dir.path(name);
  };
  std::vector<std::pair<std::string, std::string>> cases;  // source, the answer's beginning
  for (const char* clip : {"hostile_tile_4g", "hostile_canvas_2g", "hostile_offscreen_2g", "hostile_shared_tree",
                           "hostile_view_layer"}) {
    cases.emplace_back(copy(clips + "/" + clip + ".clip", std::string(clip) + ".clip"), "");
  }
  // Linked pictures: a FIFO, a sparse 2 GiB file and a missing file.
  cases.emplace_back(copy(boards + "/hostile_links.pur", "links.pur"), kBoardWithoutImages);
  cases.emplace_back(copy(boards + "/hostile_values.pur", "values.pur"), "");
  cases.emplace_back(dir.write("huge.png", huge_png()), "디코드 실패: ");
  cases.emplace_back(dir.write("huge.bmp", huge_bmp()), "디코드 실패: ");
  const std::string fifo = dir.path("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cases.emplace_back(fifo, "");
  const ImageJobOptions options{EncodeOptions{"png", {}, 90}, false, {}};
  for (const auto& [source, prefix] : cases) {
    SCOPED_TRACE(source);
    auto run = test::run_capped([&, source = source, prefix = prefix] {
      auto answer = convert_file(source, options, no_job_hooks());
      const std::string message = answer ? "" : answer.message();
      std::fprintf(stderr, "answer: %s\n", message.c_str());
      // Success is fine too, where no particular message is expected.
      return message.starts_with(prefix) ? 0 : 1;
    });
    EXPECT_TRUE(run.passed()) << run.describe();
  }
}

}  // namespace
}  // namespace bm
