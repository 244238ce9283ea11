#pragma once
// Offscreen bitmaps: 256 × 256 zlib-compressed tiles in an external chunk,
// decoded by the pixel layout of the offscreen's attribute.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clip/byte_cursor.h"
#include "clip/clip_image.h"
#include "clip/clip_layers.h"

namespace clip {

inline constexpr uint32_t kTileSide = 256;

enum class PixelLayout { Color32, Gray8, Mono1, Mask8 };

struct TileBlock {
  uint32_t index = 0;
  uint32_t uncompressed_size = 0;
  std::optional<std::string_view> data;  // the zlib stream, inside the chunk's data
};

struct OffscreenSurface {
  enum class Kind { Rgba, SingleChannel };
  Kind kind = Kind::Rgba;
  RgbaImage rgba;              // Rgba
  std::vector<uint8_t> bytes;  // SingleChannel: width bytes per row
  uint32_t width = 0;
  uint32_t height = 0;
};

ClipResult<OffscreenSurface> read_offscreen(const ClipFile& file, int64_t offscreen_id);

// The tile records and their two tables in an offscreen's external data.
ClipResult<std::vector<TileBlock>> parse_tile_blocks(std::string_view data);
// The surface of an attribute and its tiles (none: no tile data).
ClipResult<OffscreenSurface> decode_offscreen(const OffscreenAttribute& attribute,
                                              const std::optional<std::vector<TileBlock>>& tiles,
                                              const ClipLimits& limits);
// Nothing for a tile without data; `max_bytes` caps the declared size.
ClipResult<std::optional<std::string>> inflate_tile(const TileBlock& tile, uint32_t max_bytes = ClipLimits{}.max_tile_bytes);
ClipResult<std::vector<uint32_t>> read_tagged_table(ByteCursor& cursor, std::string_view name);
ClipResult<PixelLayout> pixel_layout_of(const OffscreenAttribute& attribute);

}  // namespace clip
