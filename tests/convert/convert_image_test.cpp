// Single images in another format: the resize rule, the writers of every
// target, free output names and save_flat_image with the Trash.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "convert/convert.h"
#include "convert/convert_fixture.h"
#include "convert/convert_image.h"
#include "convert/convert_outputs.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/resample.h"
#include "support/body_caller.h"

namespace bm {
namespace {

using imaging::PixelFormat;
using test::TempDir;

// Checks the picture code from the bottom up: the size, extension and name rules against tables,
// the encoders by decoding what they wrote, then convert_one_image and the save_flat_image body on
// real files. decode_bytes is the shared way back: it sniffs the format from the bytes and returns
// an empty image when sniffing or decoding fails, so a bad output shows as a wrong width or wrong
// pixels. Tests that write files work in a temporary folder of their own, and the SaveFlatImage
// fixture prepares one base64 picture before each test.
imaging::Image decode_bytes(const std::string& bytes) {
  auto format = imaging::sniff_format(bytes);
  if (!format) return {};
  auto d = imaging::decode(*format, bytes);
  return d.ok() ? d.value().image : imaging::Image{};
}

// The casts to uint8_t keep bytes from 0x80 up from being sign-extended into the other half.
// Neither reader checks bounds: le16 needs at + 1 inside the string, le32 needs at + 3.
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }

TEST(ResizeRule, Table) {
  using M = Resize::Mode;
  // A value of 0 means no resizing in every mode. Results round down but never below 1: 50 % of 3
  // is 1.5 and gives 1, and 1000 × 10 held to 1 gives 1 × 1. Percent stops at 400, so 1000 % of 10
  // × 5 is 40 × 20. Max bounds the longer side and never enlarges: 80 × 60 stays as it is under
  // 100.
  const struct {
    Resize resize;
    uint32_t w, h, want_w, want_h;
  } cases[] = {
      {{M::None, 0}, 30, 20, 30, 20},        {{M::Percent, 0}, 30, 20, 30, 20}, {{M::Max, 0}, 30, 20, 30, 20},
      {{M::Percent, 50}, 3, 3, 1, 1},        {{M::Percent, 1}, 10, 10, 1, 1},   {{M::Percent, 1000}, 10, 5, 40, 20},
      {{M::Percent, 100}, 10, 5, 10, 5},     {{M::Max, 100}, 400, 200, 100, 50}, {{M::Max, 100}, 80, 60, 80, 60},
      {{M::Max, 1}, 1000, 10, 1, 1},         {{M::Max, 1000}, 4000, 3000, 1000, 750},
  };
  for (const auto& c : cases) {
    uint32_t w = 0, h = 0;
    resized_size(c.resize, c.w, c.h, w, h);
    EXPECT_EQ(w, c.want_w);
    EXPECT_EQ(h, c.want_h);
  }
  EXPECT_EQ(resize_from_json(Json{{"mode", "max"}, {"value", 512}}).value, 512u);
  EXPECT_EQ(resize_from_json(nullptr).mode, Resize::Mode::None);
}

TEST(TargetExtension, Table) {
  // Only "jpeg" changes its spelling. Names that are no known target, "jpg" and the empty one
  // among them, fall back to png here; refusing them is left to the conversion itself.
  const std::pair<std::string, std::string> cases[] = {
      {"jpeg", "jpg"}, {"png", "png"}, {"jpg", "png"}, {"PNG", "png"}, {"tiff", "png"}, {"gif", "gif"},
      {"bmp", "bmp"},  {"ico", "ico"}, {"avif", "avif"}, {"webm", "webm"}, {"webp", "webp"}, {"", "png"},
  };
  for (const auto& [format, extension] : cases) EXPECT_EQ(target_extension(format), extension) << format;
}

TEST(ImageWriters, BmpAndGifReadBack) {
  // The grey and 16-bit inputs are compared after to_rgba8 on both sides, so the BMP writer has to
  // widen and narrow samples exactly as to_rgba8 does.
  for (PixelFormat format : {PixelFormat::Rgb8, PixelFormat::Rgba8, PixelFormat::Gray8, PixelFormat::Rgb16}) {
    const auto image = test::gradient(13, 7, format);
    auto bmp = imaging::encode_bmp(image);
    ASSERT_TRUE(bmp.ok());
    const auto back = decode_bytes(bmp.value());
    ASSERT_EQ(back.width, 13u);
    EXPECT_EQ(imaging::to_rgba8(back).pixels, imaging::to_rgba8(image).pixels) << int(format);
  }
  // Few colours survive the palette exactly; transparent pixels stay so.
  const auto flat = test::make_image(9, 5, PixelFormat::Rgba8, [](uint32_t x, uint32_t, int c) {
    // Column 0 is transparent, columns 1 to 3 are (200, 200, 200) and the rest (0, 60, 120). The
    // checks below pick pixel 0 for its alpha, pixel 5 for red 0 and blue 120, and pixel 1 for red
    // 200.
    if (c == 3) return x == 0 ? 0u : 255u;
    return x < 4 ? 200u : uint32_t(c * 60);
  });
  auto gif = imaging::encode_gif(flat);
  ASSERT_TRUE(gif.ok()) << gif.error();
  const auto back = imaging::to_rgba8(decode_bytes(gif.value()));
  ASSERT_EQ(back.width, 9u);
  EXPECT_EQ(back.pixels[3], 0);
  EXPECT_EQ(back.pixels[4 * 5 + 0], 0);
  EXPECT_EQ(back.pixels[4 * 5 + 2], 120);
  EXPECT_EQ(back.pixels[4 * 1 + 0], 200);
}

TEST(ImageWriters, IconSizesAndEntries) {
  const auto image = test::gradient(100, 60, PixelFormat::Rgba8);
  // The list is cleaned before use: 0 and 300 are dropped, the second 16 is merged and the rest
  // sorted, which leaves 16, 48 and 256. An ICO has a 6-byte header with the count at offset 4,
  // then 16-byte entries that begin with the width, hence the steps of 16 below.
  auto ico = imaging::encode_ico(image, {48, 16, 0, 300, 16, 256});
  ASSERT_TRUE(ico.ok()) << ico.error();
  const std::string& b = ico.value();
  ASSERT_EQ(le16(b, 4), 3u);
  EXPECT_EQ(uint8_t(b[6]), 16);
  EXPECT_EQ(uint8_t(b[6 + 16]), 48);
  EXPECT_EQ(uint8_t(b[6 + 32]), 0);  // 256 is stored as 0
  // The last four bytes of an entry hold the offset of its data, so this follows the third entry
  // to its picture.
  EXPECT_EQ(b.substr(le32(b, 6 + 32 + 12), 4), "\x89PNG");
  // Without requested sizes the longer side is used, capped at 256: 1000 becomes 256 and 40 stays
  // 40. Requested sizes are kept even when the picture is smaller, as 16 and 32 are for 10 × 10.
  EXPECT_EQ(imaging::icon_sizes({}, 1000, 600), std::vector<uint32_t>{256});
  EXPECT_EQ(imaging::icon_sizes({16, 300, 0, 32, 16}, 10, 10), (std::vector<uint32_t>{16, 32}));
  EXPECT_EQ(imaging::icon_sizes({}, 40, 20), std::vector<uint32_t>{40});

  // Opaque, three colours, 16 pixels: a 4-bit palette bitmap; one pixel of
  // alpha 128 makes it a PNG; the reader takes both back.
  auto few = test::make_image(16, 16, PixelFormat::Rgba8, [](uint32_t x, uint32_t, int c) {
    return c == 3 ? 255u : uint32_t((x % 3) * 100);
  });
  auto bitmap = imaging::encode_ico(few, {16});
  ASSERT_TRUE(bitmap.ok());
  // The bits per pixel stand 6 bytes into the entry. With a single entry the data starts at 6 + 16
  // = 22, where the PNG signature is looked for further down.
  EXPECT_EQ(le16(bitmap.value(), 6 + 6), 4u);
  EXPECT_EQ(imaging::to_rgba8(decode_bytes(bitmap.value())).pixels, few.pixels);
  few.pixels[3] = 128;
  auto png = imaging::encode_ico(few, {16});
  EXPECT_EQ(png.value().substr(6 + 16, 4), "\x89PNG");
}

TEST(OutputNames, FreeNamesAndReservations) {
  TempDir dir;
  EXPECT_EQ(unique_output_path(dir.root(), "clip", "mp4"), dir.path("clip.mp4"));
  dir.write("clip.mp4", "");
  dir.write("clip (1).mp4", "");
  dir.write("clip (3).mp4", "");
  // The lowest free number wins: 1 and 3 are taken, so the gap at 2 is filled.
  EXPECT_EQ(unique_output_path(dir.root(), "clip", "mp4"), dir.path("clip (2).mp4"));
  std::filesystem::create_directory(dir.path("a.b.gif"));
  EXPECT_EQ(unique_output_path(dir.root(), "a.b", "gif"), dir.path("a.b (1).gif"));
  std::filesystem::create_symlink(dir.path("missing"), dir.path("dangling.png"));
  // The link's target does not exist, so the plain name search takes the name as free. The search
  // alone is therefore no claim on a name; only the reservation is.
  EXPECT_EQ(unique_output_path(dir.root(), "dangling", "png"), dir.path("dangling.png"));
  // A reservation never writes through a link, and two reservations of one
  // name get two files.
  EXPECT_EQ(reserve_output_path(dir.root(), "dangling", "png").value(), dir.path("dangling (1).png"));
  EXPECT_EQ(reserve_output_path(dir.root(), "x", "png").value(), dir.path("x.png"));
  EXPECT_EQ(reserve_output_path(dir.root(), "x", "png").value(), dir.path("x (1).png"));
  EXPECT_FALSE(dir.exists("missing"));
  EXPECT_FALSE(reserve_output_path(dir.path("nowhere"), "x", "png").ok());
}

TEST(OutputNames, SourceNames) {
  // The stem ends at the last dot, but a name whose only dot comes first stays whole.
  EXPECT_EQ(name_stem("board.pur"), "board");
  EXPECT_EQ(name_stem("a.b.pur"), "a.b");
  EXPECT_EQ(name_stem(".pur"), ".pur");
  EXPECT_EQ(name_stem("name."), "name");
  // No parent at all (nullopt) differs from an empty parent, which a bare file name has.
  // save_flat_image reports a missing parent and an empty last component with separate messages.
  EXPECT_EQ(parent_folder("/"), std::nullopt);
  EXPECT_EQ(parent_folder(""), std::nullopt);
  EXPECT_EQ(parent_folder("/w/b/x.pur"), "/w/b");
  EXPECT_EQ(parent_folder("/x.pur"), "/");
  EXPECT_EQ(parent_folder("x.pur"), "");
  EXPECT_EQ(last_component("/w/x.pur/./"), "x.pur");
  EXPECT_EQ(last_component("/w/.."), "");
}

TEST(ConvertOneImage, WritesEveryInProcessTarget) {
  TempDir dir;
  const std::string png = imaging::encode_png(test::gradient(400, 300, PixelFormat::Rgba8)).value();
  const struct {
    std::string format;
    std::string name;
    uint32_t w, h;
  } cases[] = {
      {"jpeg", "src.jpg", 100, 75}, {"png", "src.png", 100, 75}, {"webp", "src.webp", 100, 75},
      {"gif", "src.gif", 100, 75},  {"bmp", "src.bmp", 100, 75}, {"ico", "src.ico", 48, 48},
  };
  for (const auto& c : cases) {
    // Max 100 turns 400 × 300 into 100 × 75. The icon ignores it and is a 48-pixel square, because
    // its size list decides. Quality 0 has to be accepted by the lossy writers too.
    auto out = convert_one_image(png, dir.root(), "src", c.format, {48}, 0, Resize{Resize::Mode::Max, 100});
    ASSERT_TRUE(out.ok()) << c.format << ": " << out.message();
    EXPECT_EQ(out.value(), dir.path(c.name));
    const auto back = decode_bytes(dir.read(c.name));
    EXPECT_EQ(back.width, c.w) << c.format;
    EXPECT_EQ(back.height, c.h) << c.format;
  }
  // The next one of a name gets the next free name; the first is untouched.
  const std::string first = dir.read("src.png");
  EXPECT_EQ(convert_one_image(png, dir.root(), "src", "png", {}, 90, {}).value(), dir.path("src (1).png"));
  EXPECT_EQ(dir.read("src.png"), first);
}

TEST(ConvertOneImage, SixteenBitPicturesKeepTheirDepth) {
  TempDir dir;
  const auto image = test::gradient(64, 32, PixelFormat::Rgba16);
  const std::string png = imaging::encode_png(image).value();
  // Half of 64 × 32 goes through the resampler, which must work on 16-bit samples and not drop to
  // 8 on the way.
  auto out = convert_one_image(png, dir.root(), "deep", "png", {}, 90, Resize{Resize::Mode::Percent, 50});
  ASSERT_TRUE(out.ok()) << out.message();
  const auto back = decode_bytes(dir.read("deep.png"));
  EXPECT_EQ(back.format, PixelFormat::Rgba16);
  EXPECT_EQ(back.width, 32u);
  // Unresized, the samples come back exactly.
  ASSERT_TRUE(convert_one_image(png, dir.root(), "same", "png", {}, 90, {}).ok());
  EXPECT_EQ(decode_bytes(dir.read("same.png")).pixels, image.pixels);
  for (PixelFormat format : {PixelFormat::Gray16, PixelFormat::GrayAlpha16, PixelFormat::Rgb16, PixelFormat::Gray8,
                             PixelFormat::GrayAlpha8, PixelFormat::Rgb8}) {
    const auto resized = imaging::resize_lanczos3(test::gradient(30, 20, format), 12, 9);
    EXPECT_EQ(resized.format, format);
    EXPECT_EQ(resized.width, 12u);
  }
}

TEST(ConvertOneImage, FailuresLeaveNoFile) {
  TempDir dir;
  const std::string png = imaging::encode_png(test::gradient(8, 8, PixelFormat::Rgb8)).value();
  // target_extension would answer png for "tiff", so the format has to be refused by its own name.
  // The empty folder at the end shows that no reserved output is left behind by a refusal or a
  // failed decode.
  auto unknown = convert_one_image(png, dir.root(), "a", "tiff", {}, 90, {});
  EXPECT_EQ(unknown.message(), "지원하지 않는 대상 형식: tiff");
  EXPECT_EQ(convert_one_image(png, dir.root(), "a", "jpg", {}, 90, {}).message(), "지원하지 않는 대상 형식: jpg");
  auto text = convert_one_image("plain text", dir.root(), "a", "png", {}, 90, {});
  EXPECT_TRUE(text.message().starts_with("디코드 실패: ")) << text.message();
  EXPECT_TRUE(dir.names().empty());
}

class SaveFlatImage : public test::ConvertTest {
 protected:
  Json args(const std::string& src, const std::string& format, bool delete_original) {
    return Json{{"src", src}, {"b64", b64_}, {"format", format}, {"icoSizes", Json::array()},
                {"quality", 0}, {"deleteOriginal", delete_original}, {"resize", nullptr}};
  }
  void SetUp() override {
    ConvertTest::SetUp();
    const std::string png = imaging::encode_png(test::gradient(20, 10, PixelFormat::Rgba8)).value();
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint32_t bits = 0;
    int pending = 0;
    // Each byte adds 8 bits and the loop takes off 6 at a time from the top. The first PNG byte,
    // 0x89, gives 100010 = 34, the letter i, and leaves 2 bits for the next round. Older bits run
    // out of the top of the unsigned value harmlessly.
    for (unsigned char c : png) {
      bits = (bits << 8) | c;
      pending += 8;
      while (pending >= 6) b64_.push_back(digits[(bits >> (pending -= 6)) & 63]);
    }
    // Two or four bits left over are filled with zeros on the right to make a last digit. No
    // padding sign is added.
    if (pending) b64_.push_back(digits[(bits << (6 - pending)) & 63]);
  }
  std::string b64_;
  test::BodyCaller caller{register_convert};
};

TEST_F(SaveFlatImage, SavesBesideTheSourceAndTrashesItAfter) {
  const std::string board = dir_.write("moodboard.pur", "board");
  Reply first = caller.call("save_flat_image", args(board, "png", false));
  ASSERT_FALSE(first.is_error()) << first.error;
  EXPECT_EQ(first.value, dir_.path("moodboard.png"));
  Reply second = caller.call("save_flat_image", args(board, "jpeg", true));
  ASSERT_FALSE(second.is_error()) << second.error;
  EXPECT_EQ(second.value, dir_.path("moodboard.jpg"));
  EXPECT_FALSE(dir_.exists("moodboard.pur"));
  EXPECT_EQ(TempDir::read_file(trash_file("moodboard.pur")), "board");
  // The board is already in the Trash, yet this succeeds: without deleteOriginal the source only
  // supplies the folder and the name.
  Reply third = caller.call("save_flat_image", args(board, "png", false));
  EXPECT_EQ(third.value, dir_.path("moodboard (1).png"));
}

TEST_F(SaveFlatImage, ReportsEachFailureInOrder) {
  // The root has no parent folder, while a path ending in .. has a parent but no usable file name.
  EXPECT_EQ(test::error_of(caller.call("save_flat_image", args("/", "png", false))), "상위 폴더를 찾을 수 없습니다");
  EXPECT_EQ(test::error_of(caller.call("save_flat_image", args(dir_.path(".."), "png", false))),
            "파일 이름을 읽을 수 없습니다");
  Json bad = args(dir_.path("b.pur"), "png", false);
  // Only bare base64 is accepted; the prefix of a data URL makes the decoding fail.
  bad["b64"] = "data:image/png;base64,AAAA";
  EXPECT_EQ(test::error_of(caller.call("save_flat_image", bad)), "이미지 디코드 실패");
  // The picture is written before the missing source fails the Trash step.
  const Reply gone = caller.call("save_flat_image", args(dir_.path("gone.pur"), "bmp", true));
  EXPECT_TRUE(test::error_of(gone).starts_with("원본 삭제 실패: ")) << test::error_of(gone);
  EXPECT_TRUE(dir_.exists("gone.bmp"));
  EXPECT_EQ(test::error_of(caller.call("save_flat_image", args(dir_.path("c.pur"), "jpg", false))),
            "지원하지 않는 대상 형식: jpg");
}

// A relative source would place the picture in the back end's working
// folder: refused, as the batch conversion refuses it, and nothing written.
TEST_F(SaveFlatImage, RefusesARelativeSource) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process. The loop uses EXPECT and not ASSERT, so a
  // failed comparison still reaches the line that restores it before dir_ is removed.
  std::filesystem::current_path(dir_.path("."));
  for (const std::string src : {"board.pur", "./board.pur", "boards/../board.pur"}) {
    EXPECT_EQ(test::error_of(caller.call("save_flat_image", args(src, "png", false))), "절대 경로가 아닙니다") << src;
  }
  std::filesystem::current_path(before);
  EXPECT_FALSE(dir_.exists("board.png"));
}

}  // namespace
}  // namespace bm
