// Offscreen attributes and tile data from the fuzzer's bytes: the first two
// bytes give the attribute's length, the attribute follows, the rest is the
// external chunk of tiles.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <optional>
#include <string_view>

#include "clip/clip_render.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t length = std::min<size_t>(size_t(data[0]) << 8 | data[1], size - 2);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  auto attribute = clip::parse_offscreen_attribute(bytes.substr(0, length));
  auto tiles = clip::parse_tile_blocks(bytes.substr(length));
  if (!attribute) return 0;
  std::optional<std::vector<clip::TileBlock>> blocks;
  if (tiles) blocks = std::move(*tiles);
  auto surface = clip::decode_offscreen(*attribute, blocks, fuzz_limits());
  if (surface) (void)clip::surface_to_rgba(std::move(*surface));
  return 0;
}
