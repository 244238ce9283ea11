#pragma once
// The hex view: one window of a file laid out as a hex dump.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/json.h"

namespace bm::fsops {

inline constexpr uint64_t kHexWindowCap = 64 * 1024;

struct HexChunk {
  std::string text;
  uint64_t total = 0;
  uint64_t offset = 0;
  uint64_t shown = 0;
};

bm::Json hex_chunk_json(const HexChunk& chunk);

// Lines of 16 bytes labelled from `position`: offset, the bytes in hex with a
// gap after the eighth, and the printable ASCII column.
std::string hex_dump(std::string_view bytes, uint64_t position);

Result<HexChunk> read_hex(const std::string& path, uint64_t offset, uint64_t max_bytes);

}  // namespace bm::fsops
