// Pictures the page sends: base64, re-encoding for the file name, save_png.
#include <gtest/gtest.h>

#include "convert/convert.h"
#include "convert/convert_encode.h"
#include "convert/convert_fixture.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "support/body_caller.h"

namespace bm {
namespace {

using test::TempDir;

// Collects bits and emits a digit for every six. "hi" has 16 bits: two digits leave 4 bits, which
// are shifted left by 2 to make the third, and one "=" fills the group, giving "aGk=". Old high
// bits may fall off the top of the 32-bit value, since only the pending low bits are used.
std::string base64(std::string_view bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int pending = 0;
  for (unsigned char c : bytes) {
    bits = (bits << 8) | c;
    pending += 8;
    while (pending >= 6) {
      pending -= 6;
      out.push_back(digits[(bits >> pending) & 63]);
    }
  }
  if (pending > 0) out.push_back(digits[(bits << (6 - pending)) & 63]);
  while (out.size() % 4) out.push_back('=');
  return out;
}

std::string rgba_png(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto image = test::make_image(w, h, imaging::PixelFormat::Rgba8, [&](uint32_t, uint32_t, int c) {
    return uint32_t(c == 0 ? r : c == 1 ? g : c == 2 ? b : a);
  });
  return imaging::encode_png(image).value();
}

// Finds the format from the bytes, not from a name, so it also shows what the encoder really
// wrote. A failed decode is reported and yields an empty image.
imaging::Image decoded(const std::string& bytes) {
  auto format = imaging::sniff_format(bytes);
  EXPECT_TRUE(format.has_value());
  auto d = imaging::decode(*format, bytes);
  EXPECT_TRUE(d.ok()) << d.error();
  return d.ok() ? d.value().image : imaging::Image{};
}

TEST(DecodeBase64, AcceptsMissingPaddingAndBlanks) {
  const struct {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"aGk=", "hi"}, {"aGk", "hi"}, {"a G k =", "hi"}, {"aG\nk=", "hi"}, {"aGk*", std::nullopt},
      {"", ""},       {"data:image/png;base64,aGk=", std::nullopt}, {"aGk-", std::nullopt},
  };
  // Blanks and line breaks are skipped and padding is optional, but the URL-safe "-" and a data:
  // prefix are refused. Empty text is valid and gives zero bytes, not a failure.
  for (const auto& c : cases) EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
}

TEST(EncodeForExtension, PassesThroughWhatNeedsNoWork) {
  const std::string png = rgba_png(3, 2, 10, 20, 30, 255);
  const std::string gif = imaging::encode_gif(decoded(png)).value();
  // The reasons to leave bytes alone: they already have the format the name asks for, the name has
  // no extension or one that is not encoded to, such as .tif or .bmp, or the bytes are not a known
  // picture, such as plain text or nothing at all.
  const struct {
    std::string bytes;
    std::string path;
  } cases[] = {
      {png, "/x/a.png"}, {png, "/x/a.PNG"}, {png, "/x/.png"},    {png, "/x/a."},     {png, "/x/a.tif"},
      {gif, "/x/a.gif"}, {gif, "/x/a.bmp"}, {"plain text", "/x/a.png"}, {png, "/x/a.png/."}, {"", "/x/a.jpg"},
  };
  for (const auto& c : cases) {
    auto out = encode_for_extension(c.bytes, c.path);
    ASSERT_TRUE(out.ok()) << c.path;
    // Byte equality also rules out a decode and re-encode to the same format.
    EXPECT_EQ(out.value(), c.bytes) << c.path;
  }
}

TEST(EncodeForExtension, JpegIsFlattenedOnWhite) {
  // Half-transparent red over white: (255, 127, 127) before compression.
  auto out = encode_for_extension(rgba_png(16, 16, 255, 0, 0, 128), "/x/photo.jpg");
  ASSERT_TRUE(out.ok()) << out.message();
  ASSERT_TRUE(out.value().starts_with("\xff\xd8\xff"));
  const auto image = imaging::to_rgb8(decoded(out.value()));
  // Green and blue are 255 * (255 - 128) / 255 = 127, and red is 255 on both layers. The margin of
  // 3 allows for JPEG loss.
  EXPECT_NEAR(image.pixels[0], 255, 3);
  EXPECT_NEAR(image.pixels[1], 127, 3);
  EXPECT_NEAR(image.pixels[2], 127, 3);
  auto clear = encode_for_extension(rgba_png(8, 8, 0, 0, 0, 0), "/x/clear.JPEG");
  ASSERT_TRUE(clear.ok());
  // Fully transparent black must come out white; dropping the alpha without blending would give
  // black.
  EXPECT_GE(imaging::to_rgb8(decoded(clear.value())).pixels[0], 252);
}

TEST(EncodeForExtension, WebpIsLosslessToTheLastSample) {
  auto source = test::gradient(37, 23, imaging::PixelFormat::Rgba8);
  // Every fourth byte is alpha. The values run from 56 to 252 and never reach 0, so no pixel is
  // fully transparent, where an encoder may discard the colour.
  for (size_t i = 3; i < source.pixels.size(); i += 4) source.pixels[i] = uint8_t(255 - i % 200);
  auto out = encode_for_extension(imaging::encode_png(source).value(), "/x/a.webp");
  ASSERT_TRUE(out.ok()) << out.message();
  // A WebP file begins with "RIFF", a 4-byte size and "WEBP", so the first chunk name is at offset
  // 12. VP8L is the lossless kind.
  EXPECT_EQ(out.value().substr(12, 4), "VP8L");
  EXPECT_EQ(imaging::to_rgba8(decoded(out.value())).pixels, source.pixels);
  // JPEG bytes to WebP keep the decoded JPEG exactly.
  const std::string jpeg = imaging::encode_jpeg(source, 90).value();
  auto from_jpeg = encode_for_extension(jpeg, "/x/b.webp");
  ASSERT_TRUE(from_jpeg.ok());
  // Compared with the decoded JPEG and not with the source, because the JPEG step has already lost
  // detail.
  EXPECT_EQ(imaging::to_rgb8(decoded(from_jpeg.value())).pixels, imaging::to_rgb8(decoded(jpeg)).pixels);
}

TEST(EncodeForExtension, UndecodableImageBytesFail) {
  // "II*" and a zero byte is the TIFF signature, so the bytes are recognised as a picture but
  // cannot be decoded. The explicit length of 11 keeps the zero from ending the string.
  // Unrecognised bytes would pass through instead.
  auto out = encode_for_extension(std::string("II*\0garbage", 11), "/x/a.png");
  ASSERT_FALSE(out.ok());
  EXPECT_TRUE(out.message().starts_with("이미지 디코드 실패: ")) << out.message();
}

class SavePng : public test::ConvertTest {
 protected:
  test::BodyCaller caller{register_convert};
};

TEST_F(SavePng, RefusesAnExistingFileOnlyWhenAsked) {
  const std::string target = dir_.write("a.png", "old");
  const std::string png = rgba_png(4, 4, 1, 2, 3, 255);
  // The text is not valid base64 either, yet the answer is EXISTS: the file check comes before
  // decoding.
  EXPECT_EQ(test::error_of(caller.call("save_png", {{"path", target}, {"b64", "***"}, {"overwrite", false}})),
            "EXISTS");
  EXPECT_EQ(dir_.read("a.png"), "old");
  // A null overwrite acts like a missing one, and both replace the file; only an explicit false
  // refuses.
  EXPECT_FALSE(caller.call("save_png", {{"path", target}, {"b64", base64(png)}, {"overwrite", nullptr}}).is_error());
  EXPECT_EQ(dir_.read("a.png"), png);
  // Bytes that are no picture are written as they are, even under a .png name.
  EXPECT_FALSE(caller.call("save_png", {{"path", target}, {"b64", base64("x")}}).is_error());
  EXPECT_EQ(dir_.read("a.png"), "x");
}

TEST_F(SavePng, ReportsBadTextAndMissingFolders) {
  EXPECT_EQ(test::error_of(caller.call("save_png", {{"path", dir_.path("b.png")}, {"b64", "aGk*"}})),
            "이미지 디코드 실패");
  // The text is decoded before the target is opened, so bad text leaves no empty file behind.
  EXPECT_FALSE(dir_.exists("b.png"));
  const Reply missing = caller.call("save_png", {{"path", dir_.path("none/c.png")}, {"b64", "aGk="}});
  EXPECT_TRUE(test::error_of(missing).starts_with("저장 실패: ")) << test::error_of(missing);
  // Empty text is valid base64 and writes an empty file.
  EXPECT_FALSE(caller.call("save_png", {{"path", dir_.path("empty.png")}, {"b64", ""}}).is_error());
  EXPECT_EQ(dir_.read("empty.png"), "");
}

}  // namespace
}  // namespace bm
