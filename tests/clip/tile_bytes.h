/*
 * Produces the two inputs of an offscreen decode. A Grid and an optional InitColor pass through
 * attribute_blob to become the attribute, while raw pixel bytes pass through tile_record and then
 * tiles to become the tile data. Nothing here checks one against the other, so a test can pair a
 * grid with too few records or a wrong size and look at the resulting error.
 */
#pragma once
// Offscreen attributes and tile data made byte by byte for the tests.
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "clip/clip_fixture.h"

namespace clip::test {

struct LayoutCodes {
  uint32_t code, channels, first_row, second_row, one_bit;
};
// The two row sizes times 256 rows give a tile's inflated size: 327680 bytes for Color32, 131072
// for Gray8, 16384 for Mono1 and 65536 for Mask8.
inline constexpr LayoutCodes kColor32{33, 4, 256, 1024, 0};
inline constexpr LayoutCodes kGray8{17, 1, 256, 256, 0};
inline constexpr LayoutCodes kMono1{17, 1, 32, 32, 1};
inline constexpr LayoutCodes kMask8{1, 0, 256, 0, 0};

// Columns and rows are stated, not derived from width and height, so a grid may claim more tiles
// than the surface needs.
struct Grid {
  uint32_t width, height, columns, rows;
  LayoutCodes layout;
};

// Levels sit in the top byte of each word: 33u << 24 is level 33.
struct InitColor {
  std::vector<uint32_t> words;
  uint32_t alpha_word;
};

inline std::string tag_bytes(const std::string& ascii) {
  std::string t;
  put_be32(t, uint32_t(ascii.size()));
  for (char c : ascii) t += std::string{'\0', c};
  return t;
}

inline std::string values(const std::vector<uint32_t>& v) {
  std::string out;
  for (uint32_t x : v) put_be32(out, x);
  return out;
}

inline std::string attribute_blob(const Grid& g, const std::optional<InitColor>& init, const std::string& parameter_tag = "Parameter") {
  std::vector<uint32_t> p(16, 0);
  p[0] = g.layout.code, p[2] = g.layout.channels, p[6] = g.layout.first_row, p[8] = g.layout.second_row;
  p[14] = g.layout.one_bit;
  std::string parameter = tag_bytes(parameter_tag) + values({g.width, g.height, g.columns, g.rows}) + values(p);
  std::string color = tag_bytes("InitColor");
  // Without a colour the section keeps its five words, all zero, so its tag and length stay valid.
  if (init) {
    color += values({0, 1, init->alpha_word, uint32_t(init->words.size()), 0}) + values(init->words);
  } else {
    color += values({0, 0, 0, 0, 0});
  }
  const std::string block = tag_bytes("BlockSize") + values({0, 1, 0, 256});
  return values({16, uint32_t(parameter.size()), uint32_t(color.size()), uint32_t(block.size())}) + parameter + color + block;
}

inline std::string zlib_bytes(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  out.resize(size);
  return out;
}

// One record; no `raw` is a tile without data. `declared` overrides the
// uncompressed size.
inline std::string tile_record(uint32_t index, const std::optional<std::string>& raw, std::optional<uint32_t> declared = {}) {
  // `declared` changes only this word; the stream still inflates to the full size of `raw`.
  std::string body = tag_bytes("BlockDataBeginChunk") + values({index, declared.value_or(raw ? uint32_t(raw->size()) : 0), 0, 0});
  if (!raw) {
    body += values({0});
  } else {
    const std::string z = zlib_bytes(*raw);
    body += values({1, uint32_t(z.size() + 4)});
    // This length is little-endian, unlike the words around it: 300 is written as 44, 1, 0, 0,
    // after a big-endian 304.
    for (int shift = 0; shift < 32; shift += 8) body += char(z.size() >> shift & 255);
    body += z;
  }
  body += tag_bytes("BlockDataEndChunk");
  return values({uint32_t(body.size() + 4)}) + body;
}

inline std::string table_bytes(const std::string& name, uint32_t count, uint32_t header = 12, uint32_t entry = 4) {
  // Entries are always one zero word each. Passing 8 as `entry` changes only the header, which is
  // enough to test the layout check.
  return tag_bytes(name) + values({header, count, entry}) + values(std::vector<uint32_t>(count, 0));
}

inline std::string tiles(const std::vector<std::string>& records) {
  const uint32_t n = uint32_t(records.size());
  std::string out;
  for (const auto& r : records) out += r;
  return out + table_bytes("BlockStatus", n) + table_bytes("BlockCheckSum", n);
}

inline std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Walking the bytes as unsigned char keeps the index within 0 to 15: byte 200 gives "c8".
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

}  // namespace clip::test
