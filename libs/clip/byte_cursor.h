#pragma once
// A big-endian reader over a byte slice that refuses, with the position and
// what is left, every read the slice cannot satisfy.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "clip/clip_error.h"

namespace clip {

class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }

  ClipResult<std::string_view> take(uint64_t n);
  ClipResult<uint32_t> read_u32();
  ClipResult<uint64_t> read_u64();
  // Little-endian, for the one such field of a tile record.
  ClipResult<uint32_t> read_u32_le();
  // Checks that n values remain before reserving room for them.
  ClipResult<std::vector<uint32_t>> read_u32_array(uint64_t n);
  // A u32 count C, then C UTF-16BE code units that must spell `name`.
  ClipStatus expect_tag(std::string_view name);
  // The u32 at `ahead` bytes past the position, if that many bytes remain.
  bool peek_u32(size_t ahead, uint32_t& value) const;

 private:
  ClipError end_of_data(uint64_t wanted) const;

  std::string_view bytes_;
  size_t position_ = 0;
};

// UTF-8 with each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

}  // namespace clip
