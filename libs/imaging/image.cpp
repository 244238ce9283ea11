/*
 * Answers questions about pixel layouts, checks sizes before allocation, and creates and converts
 * pictures. The layout helpers are the base: row sizes, the alpha scan and the 8-bit conversion
 * all derive their steps from channel and sample counts. Conversions leave the input alone and
 * return a new picture, a plain copy if the format already matches.
 */
#include "image.h"

#include <cstring>

namespace imaging {

int channel_count(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray8:
    case PixelFormat::Gray16: return 1;
    case PixelFormat::GrayAlpha8:
    case PixelFormat::GrayAlpha16: return 2;
    case PixelFormat::Rgb8:
    case PixelFormat::Rgb16: return 3;
    case PixelFormat::Rgba8:
    case PixelFormat::Rgba16: return 4;
  }
  // Reached only by a value outside the enumerators.
  return 4;
}

int sample_bytes(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray16:
    case PixelFormat::GrayAlpha16:
    case PixelFormat::Rgb16:
    case PixelFormat::Rgba16: return 2;
    default: return 1;
  }
}

bool has_alpha(PixelFormat format) {
  return channel_count(format) == 2 || channel_count(format) == 4;
}

bool has_transparency(const Image& image) {
  if (!has_alpha(image.format)) return false;
  const size_t step = size_t(pixel_bytes(image.format));
  const size_t sample = size_t(sample_bytes(image.format));
  // Alpha is the last sample of a pixel: for Rgba16 the step is 8 and alpha starts at byte 6.
  const size_t alpha_at = step - sample;
  for (size_t at = alpha_at; at + sample <= image.pixels.size(); at += step) {
    if (image.pixels[at] != 0xFF) return true;
    // Opaque is 0xFFFF, whose two bytes are equal, so host byte order does not matter.
    if (sample == 2 && image.pixels[at + 1] != 0xFF) return true;
  }
  return false;
}

// Zero sides are refused first, then sides beyond 32 bits, which keeps the product within 128
// bits. Under a limit of 512 MiB (536870912 bytes), 20000×10000 passes as Gray8 with 200000000
// bytes and is refused as Rgb8 with 600000000.
std::string check_image_size(uint64_t width, uint64_t height, PixelFormat format, uint64_t max_bytes) {
  if (width == 0 || height == 0) return "image has a zero dimension";
  if (width > 0xFFFFFFFFull || height > 0xFFFFFFFFull) return "image dimensions are too large";
  // Neither factor exceeds 2^32 and a pixel is at most 8 bytes, so no overflow.
  unsigned __int128 bytes = static_cast<unsigned __int128>(width) * height * pixel_bytes(format);
  if (bytes > max_bytes) {
    return "image of " + std::to_string(width) + "x" + std::to_string(height) + " exceeds the memory limit of " +
           std::to_string(max_bytes) + " bytes";
  }
  return {};
}

std::string check_file_holds(uint64_t width, uint64_t height, uint64_t least_bytes, uint64_t file_bytes) {
  if (least_bytes <= file_bytes) return {};
  return "a file of " + std::to_string(file_bytes) + " bytes cannot hold a picture of " + std::to_string(width) + "x" +
         std::to_string(height);
}

// The number is a parameter, not read from errno here, so a caller can save it before later calls
// change errno.
std::string system_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

Image blank_image(uint32_t width, uint32_t height, PixelFormat format) {
  Image image;
  image.width = width;
  image.height = height;
  image.format = format;
  // Width and format must be set before this line, because row_bytes() is computed from them.
  image.pixels.assign(image.row_bytes() * height, 0);
  return image;
}

namespace {

// Sample c of pixel p as 8 bits.
inline uint8_t sample8(const uint8_t* pixel, int c, int bytes) {
  if (bytes == 1) return pixel[c];
  uint16_t v;
  // Copying avoids an unaligned 16-bit read. The shift then truncates: 0x12FF becomes 0x12.
  std::memcpy(&v, pixel + 2 * c, 2);
  return static_cast<uint8_t>(v >> 8);
}

Image convert8(const Image& image, bool with_alpha) {
  Image out = blank_image(image.width, image.height, with_alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8);
  const int channels = channel_count(image.format);
  const int bytes = sample_bytes(image.format);
  const int in_step = channels * bytes;
  const int out_step = with_alpha ? 4 : 3;
  const size_t count = size_t(image.width) * image.height;
  const uint8_t* in = image.pixels.data();
  uint8_t* o = out.pixels.data();
  // Rows have no padding, so one loop can run over the whole picture without regard to row ends.
  for (size_t i = 0; i < count; ++i, in += in_step, o += out_step) {
    if (channels <= 2) {
      o[0] = o[1] = o[2] = sample8(in, 0, bytes);
    } else {
      o[0] = sample8(in, 0, bytes);
      o[1] = sample8(in, 1, bytes);
      o[2] = sample8(in, 2, bytes);
    }
    if (with_alpha) o[3] = (channels == 2 || channels == 4) ? sample8(in, channels - 1, bytes) : 255;
  }
  return out;
}

}  // namespace

Image to_rgb8(const Image& image) {
  if (image.format == PixelFormat::Rgb8) return image;
  return convert8(image, false);
}

Image to_rgba8(const Image& image) {
  if (image.format == PixelFormat::Rgba8) return image;
  return convert8(image, true);
}

}  // namespace imaging
