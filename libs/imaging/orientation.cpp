/*
 * Reads the orientation out of a JPEG's Exif block and rearranges pixels to match it. The file
 * reader walks the segments up to the first APP1 and hands its payload to the Exif parser; both
 * fall back to 1, which leaves a picture unchanged. Turning goes target pixel by target pixel,
 * asking the mapping which source pixel belongs there.
 */
#include "orientation.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace imaging {
namespace {

struct FileClose {
  void operator()(FILE* f) const { std::fclose(f); }
};

uint16_t u16(std::string_view t, size_t at, bool little) {
  // The casts matter where char is signed: a byte above 0x7F would otherwise extend its sign into
  // the result. Callers check that the bytes exist.
  const auto a = uint8_t(t[at]), b = uint8_t(t[at + 1]);
  return little ? uint16_t(a | b << 8) : uint16_t(a << 8 | b);
}
uint32_t u32(std::string_view t, size_t at, bool little) {
  // `hi` is the pair that comes first in the block, which is the low half in little-endian data:
  // 08 00 00 00 reads as 8.
  const uint32_t hi = u16(t, at, little), lo = u16(t, at + 2, little);
  return little ? (lo << 16 | hi) : (hi << 16 | lo);
}

// Source pixel (sx, sy) that lands on target (x, y) for each orientation;
// the target is w × h.
struct Mapping {
  int orientation;
  // The size before turning. For 5–8, x runs over src_h and y over src_w. With orientation 6 and a
  // 3×2 source, target (0, 0) takes source (0, 1), the bottom left pixel.
  uint32_t src_w, src_h;
  void source_of(uint32_t x, uint32_t y, uint32_t& sx, uint32_t& sy) const {
    switch (orientation) {
      case 2: sx = src_w - 1 - x, sy = y; break;
      case 3: sx = src_w - 1 - x, sy = src_h - 1 - y; break;
      case 4: sx = x, sy = src_h - 1 - y; break;
      case 5: sx = y, sy = x; break;                          // transpose
      case 6: sx = y, sy = src_h - 1 - x; break;              // clockwise
      case 7: sx = src_w - 1 - y, sy = src_h - 1 - x; break;  // transverse
      case 8: sx = src_w - 1 - y, sy = x; break;              // counter-clockwise
      default: sx = x, sy = y;
    }
  }
};

}  // namespace

int exif_orientation(std::string_view p) {
  const size_t n = p.size();
  // 14 bytes are the 6-byte prefix and the 8-byte TIFF header. The explicit length 6 keeps both
  // zero bytes in the comparison.
  if (n < 14 || p.substr(0, 6) != std::string_view("Exif\0\0", 6)) return 1;
  const std::string_view order = p.substr(6, 2);
  if (order != "II" && order != "MM") return 1;
  const bool little = order == "II";
  if (u16(p, 8, little) != 42) return 1;
  // Offsets in the block count from the byte order mark, not from the prefix.
  const std::string_view t = p.substr(6);
  const size_t length = t.size();
  // Held in 64 bits so that adding entry offsets to a huge value cannot wrap past the length
  // checks.
  const uint64_t d = u32(t, 4, little);
  const unsigned count = d + 2 <= length ? u16(t, size_t(d), little) : 0;
  for (unsigned i = 0; i < count; ++i) {
    const uint64_t e = d + 2 + 12ull * i;
    if (e + 12 > length) return 1;
    if (u16(t, size_t(e), little) == 0x0112) {
      // The value follows the entry's 2-byte tag, 2-byte type and 4-byte count.
      const unsigned value = u16(t, size_t(e + 8), little);
      return value >= 1 && value <= 8 ? int(value) : 1;
    }
  }
  return 1;
}

int read_jpeg_orientation(const std::string& path) {
  std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) return 1;
  unsigned char head[4];
  if (std::fread(head, 1, 2, file.get()) != 2 || head[0] != 0xFF || head[1] != 0xD8) return 1;
  for (;;) {
    if (std::fread(head, 1, 4, file.get()) != 4 || head[0] != 0xFF) return 1;
    const unsigned marker = head[1];
    const unsigned length = unsigned(head[2]) << 8 | head[3];
    // The length includes its own two bytes, so less than 2 would wrap in the subtractions below.
    // The search also stops at the end of the image (D9) or the start of scan data (DA).
    if (length < 2 || marker == 0xD9 || marker == 0xDA) return 1;
    if (marker == 0xE1) {
      std::string payload(length - 2, '\0');
      if (std::fread(payload.data(), 1, payload.size(), file.get()) != payload.size()) return 1;
      return exif_orientation(payload);
    }
    if (std::fseek(file.get(), long(length - 2), SEEK_CUR) != 0) return 1;
  }
}

Image apply_orientation(const Image& image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const bool swap = orientation_swaps_sides(orientation);
  Image out = blank_image(swap ? image.height : image.width, swap ? image.width : image.height, image.format);
  const Mapping map{orientation, image.width, image.height};
  const int step = pixel_bytes(image.format);
  for (uint32_t y = 0; y < out.height; ++y) {
    uint8_t* dst = out.row(y);
    for (uint32_t x = 0; x < out.width; ++x, dst += step) {
      uint32_t sx, sy;
      map.source_of(x, y, sx, sy);
      std::memcpy(dst, image.row(sy) + size_t(sx) * step, step);
    }
  }
  return out;
}

}  // namespace imaging
