// Pictures that declare more than they hold, in a child with capped memory:
// refused before anything large is allocated, never an abort.
#include <gtest/gtest.h>

#include "convert/convert_encode.h"
#include "convert/convert_fixture.h"
#include "convert/convert_image.h"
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

}  // namespace
}  // namespace bm
