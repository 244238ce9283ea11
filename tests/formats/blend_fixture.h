#pragma once
// .blend files written byte by byte in each header form (short and long
// block headers, either byte order), plain or compressed.
#include <zstd.h>

#include <cstdint>
#include <string>

#include "thumbs/image_fixtures.h"

namespace bm::test {

struct BlendForm {
  std::string header;  // "BLENDER…"
  size_t block_header;
  size_t length_at;
  int length_bytes;
  bool big;
};

inline const BlendForm kPlainBlend{"BLENDER-v300", 24, 4, 4, false};
inline const BlendForm kLongBlend{"BLENDER17-01v0405", 32, 16, 8, false};
inline const BlendForm kBigEndianBlend{"BLENDER_V279", 20, 4, 4, true};

inline void put_number(std::string& out, uint64_t v, int bytes, bool big) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(v >> (8 * (big ? bytes - 1 - i : i))));
}

inline std::string blend_block(const BlendForm& form, const std::string& code, const std::string& data) {
  std::string h(form.block_header, '\0');
  h.replace(0, 4, code);
  std::string length;
  put_number(length, data.size(), form.length_bytes, form.big);
  h.replace(form.length_at, length.size(), length);
  return h + data;
}

// A preview of w × h whose stored row r (bottom first) is filled with r;
// `missing` bytes cut from its end.
inline std::string test_block(const BlendForm& form, int w, int h, int missing = 0) {
  std::string data;
  put_number(data, uint32_t(w), 4, form.big);
  put_number(data, uint32_t(h), 4, form.big);
  for (int r = 0; r < h; ++r) data += std::string(size_t(4 * w), char(r));
  data.resize(data.size() - missing);
  return blend_block(form, "TEST", data);
}

inline std::string make_blend(const BlendForm& form, const std::string& blocks) {
  return form.header + blend_block(form, "REND", std::string(72, 'r')) + blocks + blend_block(form, "ENDB", "");
}

inline std::string zstd_compress(const std::string& bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
  return out;
}

}  // namespace bm::test
