#pragma once
// Previews stored in .blend files (kind t of the cache), read without
// Blender: plain, gzip or Zstandard files, walked block by block up to the
// "TEST" block.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace bm {

struct BlendPreview {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

// The preview, or none (no usable preview), or the reader's error
// ("not a .blend", "bad block length", a read or decompression error).
Result<std::optional<BlendPreview>> read_blend_preview(const std::string& path);

// The cached PNG's path, or null.
Json blend_preview(const std::filesystem::path& dir, const std::string& path_text, const std::string& path);

}  // namespace bm
