/*
 * Builds a complete BMP in one string: headers first, then rows from the bottom up. The alpha
 * channel picks between 24-bit pixels behind a 40-byte header and 32-bit pixels behind a 108-byte
 * header with channel masks. The put helpers append little-endian at the end, so the order of
 * calls is the file layout.
 */
#include <cstring>

#include "encode.h"

namespace imaging {
namespace {

void put16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xff));
  out.push_back(char(v >> 8));
}
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kV4Header = 108;

}  // namespace

Outcome<std::string> encode_bmp(const Image& image) {
  using Result = Outcome<std::string>;
  if (image.width == 0 || image.height == 0) return Result::failure("bmp: the picture is empty");
  const bool alpha = has_alpha(image.format);
  const Image pixels = alpha ? to_rgba8(image) : to_rgb8(image);
  const uint32_t bytes_per_pixel = alpha ? 4 : 3;
  // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes give 15, stored as 16. The
  // 64-bit sum cannot wrap before the size check below.
  const uint64_t stride = (uint64_t(image.width) * bytes_per_pixel + 3) / 4 * 4;
  const uint64_t data = stride * image.height;
  const uint32_t header = alpha ? kV4Header : kInfoHeader;
  // The file size goes into a 32-bit header field.
  if (data + kFileHeader + header > 0xffffffffull) return Result::failure("bmp: the picture is too large");
  std::string out;
  out.reserve(size_t(kFileHeader + header + data));
  out += "BM";
  put32(out, uint32_t(kFileHeader + header + data));
  put32(out, 0);
  put32(out, kFileHeader + header);
  put32(out, header);
  put32(out, image.width);
  put32(out, image.height);  // positive: rows bottom-up
  put16(out, 1);
  put16(out, uint16_t(bytes_per_pixel * 8));
  put32(out, alpha ? 3 : 0);  // BI_BITFIELDS carries the alpha mask
  put32(out, uint32_t(data));
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  // Masks for red, green, blue and alpha. Read little-endian they match the B, G, R, A byte order
  // written below.
  if (alpha) {
    put32(out, 0x00ff0000);
    put32(out, 0x0000ff00);
    put32(out, 0x000000ff);
    put32(out, 0xff000000);
    out += "BGRs";  // LCS_WINDOWS_COLOR_SPACE, little-endian "sRGB"
    out.append(48, '\0');  // endpoints and gamma, unused
  }
  const std::string padding(size_t(stride - uint64_t(image.width) * bytes_per_pixel), '\0');
  for (uint32_t y = image.height; y-- > 0;) {
    const uint8_t* row = pixels.row(y);
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = row + size_t(x) * bytes_per_pixel;
      out.push_back(char(p[2]));
      out.push_back(char(p[1]));
      out.push_back(char(p[0]));
      if (alpha) out.push_back(char(p[3]));
    }
    out += padding;
  }
  return out;
}

}  // namespace imaging
