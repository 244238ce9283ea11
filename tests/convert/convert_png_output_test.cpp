// A converted PNG holds exactly the pixels it was given, in their own
// colour type and depth, whichever row filters were chosen.
#include <gtest/gtest.h>

#include <random>

#include "imaging/decode.h"
#include "imaging/encode.h"

namespace imaging {
namespace {

// Noise over smooth ramps and flat runs, so that every filter wins a row.
Image sample(uint32_t width, uint32_t height, PixelFormat format, uint32_t seed) {
  Image image = blank_image(width, height, format);
  std::mt19937 random(seed);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = image.row(y);
    for (size_t i = 0; i < image.row_bytes(); ++i) {
      switch ((y / 3) % 4) {
        case 0: row[i] = uint8_t(random()); break;
        case 1: row[i] = uint8_t(i + y); break;
        case 2: row[i] = uint8_t(y * 7); break;
        default: row[i] = uint8_t(i * i / 7 + (random() & 3));
      }
    }
  }
  return image;
}

TEST(PngOutput, EveryColourTypeAndDepthRoundTrips) {
  const PixelFormat formats[] = {PixelFormat::Gray8,  PixelFormat::GrayAlpha8,  PixelFormat::Rgb8,  PixelFormat::Rgba8,
                                 PixelFormat::Gray16, PixelFormat::GrayAlpha16, PixelFormat::Rgb16, PixelFormat::Rgba16};
  struct Size {
    uint32_t width, height;
  };
  for (PixelFormat format : formats) {
    for (const Size size : {Size{1, 1}, Size{3, 2}, Size{257, 70}, Size{40, 300}}) {
      SCOPED_TRACE(testing::Message() << "format " << int(format) << ", " << size.width << "x" << size.height);
      const Image image = sample(size.width, size.height, format, size.width * 31 + uint32_t(format));
      auto png = encode_png_compact(image);
      ASSERT_TRUE(png) << png.error();
      auto decoded = decode_png(png.value());
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(decoded.value().image.format, format);
      EXPECT_EQ(decoded.value().image.width, size.width);
      EXPECT_EQ(decoded.value().image.height, size.height);
      EXPECT_TRUE(decoded.value().image.pixels == image.pixels);
    }
  }
}

TEST(PngOutput, AnEmptyPictureIsRefused) {
  EXPECT_FALSE(encode_png_compact(blank_image(0, 5, PixelFormat::Rgb8)));
}

}  // namespace
}  // namespace imaging
