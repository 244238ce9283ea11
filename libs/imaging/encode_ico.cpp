/*
 * Builds an icon file in memory from one picture. The picture is cropped to its centred square,
 * scaled to each size in a sorted list, and each scaled copy is coded as a PNG or an uncompressed
 * bitmap. The directory goes in front of the entries but states their lengths and offsets, so all
 * entries are coded before the first output byte is written. An entry's kind is not stored beside
 * it: the directory loop tells it from the entry's leading bytes.
 */
#include <algorithm>
#include <map>
#include <set>

#include "encode.h"
#include "resample.h"

namespace imaging {
namespace {

void put16(std::string& out, uint32_t v) {
  out.push_back(char(v & 0xff));
  out.push_back(char((v >> 8) & 0xff));
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// Alpha is left out, so pixels that differ only in alpha share one palette colour.
uint32_t rgb_key(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// The centred square of the picture, in its own pixel format.
Image centred_square(const Image& image) {
  const uint32_t side = std::min(image.width, image.height);
  // An odd remainder goes to the right or bottom: a 7×4 picture gets left = 1 and loses two
  // columns on the right.
  const uint32_t left = (image.width - side) / 2, top = (image.height - side) / 2;
  Image square = blank_image(side, side, image.format);
  const size_t bytes = size_t(pixel_bytes(image.format));
  for (uint32_t y = 0; y < side; ++y) {
    std::copy_n(image.row(top + y) + size_t(left) * bytes, size_t(side) * bytes, square.row(y));
  }
  return square;
}

Outcome<std::string> png_entry(const Image& rgba, bool translucent) {
  return encode_png(translucent ? rgba : to_rgb8(rgba));
}

// An uncompressed bitmap entry: the colour rows (a palette where the colours
// are few) and the 1-bit mask, both bottom-up with rows padded to 4 bytes.
std::string bitmap_entry(const Image& rgba) {
  const uint32_t n = rgba.width;
  std::map<uint32_t, uint32_t> colours;
  for (size_t i = 0; i < rgba.pixels.size(); i += 4) {
    colours.emplace(rgb_key(&rgba.pixels[i]), 0);
    // The 257th colour already rules out a palette. The map is then incomplete, but at 24 bits its
    // indices are not used.
    if (colours.size() > 256) break;
  }
  uint32_t bits = 24;
  if (colours.size() <= 2) bits = 1;
  else if (colours.size() <= 16) bits = 4;
  else if (colours.size() <= 256 && size_t(n) * n >= 512) bits = 8;
  const uint32_t palette_size = bits == 24 ? 0 : 1u << bits;
  uint32_t next = 0;
  for (auto& [key, index] : colours) index = next++;

  // Rounds up to whole 32-bit words: n = 17 at 4 bits is 68 bits, giving 3 words or 12 bytes.
  const uint32_t colour_stride = (n * bits + 31) / 32 * 4;
  const uint32_t mask_stride = (n + 31) / 32 * 4;
  std::string out;
  put32(out, 40);
  put32(out, n);
  put32(out, 2 * n);  // colour rows and mask rows together
  put16(out, 1);
  // Lands at bytes 14 and 15 of the entry, where encode_ico reads it back.
  put16(out, bits);
  put32(out, 0);
  put32(out, (colour_stride + mask_stride) * n);
  put32(out, 0);
  put32(out, 0);
  put32(out, palette_size);
  put32(out, 0);
  if (palette_size) {
    std::vector<uint32_t> ordered(palette_size, 0);
    for (auto& [key, index] : colours) ordered[index] = key;
    for (uint32_t key : ordered) {
      out.push_back(char(key & 0xff));
      out.push_back(char((key >> 8) & 0xff));
      out.push_back(char(key >> 16));
      out.push_back(0);
    }
  }
  for (uint32_t y = n; y-- > 0;) {
    std::string row(colour_stride, '\0');
    for (uint32_t x = 0; x < n; ++x) {
      const uint8_t* p = rgba.row(y) + 4 * size_t(x);
      if (bits == 24) {
        row[3 * x] = char(p[2]);
        row[3 * x + 1] = char(p[1]);
        row[3 * x + 2] = char(p[0]);
        continue;
      }
      // Finds an existing key: whenever there is a palette, the colour scan reached the last
      // pixel.
      const uint32_t index = colours[rgb_key(p)];
      const uint32_t bit = x * bits;
      // The leftmost pixel takes the highest bits. With 4 bits and x = 3, bit is 12, so the index
      // goes into the low half of byte 1.
      row[bit / 8] = char(uint8_t(row[bit / 8]) | uint8_t(index << (8 - bits - bit % 8)));
    }
    out += row;
  }
  for (uint32_t y = n; y-- > 0;) {
    std::string row(mask_stride, '\0');
    for (uint32_t x = 0; x < n; ++x) {
      // A set mask bit marks a fully transparent pixel.
      if (rgba.row(y)[4 * size_t(x) + 3] == 0) row[x / 8] = char(uint8_t(row[x / 8]) | uint8_t(0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

Outcome<std::string> icon_entry(const Image& rgba) {
  bool translucent = false, partly = false;
  for (size_t i = 3; i < rgba.pixels.size(); i += 4) {
    translucent = translucent || rgba.pixels[i] < 255;
    partly = partly || (rgba.pixels[i] > 0 && rgba.pixels[i] < 255);
  }
  // A 1-bit mask cannot hold partial alpha, so such pictures become PNG, as do those above 64×64.
  // Alpha of just 0 and 255 stays a bitmap at 64×64 or less.
  if (partly || size_t(rgba.width) * rgba.height > 4096) return png_entry(rgba, translucent);
  return bitmap_entry(rgba);
}

}  // namespace

// The set sorts and drops duplicates: {48, 16, 16, 300} gives {16, 48}. If nothing usable is left,
// the longer side, limited to 256, is the one size.
std::vector<uint32_t> icon_sizes(const std::vector<uint32_t>& wanted, uint32_t width, uint32_t height) {
  std::set<uint32_t> sizes;
  for (uint32_t size : wanted) {
    if (size >= 1 && size <= 256) sizes.insert(size);
  }
  if (sizes.empty()) sizes.insert(std::clamp<uint32_t>(std::max(width, height), 1, 256));
  return {sizes.begin(), sizes.end()};
}

Outcome<std::string> encode_ico(const Image& image, const std::vector<uint32_t>& wanted_sizes) {
  using Result = Outcome<std::string>;
  if (image.width == 0 || image.height == 0) return Result::failure("ico: the picture is empty");
  const Image square = centred_square(image);
  const std::vector<uint32_t> sizes = icon_sizes(wanted_sizes, image.width, image.height);
  std::vector<std::string> entries;
  for (uint32_t n : sizes) {
    const Image sized = n == square.width ? square : resize_lanczos3(square, n, n);
    auto entry = icon_entry(to_rgba8(sized));
    if (!entry) return Result::failure(entry.error());
    entries.push_back(std::move(entry.value()));
  }
  std::string out;
  put16(out, 0);
  put16(out, 1);
  put16(out, uint32_t(entries.size()));
  // Data starts after the 6-byte header and 16 bytes per entry, so at 54 for three entries.
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t n = sizes[i];
    // A bitmap entry starts with the byte 40, so it cannot match.
    const bool is_png = entries[i].compare(0, 4, "\x89PNG") == 0;
    // The field is one byte, and 0 stands for 256.
    out.push_back(char(n == 256 ? 0 : n));
    out.push_back(char(n == 256 ? 0 : n));
    out.push_back(0);  // colours in a palette: not stated
    out.push_back(0);
    put16(out, 1);
    put16(out, is_png ? 32 : uint32_t(uint8_t(entries[i][14]) | uint8_t(entries[i][15]) << 8));
    put32(out, uint32_t(entries[i].size()));
    put32(out, offset);
    offset += uint32_t(entries[i].size());
  }
  for (auto& entry : entries) out += entry;
  return out;
}

}  // namespace imaging
