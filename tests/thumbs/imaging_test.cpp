// The image layer: every decoder's colour types and depths, BMP and ICO
// variants, orientation, resampling, encoders, and hostile headers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/orientation.h"
#include "imaging/resample.h"
#include "support/child_process.h"
#include "thumbs/image_fixtures.h"

namespace bm::test {
namespace {

using imaging::PixelFormat;

// Copies the stored bytes of one pixel, from 1 for Gray8 to 8 for Rgba16. As a string it can be
// compared with bytes() or u16s() in one step. The caller must keep x and y inside the picture.
std::string pixel(const imaging::Image& image, uint32_t x, uint32_t y) {
  const int n = imaging::pixel_bytes(image.format);
  return std::string(reinterpret_cast<const char*>(image.row(y)) + size_t(x) * n, size_t(n));
}
// Taking ints lets a list hold zeros and values above 127 without casts; each value keeps its low
// 8 bits.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(char(v));
  return out;
}
// On a little-endian machine 0x1234 becomes the bytes 34 12, the reverse of how a PNG stores it,
// so an expected 16-bit pixel must not be written with bytes().
std::string u16s(std::initializer_list<uint16_t> values) {  // host order, as decoded
  std::string out;
  for (uint16_t v : values) out.append(reinterpret_cast<const char*>(&v), 2);
  return out;
}

struct PngCase {
  const char* name;
  // The rows hold samples packed as the file stores them, without filter bytes; make_png adds
  // those.
  PngSpec spec;
  PixelFormat format;
  // The pixel after decoding, in the layout of `format`, so its length differs from the stored one
  // for palettes and small depths.
  std::string first_pixel;
};

// Small grey depths are widened to 8 bits, palettes are turned into colours, and a tRNS chunk adds
// an alpha channel, while 16-bit samples keep their full depth.
TEST(ImagingPng, EveryColourTypeAndDepth) {
  const std::string be16 = bytes({0x12, 0x34});
  // Widening stretches to the full range: 0x40 at 2 bits starts with sample 1 of 3, giving 85. For
  // a palette, tRNS lists one alpha per entry, so index 1 gets 33. For grey and RGB it names one
  // colour in 16-bit samples, and a pixel equal to it gets alpha 0.
  const std::vector<PngCase> cases = {
      {"grey 1-bit", {2, 1, 1, 0, bytes({0x80})}, PixelFormat::Gray8, bytes({255})},
      {"grey 2-bit", {2, 1, 2, 0, bytes({0x40})}, PixelFormat::Gray8, bytes({85})},
      {"grey 4-bit", {2, 1, 4, 0, bytes({0xF0})}, PixelFormat::Gray8, bytes({255})},
      {"grey 8-bit", {1, 1, 8, 0, bytes({77})}, PixelFormat::Gray8, bytes({77})},
      {"grey 16-bit", {1, 1, 16, 0, be16}, PixelFormat::Gray16, u16s({0x1234})},
      {"grey+alpha 8", {1, 1, 8, 4, bytes({10, 20})}, PixelFormat::GrayAlpha8, bytes({10, 20})},
      {"grey+alpha 16", {1, 1, 16, 4, be16 + be16}, PixelFormat::GrayAlpha16, u16s({0x1234, 0x1234})},
      {"rgb 8", {1, 1, 8, 2, bytes({1, 2, 3})}, PixelFormat::Rgb8, bytes({1, 2, 3})},
      {"rgb 16", {1, 1, 16, 2, be16 + be16 + be16}, PixelFormat::Rgb16, u16s({0x1234, 0x1234, 0x1234})},
      {"rgba 8", {1, 1, 8, 6, bytes({1, 2, 3, 4})}, PixelFormat::Rgba8, bytes({1, 2, 3, 4})},
      {"rgba 16", {1, 1, 16, 6, be16 + be16 + be16 + be16}, PixelFormat::Rgba16, u16s({0x1234, 0x1234, 0x1234, 0x1234})},
      {"palette 8", {1, 1, 8, 3, bytes({1}), bytes({0, 0, 0, 9, 8, 7})}, PixelFormat::Rgb8, bytes({9, 8, 7})},
      {"palette 4", {2, 1, 4, 3, bytes({0x10}), bytes({0, 0, 0, 9, 8, 7})}, PixelFormat::Rgb8, bytes({9, 8, 7})},
      {"palette + tRNS", {1, 1, 8, 3, bytes({1}), bytes({0, 0, 0, 9, 8, 7}), bytes({255, 33})}, PixelFormat::Rgba8,
       bytes({9, 8, 7, 33})},
      {"grey + tRNS", {1, 1, 8, 0, bytes({5}), "", bytes({0, 5})}, PixelFormat::GrayAlpha8, bytes({5, 0})},
      {"rgb + tRNS", {1, 1, 8, 2, bytes({1, 2, 3}), "", bytes({0, 1, 0, 2, 0, 3})}, PixelFormat::Rgba8,
       bytes({1, 2, 3, 0})},
  };
  for (const PngCase& c : cases) {
    auto decoded = imaging::decode_png(make_png(c.spec));
    // ASSERT rather than EXPECT, because the next line takes the value, which exists only on
    // success.
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error();
    const auto& image = decoded.value().image;
    EXPECT_EQ(image.format, c.format) << c.name;
    EXPECT_EQ(image.width, c.spec.width) << c.name;
    EXPECT_EQ(pixel(image, 0, 0), c.first_pixel) << c.name;
  }
}

// Encodes and decodes again in each of the eight formats. A format silently widened, narrowed or
// given an alpha channel on the way would show.
TEST(ImagingPng, EncoderKeepsColourTypeAndDepth) {
  for (PixelFormat format : {PixelFormat::Gray8, PixelFormat::GrayAlpha8, PixelFormat::Rgb8, PixelFormat::Rgba8,
                             PixelFormat::Gray16, PixelFormat::GrayAlpha16, PixelFormat::Rgb16, PixelFormat::Rgba16}) {
    imaging::Image image = imaging::blank_image(3, 2, format);
    // The step of 37 makes neighbouring bytes differ, so swapped channels or a 16-bit sample with
    // its two bytes exchanged cannot pass unnoticed.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 37 + 1);
    auto png = imaging::encode_png(image);
    ASSERT_TRUE(png) << png.error();
    auto back = imaging::decode_png(png.value());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value().image.format, format);
    EXPECT_EQ(back.value().image.pixels, image.pixels) << int(format);
  }
}

// Grey JPEGs must stay one channel. A bound lets the decoder answer a smaller picture directly,
// but never one whose longer side falls below the bound.
TEST(ImagingJpeg, GreyAndColourAtFullAndReducedScale) {
  auto colour = imaging::decode_jpeg(make_jpeg(800, 600));
  ASSERT_TRUE(colour) << colour.error();
  EXPECT_EQ(colour.value().image.format, PixelFormat::Rgb8);
  EXPECT_EQ(colour.value().image.width, 800u);
  auto grey = imaging::decode_jpeg(make_jpeg(40, 30, true));
  ASSERT_TRUE(grey) << grey.error();
  EXPECT_EQ(grey.value().image.format, PixelFormat::Gray8);

  // A 100-pixel bound needs 100 × 75 of the 800 × 600 picture: 1/8 scale.
  imaging::DecodeOptions options;
  options.reduce_for_bound = 100;
  auto reduced = imaging::decode_jpeg(make_jpeg(800, 600), options);
  ASSERT_TRUE(reduced) << reduced.error();
  EXPECT_EQ(reduced.value().image.width, 100u);
  EXPECT_EQ(reduced.value().image.height, 75u);
  // The full size still reports the picture in the file, so a caller can tell the original
  // dimensions after a reduced decode.
  EXPECT_EQ(reduced.value().full_width, 800u);
  EXPECT_EQ(reduced.value().full_height, 600u);
  // A bound of 101 is not covered by 1/8: the next scale (1/4 here) is used.
  options.reduce_for_bound = 101;
  EXPECT_EQ(imaging::decode_jpeg(make_jpeg(800, 600), options).value().image.width, 200u);
}

TEST(ImagingWebp, StillAndAnimated) {
  auto rgb = imaging::decode_webp(make_webp(8, 6, false));
  ASSERT_TRUE(rgb) << rgb.error();
  EXPECT_EQ(rgb.value().image.format, PixelFormat::Rgb8);
  EXPECT_EQ(rgb.value().image.height, 6u);
  auto rgba = imaging::decode_webp(make_webp(8, 6, true));
  ASSERT_TRUE(rgba) << rgba.error();
  EXPECT_EQ(rgba.value().image.format, PixelFormat::Rgba8);
  // With alpha the fixture encodes losslessly, so exact bytes can be expected. The picture without
  // alpha is lossy, which is why only its format and size are checked above.
  EXPECT_EQ(pixel(rgba.value().image, 0, 0), bytes({200, 100, 50, 128}));

  // Two frames of an animation: the first one is answered.
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(4, 4, &options);
  for (int f = 0; f < 2; ++f) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    // use_argb has to be set before WebPPictureAlloc, which looks at it to decide which kind of
    // pixel buffer to allocate.
    picture.use_argb = 1, picture.width = 4, picture.height = 4;
    WebPPictureAlloc(&picture);
    // The words are alpha, red, green, blue from the top byte down: the first frame is opaque red,
    // the second opaque blue.
    for (int i = 0; i < 16; ++i) picture.argb[i] = f == 0 ? 0xFFFF0000u : 0xFF0000FFu;
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    WebPAnimEncoderAdd(encoder, &picture, f * 100, &config);
    WebPPictureFree(&picture);
  }
  // A null frame closes the animation. Its time of 200 ms gives the second frame, which began at
  // 100 ms, its duration.
  WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  // The bytes are copied out before WebPDataClear frees them.
  std::string animated(reinterpret_cast<const char*>(data.bytes), data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  auto first = imaging::decode_webp(animated);
  ASSERT_TRUE(first) << first.error();
  // An animation comes back with alpha even though both of its frames are opaque, unlike the still
  // picture above.
  EXPECT_EQ(first.value().image.format, PixelFormat::Rgba8);
  EXPECT_EQ(pixel(first.value().image, 3, 3), bytes({255, 0, 0, 255}));
}

TEST(ImagingGif, FirstFrameOnItsCanvasWithTransparency) {
  // The screen is 6 × 10 and the frame 2 × 9 at column 1, so it covers columns 1 and 2 of rows 0
  // to 8. In the first frame row y has colour y % 4; the second is shifted by one, so answering it
  // would change the colours checked below.
  auto gif = imaging::decode_gif(make_gif(6, 10, 1, 0, 2, 9, 2, true, 2));
  ASSERT_TRUE(gif) << gif.error();
  const auto& image = gif.value().image;
  EXPECT_EQ(image.width, 6u);
  EXPECT_EQ(image.height, 10u);
  EXPECT_EQ(pixel(image, 0, 0), bytes({0, 0, 0, 0}));       // outside the frame
  EXPECT_EQ(pixel(image, 1, 0), bytes({0, 255, 7, 255}));   // row 0: colour 0
  // The rows are stored in the order 0, 8, 4, 2, 6, 1, 3, 5, 7. Left in that order, picture row 1
  // would show row 8, which has colour 0 instead of colour 1.
  EXPECT_EQ(pixel(image, 1, 1), bytes({10, 245, 7, 255}));  // interlaced rows back in place
  EXPECT_EQ(pixel(image, 1, 2), bytes({0, 0, 0, 0}));       // colour 2 is transparent
  EXPECT_EQ(pixel(image, 2, 3), bytes({30, 225, 7, 255}));
}

// --- BMP and ICO, byte by byte ---

struct BmpCase {
  const char* name;
  Dib dib;
  PixelFormat format;
  // Both corners are in picture order, not file order. Checking opposite ends catches a picture
  // turned upside down as well as rows read with the wrong padding.
  std::string top_left, bottom_right;
};

// Rows are padded to 4 bytes and stored from the bottom up unless the height is negative. Colours
// lie in the file as blue, green, red, so the expected pixels are the stored ones reversed.
TEST(ImagingBmp, HeadersDepthsAndCompression) {
  // Each entry is blue, green, red and one unused byte.
  const std::string pal = bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 9, 9, 9, 0});  // red, green, blue, grey
  Dib v5;
  // Compression 3 means the masks say where each channel lies. The first pixel, 1 2 3 40, reads as
  // 0x28030201, so red is 3, green 2, blue 1 and alpha 40. The fourth mask is what makes the alpha
  // count; the plain 32-bit case below drops its fourth byte.
  v5.header_size = 124, v5.bpp = 32, v5.compression = 3, v5.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  // Bottom-up: the first stored row is the bottom one.
  v5.pixels = bytes({1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60, 10, 11, 12, 70});
  Dib core;
  // The 12-byte header has 16-bit sizes and palette entries of 3 bytes with no padding. Reading
  // them 4 bytes apart would give index 1 the wrong colour.
  core.header_size = 12, core.bpp = 8, core.width = 1, core.height = 1;
  core.palette = bytes({0, 0, 255, 0, 255, 0}), core.pixels = bytes({1, 0, 0, 0});
  // Worked examples: at 1 bit the second stored row, 0x80, is the top one and starts with index 1,
  // green. At 4 bits 0x23 holds indexes 2 and 3, so the top left is blue. The 16-bit word 0x7C1F
  // has red and blue at 31 and green at 0, which widens to 255, 0, 255.
  const std::vector<BmpCase> cases = {
      {"24-bit bottom-up", {2, 2, 24, 0, "", bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})},
       PixelFormat::Rgb8, bytes({9, 8, 7}), bytes({6, 5, 4})},
      {"24-bit top-down", {2, -2, 24, 0, "", bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})},
       PixelFormat::Rgb8, bytes({3, 2, 1}), bytes({12, 11, 10})},
      {"1-bit palette", {2, 2, 1, 0, pal.substr(0, 8), bytes({0x40, 0, 0, 0, 0x80, 0, 0, 0})}, PixelFormat::Rgb8,
       bytes({0, 255, 0}), bytes({0, 255, 0})},
      {"4-bit palette", {2, 2, 4, 0, pal, bytes({0x01, 0, 0, 0, 0x23, 0, 0, 0})}, PixelFormat::Rgb8,
       bytes({0, 0, 255}), bytes({0, 255, 0})},
      {"8-bit palette", {2, 2, 8, 0, pal, bytes({3, 2, 0, 0, 1, 0, 0, 0})}, PixelFormat::Rgb8, bytes({0, 255, 0}),
       bytes({0, 0, 255})},
      {"16-bit 5-5-5", {1, 1, 16, 0, "", bytes({0x1F, 0x7C, 0, 0})}, PixelFormat::Rgb8, bytes({255, 0, 255}),
       bytes({255, 0, 255})},
      {"32-bit without alpha", {1, 1, 32, 0, "", bytes({1, 2, 3, 4})}, PixelFormat::Rgb8, bytes({3, 2, 1}),
       bytes({3, 2, 1})},
      {"32-bit bit fields with alpha (V5)", v5, PixelFormat::Rgba8, bytes({9, 8, 7, 60}), bytes({6, 5, 4, 50})},
      {"core header", core, PixelFormat::Rgb8, bytes({0, 255, 0}), bytes({0, 255, 0})},
      // RLE8: a run of 2 × index 1 on the bottom row, end of line, an
      // absolute run of 2 (3, 2) on the top row, end of bitmap.
      // Every pixel written: an opaque picture.
      {"RLE8", {2, 2, 8, 1, pal, bytes({2, 1, 0, 0, 0, 3, 3, 2, 0, 0, 0, 1})}, PixelFormat::Rgb8,
       bytes({9, 9, 9}), bytes({0, 255, 0})},
      // RLE4: a run of 3 alternating nibbles 1 and 2 on a 4-wide row, then
      // a delta right by 1 leaves the last pixel transparent.
      {"RLE4", {4, 1, 4, 2, pal, bytes({3, 0x12, 0, 2, 1, 0, 0, 1})}, PixelFormat::Rgba8, bytes({0, 255, 0, 255}),
       bytes({0, 0, 0, 0})},
  };
  for (const BmpCase& c : cases) {
    auto decoded = imaging::decode_bmp(make_bmp(c.dib));
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error();
    const auto& image = decoded.value().image;
    EXPECT_EQ(image.format, c.format) << c.name;
    EXPECT_EQ(image.width, uint32_t(c.dib.width)) << c.name;
    // A negative height only marks the top-down order; the decoded picture reports its absolute
    // value.
    EXPECT_EQ(image.height, uint32_t(std::abs(c.dib.height))) << c.name;
    EXPECT_EQ(pixel(image, 0, 0), c.top_left) << c.name;
    EXPECT_EQ(pixel(image, image.width - 1, image.height - 1), c.bottom_right) << c.name;
  }
}

// Builds the 6-byte header, one 16-byte directory entry per picture, then the bodies in the same
// order. The array holds width, height and bits per pixel for the directory; nothing checks them
// against the body, so a test can make the two disagree.
std::string make_ico(const std::vector<std::pair<std::array<int, 3>, std::string>>& entries) {
  std::string out;
  put_le16(out, 0), put_le16(out, 1), put_le16(out, uint16_t(entries.size()));
  // Bodies start after the whole directory: with two entries the first lies at 6 + 32 = 38.
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  std::string data;
  for (const auto& [size, body] : entries) {
    // One byte cannot hold 256, so the format writes that size as 0.
    out += char(size[0] == 256 ? 0 : size[0]);
    out += char(size[1] == 256 ? 0 : size[1]);
    out += '\0', out += '\0';
    put_le16(out, 1), put_le16(out, uint16_t(size[2]));
    // The offset counts the bodies already gathered, so this must run before the current one is
    // appended.
    put_le32(out, uint32_t(body.size())), put_le32(out, offset + uint32_t(data.size()));
    data += body;
  }
  return out + data;
}

// The three icons cover the ways an entry carries transparency, and place the larger picture after
// the smaller one, so taking the first entry would fail.
TEST(ImagingIco, LargestEntryWithMaskOrAlphaOrPng) {
  // 2 × 2, 24-bit, AND mask making the top-left pixel transparent.
  Dib masked{2, 4, 24, 0, "", bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})};
  // The header above says height 4 for a picture of 2 rows, because an icon counts its colour rows
  // and mask rows together. Mask rows are also stored bottom up and padded to 4 bytes, so 0x80 in
  // the second row marks the top-left pixel.
  const std::string mask = bytes({0x00, 0, 0, 0, 0x80, 0, 0, 0});  // bottom row, top row
  const std::string masked_entry = dib_bytes(masked) + masked.pixels + mask;
  // 1 × 1, 32-bit: alpha from the fourth byte.
  Dib alpha{1, 2, 32, 0, "", bytes({10, 20, 30, 99})};
  // The mask is all zero, so the alpha of 99 can only come from the pixel's fourth byte.
  const std::string alpha_entry = dib_bytes(alpha) + alpha.pixels + bytes({0, 0, 0, 0});
  PngSpec png{3, 3, 8, 6, std::string(36, char(200))};

  auto dib_icon = imaging::decode_ico(make_ico({{{1, 1, 32}, alpha_entry}, {{2, 2, 24}, masked_entry}}));
  ASSERT_TRUE(dib_icon) << dib_icon.error();
  EXPECT_EQ(dib_icon.value().image.width, 2u);
  EXPECT_EQ(dib_icon.value().image.format, PixelFormat::Rgba8);
  // A masked pixel keeps its colour and only its alpha becomes 0; pixels outside the mask get 255.
  EXPECT_EQ(pixel(dib_icon.value().image, 0, 0), bytes({9, 8, 7, 0}));
  EXPECT_EQ(pixel(dib_icon.value().image, 1, 1), bytes({6, 5, 4, 255}));

  auto alpha_icon = imaging::decode_ico(make_ico({{{1, 1, 32}, alpha_entry}}));
  ASSERT_TRUE(alpha_icon) << alpha_icon.error();
  EXPECT_EQ(pixel(alpha_icon.value().image, 0, 0), bytes({30, 20, 10, 99}));

  // An entry may be a whole PNG file instead of a bitmap without its file header; the decoder has
  // to tell them apart by the body.
  auto png_icon = imaging::decode_ico(make_ico({{{2, 2, 24}, masked_entry}, {{3, 3, 32}, make_png(png)}}));
  ASSERT_TRUE(png_icon) << png_icon.error();
  EXPECT_EQ(png_icon.value().image.width, 3u);
}

TEST(ImagingOrientation, ExifParseAndTheEightTurns) {
  for (bool little : {true, false}) {
    // 0 writes no orientation tag at all and 9 is outside the defined range; both must read as 1,
    // upright.
    for (int o = 0; o <= 9; ++o) {
      const std::string payload = std::string("Exif\0\0", 6) + make_tiff(little, o, nullptr);
      EXPECT_EQ(imaging::exif_orientation(payload), o >= 1 && o <= 8 ? o : 1) << o << little;
    }
  }
  // An APP1 segment may also hold XMP, which begins with this address instead of the Exif mark.
  EXPECT_EQ(imaging::exif_orientation("http://ns.adobe.com/xap/1.0/"), 1);

  // A 3 × 2 picture whose pixels are their own numbers 0–5:
  //   0 1 2
  //   3 4 5
  imaging::Image image = imaging::blank_image(3, 2, PixelFormat::Gray8);
  for (int i = 0; i < 6; ++i) image.pixels[i] = uint8_t(i);
  // Entry o - 1 belongs to orientation o. From 5 on the sides swap, so those strings are three
  // rows of two: orientation 6 reads 3 0, 4 1, 5 2, a quarter turn clockwise.
  const std::vector<std::string> expected = {
      bytes({0, 1, 2, 3, 4, 5}), bytes({2, 1, 0, 5, 4, 3}), bytes({5, 4, 3, 2, 1, 0}), bytes({3, 4, 5, 0, 1, 2}),
      bytes({0, 3, 1, 4, 2, 5}), bytes({3, 0, 4, 1, 5, 2}), bytes({5, 2, 4, 1, 3, 0}), bytes({2, 5, 1, 4, 0, 3}),
  };
  for (int o = 1; o <= 8; ++o) {
    imaging::Image turned = imaging::apply_orientation(image, o);
    EXPECT_EQ(turned.width, o >= 5 ? 2u : 3u) << o;
    EXPECT_EQ(std::string(turned.pixels.begin(), turned.pixels.end()), expected[o - 1]) << "orientation " << o;
  }
}

TEST(ImagingOrientation, OnlyTheFirstApp1OfAJpegCounts) {
  // The process id keeps test programs running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("bm-orient-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string jpeg = make_jpeg(8, 8);
  std::string xmp("\xFF\xE1", 2);
  // A segment's length counts its own 2 bytes as well as the 10 characters that follow.
  put_be16(xmp, 2 + 10);
  xmp += "http://ns.";
  // In the fourth case the Exif block asks for 8 but stands behind an XMP segment, so the answer
  // stays 1. A file that is no JPEG also answers 1 rather than an error.
  const std::vector<std::pair<std::string, int>> cases = {
      {jpeg, 1},
      {jpeg_with_segments(jpeg, app1_exif(make_tiff(false, 6, nullptr))), 6},
      {jpeg_with_segments(jpeg, app1_exif(make_tiff(true, 3, nullptr))), 3},
      {jpeg_with_segments(jpeg, xmp + app1_exif(make_tiff(true, 8, nullptr))), 1},
      {"not a jpeg", 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    write_file(dir / "o.jpg", cases[i].first);
    EXPECT_EQ(imaging::read_jpeg_orientation(dir / "o.jpg"), cases[i].second) << i;
  }
  std::filesystem::remove_all(dir);
}

// Covers shrinking and enlarging with the box filter, Lanczos on an even area, and the size
// arithmetic of fit_within.
TEST(ImagingResample, BoxAveragesAndBlendsLanczosKeepsFlatAreas) {
  imaging::Image image = imaging::blank_image(4, 2, PixelFormat::Gray8);
  const uint8_t values[] = {0, 10, 20, 30, 40, 50, 60, 70};
  std::memcpy(image.pixels.data(), values, 8);
  auto halved = imaging::resize_box(image, 2, 1);
  // Each result is the mean of a 2 × 2 block: (0 + 10 + 40 + 50) / 4 = 25 and (20 + 30 + 60 + 70)
  // / 4 = 45.
  EXPECT_EQ(std::string(halved.pixels.begin(), halved.pixels.end()), bytes({25, 45}));
  imaging::Image two = imaging::blank_image(2, 1, PixelFormat::Gray8);
  two.pixels = {0, 100};
  auto wide = imaging::resize_box(two, 4, 1);  // positions 0, .5, 1, 1.5
  // Position .5 lies between both pixels and blends to 50. Position 1.5 is past the last pixel and
  // repeats it.
  EXPECT_EQ(std::string(wide.pixels.begin(), wide.pixels.end()), bytes({0, 50, 100, 100}));

  imaging::Image flat = imaging::blank_image(50, 40, PixelFormat::Rgb16);
  // The low byte comes first, so each sample is 0x1234 on a little-endian machine, matching u16s
  // below.
  for (size_t i = 0; i < flat.pixels.size(); i += 2) flat.pixels[i] = 0x34, flat.pixels[i + 1] = 0x12;
  // One size shrinks and the other enlarges. A flat area stays exact only if the filter weights
  // add up to one, including after rounding to 16 bits.
  for (auto [w, h] : {std::pair{13u, 7u}, std::pair{120u, 90u}}) {
    auto out = imaging::resize_lanczos3(flat, w, h);
    EXPECT_EQ(out.width, w);
    EXPECT_EQ(pixel(out, w / 2, h / 2), u16s({0x1234, 0x1234, 0x1234}));
  }
  uint32_t w, h;
  // The width limits here: 630 × 512 / 1200 is 268.8, rounded to 269.
  imaging::fit_within(1200, 630, 512, w, h);
  EXPECT_EQ(w, 512u);
  EXPECT_EQ(h, 269u);
  // Pictures smaller than the bound are enlarged to it, not left as they are.
  imaging::fit_within(16, 16, 512, w, h);
  EXPECT_EQ(w, 512u);
  // A bound of 0 still gives a 1 × 1 picture, so no side ever becomes zero here.
  imaging::fit_within(4000, 3000, 0, w, h);
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(h, 1u);
}

TEST(ImagingEncoders, JpegDropsAlphaWebpRoundTrips) {
  imaging::Image image = imaging::blank_image(16, 16, PixelFormat::Rgba8);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    // Red with alpha 0 everywhere: fully transparent, but with a colour that can be recognised if
    // it survives.
    image.pixels[i] = 250, image.pixels[i + 1] = 10, image.pixels[i + 2] = 10, image.pixels[i + 3] = 0;
  }
  auto jpeg = imaging::encode_jpeg(image, 85);
  ASSERT_TRUE(jpeg) << jpeg.error();
  auto back = imaging::decode_jpeg(jpeg.value());
  ASSERT_TRUE(back);
  // JPEG has no alpha. A clearly high red value shows that the hidden colour was written instead
  // of black; the margin allows for lossy coding.
  EXPECT_GT(uint8_t(back.value().image.pixels[0]), 200);  // the colour of transparent pixels, as stored
  auto webp = imaging::encode_webp(image, 80, true);
  ASSERT_TRUE(webp) << webp.error();
  auto webp_back = imaging::decode_webp(webp.value());
  ASSERT_TRUE(webp_back);
  EXPECT_EQ(webp_back.value().image.format, PixelFormat::Rgba8);
  EXPECT_EQ(pixel(webp_back.value().image, 5, 5)[3], '\0');
}

// Noise over a gradient (every sample differs from its neighbours, as in a
// photograph), and with alpha: transparent, translucent and opaque pixels,
// the transparent ones still carrying a colour.
imaging::Image noisy_picture(uint32_t w, uint32_t h, PixelFormat format) {
  imaging::Image image = imaging::blank_image(w, h, format);
  const int n = imaging::pixel_bytes(format);
  // The seed depends only on the size, so each picture is the same on every run.
  uint32_t state = w * 7919u + h;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = image.row(y) + size_t(x) * n;
      for (int c = 0; c < 3; ++c) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves noise from 0 to 127, the gradient part reaches at most 187, and a sum
        // above 255 wraps around in the cast.
        p[c] = uint8_t((x * 255 / w + c * 60) / 2 + (state >> 25));
      }
      // The four alphas repeat along a row and shift by two with each row. Pixel (0, 0) always
      // gets 0, so the 1 × 1 RGBA picture is wholly transparent.
      if (n == 4) p[3] = uint8_t(std::array<int, 4>{0, 255, 128, 1}[(x + 2 * y) % 4]);
    }
  }
  return image;
}

// Compares every byte after a round trip, from a single pixel to wide and tall shapes with odd
// sides.
TEST(ImagingEncoders, LosslessWebpGivesBackEverySample) {
  struct Case {
    uint32_t w, h;
    PixelFormat format;
  };
  const Case cases[] = {{1, 1, PixelFormat::Rgb8},    {37, 23, PixelFormat::Rgb8},  {301, 7, PixelFormat::Rgb8},
                        {1, 1, PixelFormat::Rgba8},   {37, 23, PixelFormat::Rgba8}, {129, 65, PixelFormat::Rgba8},
                        {3, 200, PixelFormat::Rgba8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.format == PixelFormat::Rgba8 ? " rgba" : " rgb"));
    const imaging::Image source = noisy_picture(c.w, c.h, c.format);
    auto webp = imaging::encode_webp(source, 100, true);
    ASSERT_TRUE(webp) << webp.error();
    // The 12-byte RIFF header comes first, then the name of the first chunk. VP8L is the lossless
    // bitstream, so a lossy result cannot pass for it.
    EXPECT_EQ(webp.value().substr(12, 4), "VP8L");
    auto back = imaging::decode_webp(webp.value());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value().image.format, c.format);
    EXPECT_EQ(back.value().image.width, c.w);
    EXPECT_EQ(back.value().image.height, c.h);
    // This includes the colour under alpha 0, which libwebp may change for better compression
    // unless told to keep it exact. EXPECT_TRUE avoids printing both buffers on failure.
    EXPECT_TRUE(back.value().image.pixels == source.pixels);
  }
}

// Hostile inputs run in a child whose address space is capped a little
// above what it uses already: a decoder that believed a huge header and
// allocated would die there instead of answering an error.
TEST(ImagingHostile, HugeOrTruncatedPicturesFailWithoutALargeAllocation) {
  std::string huge_png = make_png({1, 1, 8, 6, bytes({1, 2, 3, 4})});
  // The signature and the chunk's length and type take 16 bytes, so width and height lie at 16 and
  // 20. The checksum is left as it was, yet the last check below still expects the declared size
  // to be the reason for the error.
  huge_png.replace(16, 8, bytes({0, 1, 0, 0, 0, 1, 0, 0}));  // 65536 × 65536, 16 GiB
  const std::string huge_jpeg = with_declared_size(make_jpeg(16, 16), 65500, 65500);
  std::string huge_gif = make_gif(4, 4, 0, 0, 4, 4, -1, false);
  // The screen width and height follow the 6-byte signature, here 65535 each.
  huge_gif.replace(6, 4, bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  // A million pixels each way at 3 bytes would need about 3 TB, while the file holds 3 bytes of
  // pixels.
  Dib big_dib{1000000, 1000000, 24, 0, "", "abc"};
  const std::string huge_bmp = make_bmp(big_dib);
  // The directory says 256 × 256 while the bitmap inside says a million each way, so checking only
  // the directory is not enough.
  const std::string huge_ico = make_ico({{{256, 256, 24}, dib_bytes(big_dib) + "xyz"}});
  std::string huge_webp = make_webp(16, 16, true);  // VP8L: 14-bit sizes at byte 21
  // The four bytes make 0x0FFFFFFF: both 14-bit fields are full, and as they store the size minus
  // one this means 16384 × 16384, or 1 GiB as RGBA.
  huge_webp[21] = char(0xFF), huge_webp[22] = char(0xFF), huge_webp[23] = char(0xFF), huge_webp[24] = char(0x0F);
  // From here on the files are well formed; the case list cuts each to half its length, so the
  // headers are believable and the data runs out.
  const std::string png = make_png({64, 64, 8, 2, std::string(64 * 64 * 3, char(90))});
  const std::string jpeg = make_jpeg(64, 64);
  const std::string gif = make_gif(64, 64, 0, 0, 64, 64, -1, false);
  const std::string bmp = make_bmp({64, 64, 24, 0, "", std::string(64 * 64 * 3, 'x')});
  const std::string webp = make_webp(64, 64, false);
  struct Case {
    imaging::Format format;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {imaging::Format::Png, huge_png},   {imaging::Format::Jpeg, huge_jpeg},
      {imaging::Format::Gif, huge_gif},   {imaging::Format::Bmp, huge_bmp},
      {imaging::Format::Ico, huge_ico},   {imaging::Format::WebP, huge_webp},
      {imaging::Format::Png, png.substr(0, png.size() / 2)},   {imaging::Format::Jpeg, jpeg.substr(0, jpeg.size() / 2)},
      {imaging::Format::Gif, gif.substr(0, gif.size() / 2)},   {imaging::Format::Bmp, bmp.substr(0, bmp.size() / 2)},
      {imaging::Format::WebP, webp.substr(0, webp.size() / 2)}, {imaging::Format::Ico, "\0\0\1\0\1\0"},
  };
  // The child answers through its exit status. Each input that decodes is printed and counted
  // without stopping, so one run names them all.
  int status = test::run_with_capped_memory(192, [&] {
    int failures_missing = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
      auto decoded = imaging::decode(cases[i].format, cases[i].bytes);
      if (decoded) {
        std::fprintf(stderr, "case %zu decoded\n", i);
        ++failures_missing;
      }
    }
    return failures_missing == 0 ? 0 : 1;
  });
  // The exit code means something only if the child ended by itself. A child killed for running
  // out of memory is reported here with its signal.
  EXPECT_TRUE(WIFEXITED(status)) << "the decoding child died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a hostile picture decoded";

  // And the error says why, for the declared sizes.
  auto png_error = imaging::decode_png(huge_png);
  ASSERT_FALSE(png_error);
  EXPECT_NE(png_error.error().find("exceeds the memory limit"), std::string::npos) << png_error.error();
}

}  // namespace
}  // namespace bm::test
