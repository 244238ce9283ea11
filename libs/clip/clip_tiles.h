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

// An offscreen checked and its tiles listed, its pixels not yet inflated:
// what the renderer reads tile by tile.
struct TiledSurface {
  OffscreenAttribute attribute;
  PixelLayout layout = PixelLayout::Color32;
  std::optional<std::vector<TileBlock>> tiles;  // none: no tile data at all
};

// Every check of `read_offscreen` that comes before the pixels.
ClipResult<TiledSurface> open_tiled_surface(const ClipFile& file, int64_t offscreen_id);

// One 256 × 256 cell of a surface: the tile that paints it (or none: the
// fill colour does) and the part of the surface it covers (empty for a
// tile lying outside the surface, which is still checked).
struct SurfaceCell {
  const TileBlock* tile = nullptr;
  uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
};

// The cells of a surface: first one per tile, in tile order, then one per
// part of the surface that no tile covers.
std::vector<SurfaceCell> surface_cells(const TiledSurface& surface);

// The colour of a surface where no tile paints (its initial colour).
Rgba fill_color(const OffscreenAttribute& attribute, PixelLayout layout);

// Pixels x0 .. x0 + count − 1 of row y of an inflated tile as RGBA; a
// Mask8 tile gives opaque grey, as `surface_to_rgba` makes it.
void tile_row_to_rgba(const uint8_t* tile, PixelLayout layout, size_t y, size_t x0, size_t count, uint8_t* out);

// Whether an inflated tile of `length` bytes holds the planes of `layout`.
ClipStatus check_tile_length(size_t length, PixelLayout layout, const OffscreenAttribute& attribute);

// The tile records and their two tables in an offscreen's external data.
ClipResult<std::vector<TileBlock>> parse_tile_blocks(std::string_view data);
// The surface of an attribute and its tiles (none: no tile data).
ClipResult<OffscreenSurface> decode_offscreen(const OffscreenAttribute& attribute,
                                              const std::optional<std::vector<TileBlock>>& tiles,
                                              const ClipLimits& limits);
// Nothing for a tile without data; `max_bytes` caps the declared size.
ClipResult<std::optional<std::string>> inflate_tile(const TileBlock& tile, uint32_t max_bytes = ClipLimits{}.max_tile_bytes);
// The same into `buffer`, which grows as needed and is kept for the next
// tile: the inflated length, or nothing for a tile without data.
ClipResult<std::optional<size_t>> inflate_tile_into(const TileBlock& tile, uint32_t max_bytes, std::vector<uint8_t>& buffer);
ClipResult<std::vector<uint32_t>> read_tagged_table(ByteCursor& cursor, std::string_view name);
ClipResult<PixelLayout> pixel_layout_of(const OffscreenAttribute& attribute);

}  // namespace clip
