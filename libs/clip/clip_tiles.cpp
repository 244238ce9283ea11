/*
 * Turns an offscreen's attribute and external chunk into pixels. The chunk is first split into
 * tile records, whose streams stay views into the chunk's data, and the attribute's parameters
 * pick one of four plane layouts. Tiles are then inflated one at a time, and their length must be
 * checked before any row is converted, because the row code does no bounds checks. A caller can
 * have the whole surface decoded at once, or open it with its pixels still compressed and walk its
 * cells. Where no tile has data, the initial colour shows.
 */
#include "clip/clip_tiles.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace clip {

namespace {

// Length of the tag in characters. A tile record starts with its size and then this count, which
// is how the loop in `parse_tile_blocks` knows that another record follows.
constexpr uint32_t kBeginTagUnits = 19;  // "BlockDataBeginChunk"
// One byte for each pixel of a tile: 256 × 256 = 65536.
constexpr size_t kPlane = size_t(kTileSide) * kTileSide;
// How far past its declared size a stream is followed to name its length.
constexpr size_t kOverrunShown = 1 << 16;

// Reads one record: size, begin tag, five words, an optional stream, end tag. Of the five words,
// the first two are the index and the inflated size, and the last says whether a stream follows.
// `data` points into the cursor's input, so that input must outlive the tile.
ClipResult<TileBlock> parse_record(ByteCursor& c, uint32_t expected_index) {
  const size_t start = c.position();
  auto size = c.read_u32();
  if (!size) return size.error();
  CLIP_TRY_STATUS(c.expect_tag("BlockDataBeginChunk"));
  auto fields = c.read_u32_array(5);
  if (!fields) return fields.error();
  TileBlock tile{(*fields)[0], (*fields)[1], std::nullopt};
  // Later code places a tile by its position in the list, not by `index`, so the two have to
  // agree.
  if (tile.index != expected_index) {
    return malformed("tile " + std::to_string(tile.index) + " out of order (expected " + std::to_string(expected_index) + ")");
  }
  if ((*fields)[4] != 0) {
    auto a = c.read_u32();
    if (!a) return a.error();
    auto b = c.read_u32_le();
    if (!b) return b.error();
    // The first length also counts the four bytes of the second: a stream of 100 bytes is written
    // as 104, then 100. The sum is made in 64 bits so that a length near the 32-bit limit cannot
    // wrap.
    if (uint64_t(*a) != uint64_t(*b) + 4) {
      return malformed("tile " + std::to_string(tile.index) + ": inconsistent lengths " + std::to_string(*a) + " / " +
                       std::to_string(*b));
    }
    auto stream = c.take(*b);
    if (!stream) return stream.error();
    tile.data = *stream;
  }
  CLIP_TRY_STATUS(c.expect_tag("BlockDataEndChunk"));
  // `start` was taken before the size word was read, so the declared size includes that word and
  // both tags.
  if (c.position() - start != *size) return malformed("tile " + std::to_string(tile.index) + ": record size mismatch");
  return tile;
}

// The bytes the planes of one tile of `layout` occupy.
size_t plane_bytes(PixelLayout layout) {
  // Color32 is an alpha plane and four bytes of colour per pixel, 5 × 65536 = 327680. Mono1 is two
  // planes of one bit per pixel, 2 × 8192 = 16384.
  switch (layout) {
    case PixelLayout::Color32: return kPlane * 5;
    case PixelLayout::Gray8: return kPlane * 2;
    case PixelLayout::Mono1: return kPlane / 4;
    case PixelLayout::Mask8: return kPlane;
  }
  return kPlane;
}

const char* layout_name(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Color32: return "Color32";
    case PixelLayout::Gray8: return "Gray8";
    case PixelLayout::Mono1: return "Mono1";
    case PixelLayout::Mask8: return "Mask8";
  }
  return "";
}

// Top left corner of a tile in the surface, and how much of the tile lies inside it. In a surface
// 300 pixels wide, the second column has x0 = 256 and tw = 44.
struct TilePlace {
  size_t x0, y0, tw, th;
};

// Copies the visible part of an inflated tile. The caller must have passed `check_tile_length` and
// cut `p` to the surface, since neither is tested here. Source rows stay 256 pixels apart even
// when `tw` is smaller.
void put_tile(const uint8_t* t, PixelLayout layout, const TilePlace& p, OffscreenSurface& out) {
  if (layout == PixelLayout::Mask8) {
    for (size_t y = 0; y < p.th; ++y) std::memcpy(&out.bytes[(p.y0 + y) * out.width + p.x0], t + y * kTileSide, p.tw);
    return;
  }
  uint8_t* pixels = out.rgba.pixels.data();
  for (size_t y = 0; y < p.th; ++y) tile_row_to_rgba(t, layout, y, 0, p.tw, pixels + ((p.y0 + y) * out.width + p.x0) * 4);
}

// Has to run before `blank_surface` allocates. The product is taken in 64 bits: 65536 × 65536
// would be 0 in 32.
ClipStatus check_size(const OffscreenAttribute& a, const ClipLimits& limits) {
  if (a.width > limits.max_side || a.height > limits.max_side || uint64_t(a.width) * a.height > limits.max_pixels) {
    return unsupported("offscreen of " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                       " is larger than this reader accepts");
  }
  return done();
}

// The whole surface starts in the fill colour, so tiles without data can simply be skipped
// afterwards.
OffscreenSurface blank_surface(const OffscreenAttribute& a, PixelLayout layout) {
  OffscreenSurface s;
  s.width = a.width;
  s.height = a.height;
  const Rgba fill = fill_color(a, layout);
  if (layout == PixelLayout::Mask8) {
    s.kind = OffscreenSurface::Kind::SingleChannel;
    // A mask has one channel, and its fill comes from the alpha word; the colour words play no
    // part.
    s.bytes.assign(size_t(a.width) * a.height, fill.a);
  } else {
    s.rgba = fill_image(a.width, a.height, fill);
  }
  return s;
}

}  // namespace

// Each channel is the top byte of a 32-bit word, so 0x80000000 gives 128. Colour words that are
// absent count as 0.
Rgba fill_color(const OffscreenAttribute& a, PixelLayout layout) {
  if (!a.init_color_present) return {};
  auto channel = [](uint32_t word) { return uint8_t(word >> 24 & 255); };
  auto word = [&a, &channel](size_t i) -> uint8_t { return i < a.init_color_words.size() ? channel(a.init_color_words[i]) : 0; };
  const uint8_t alpha = channel(a.init_alpha_word);
  // The words run blue, green, red, like the bytes of a Color32 plane, so they are turned round
  // here.
  if (layout == PixelLayout::Color32) return {word(2), word(1), word(0), alpha};
  return {word(0), word(0), word(0), alpha};
}

// Writes 4 × `count` bytes to `d`. The caller keeps y below 256 and x0 + count at most 256. In the
// layouts with alpha, the alpha plane comes first and the colour plane after it.
void tile_row_to_rgba(const uint8_t* t, PixelLayout layout, size_t y, size_t x0, size_t count, uint8_t* d) {
  const size_t x1 = x0 + count;
  switch (layout) {
    case PixelLayout::Color32: {
      // B, G, R, unused in the plane; R, G, B, A out. Whole words, so the
      // loop runs in vector lanes.
      const uint8_t* alpha = t + y * kTileSide;
      // A colour row is 256 × 4 = 1024 bytes.
      const uint8_t* c = t + kPlane + y * 1024;
      // Read as a little-endian word, blue is the lowest byte and red the third, so those two swap
      // and green stays. Bytes 10 20 30 xx (hex) with alpha ff become 30 20 10 ff; the masks drop
      // the unused byte.
      if constexpr (std::endian::native == std::endian::little) {
        for (size_t x = x0; x < x1; ++x, d += 4) {
          uint32_t w;
          std::memcpy(&w, c + 4 * x, 4);
          const uint32_t rgba = (w >> 16 & 0xff) | (w & 0xff00) | (w & 0xff) << 16 | uint32_t(alpha[x]) << 24;
          std::memcpy(d, &rgba, 4);
        }
      } else {
        for (size_t x = x0; x < x1; ++x, d += 4) d[0] = c[4 * x + 2], d[1] = c[4 * x + 1], d[2] = c[4 * x], d[3] = alpha[x];
      }
      return;
    }
    case PixelLayout::Gray8: {
      const uint8_t* alpha = t + y * kTileSide;
      const uint8_t* grey = t + kPlane + y * kTileSide;
      for (size_t x = x0; x < x1; ++x, d += 4) d[0] = d[1] = d[2] = grey[x], d[3] = alpha[x];
      return;
    }
    case PixelLayout::Mono1:
      // A row is 32 bytes with the leftmost pixel in the highest bit: x = 10 is byte 1, mask 0x80
      // >> 2 = 0x20. The colour plane starts after the 8192 bytes of alpha.
      for (size_t x = x0; x < x1; ++x, d += 4) {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        const uint8_t v = (t[8192 + y * 32 + (x >> 3)] & bit) ? 255 : 0;
        d[0] = d[1] = d[2] = v, d[3] = (t[y * 32 + (x >> 3)] & bit) ? 255 : 0;
      }
      return;
    case PixelLayout::Mask8: {
      const uint8_t* v = t + y * kTileSide;
      for (size_t x = x0; x < x1; ++x, d += 4) d[0] = d[1] = d[2] = v[x], d[3] = 255;
      return;
    }
  }
}

ClipStatus check_tile_length(size_t length, PixelLayout layout, const OffscreenAttribute& a) {
  if (layout == PixelLayout::Mask8) {
    if (length < kPlane) return malformed("mask tile is too short");
    return done();
  }
  // Two row lengths from the attribute times 256 rows: 256 and 1024 ask for 327680 bytes. A longer
  // tile is accepted.
  const uint64_t needed = (uint64_t(a.parameters[6]) + a.parameters[8]) * 256;
  if (length < needed) return malformed("tile holds " + std::to_string(length) + " bytes, expected " + std::to_string(needed));
  // The row lengths may claim less than the planes this layout reads.
  if (length < plane_bytes(layout)) {
    return malformed("tile holds " + std::to_string(length) + " bytes, the " + layout_name(layout) + " planes need " +
                     std::to_string(plane_bytes(layout)));
  }
  return done();
}

ClipResult<std::vector<uint32_t>> read_tagged_table(ByteCursor& c, std::string_view name) {
  CLIP_TRY_STATUS(c.expect_tag(name));
  auto head = c.read_u32_array(3);
  if (!head) return head.error();
  const uint32_t header = (*head)[0], count = (*head)[1], entry_size = (*head)[2];
  // Entries are read as 32-bit words below, so any other entry size would be misread.
  if (header != 12 || entry_size != 4) {
    return malformed("unexpected " + std::string(name) + " table layout (" + std::to_string(header) + ", " +
                     std::to_string(entry_size) + ")");
  }
  return c.read_u32_array(count);
}

ClipResult<std::vector<TileBlock>> parse_tile_blocks(std::string_view data) {
  ByteCursor c(data);
  std::vector<TileBlock> tiles;
  uint32_t units = 0;
  // Offset 4 skips the record's size to reach the tag's length. The first thing that does not look
  // like a record ends the list, and must then be the status table.
  while (c.remaining() >= 8 && c.peek_u32(4, units) && units == kBeginTagUnits) {
    auto tile = parse_record(c, uint32_t(tiles.size()));
    if (!tile) return tile.error();
    tiles.push_back(*tile);
  }
  auto status = read_tagged_table(c, "BlockStatus");
  if (!status) return status.error();
  auto checksums = read_tagged_table(c, "BlockCheckSum");
  if (!checksums) return checksums.error();
  if (status->size() != tiles.size() || checksums->size() != tiles.size()) {
    return malformed("status / checksum tables do not match the tile count");
  }
  return tiles;
}

ClipResult<PixelLayout> pixel_layout_of(const OffscreenAttribute& a) {
  // Three parameters decide the layout. Code 17 with one channel is shared by Gray8 and Mono1,
  // which `one_bit` tells apart. Other combinations are reported as unsupported, with the full
  // parameter list in the message.
  const uint32_t code = a.parameters[0], channels = a.parameters[2], one_bit = a.parameters[14];
  if (code == 33 && channels == 4 && one_bit == 0) return PixelLayout::Color32;
  if (code == 17 && channels == 1 && one_bit == 0) return PixelLayout::Gray8;
  if (code == 17 && channels == 1 && one_bit == 1) return PixelLayout::Mono1;
  if (code == 1 && channels == 0 && one_bit == 0) return PixelLayout::Mask8;
  std::string text = "[";
  for (size_t i = 0; i < a.parameters.size(); ++i) text += (i ? ", " : "") + std::to_string(a.parameters[i]);
  return unsupported("offscreen pixel layout " + text + "]");
}

ClipResult<std::optional<size_t>> inflate_tile_into(const TileBlock& tile, uint32_t max_bytes, std::vector<uint8_t>& out) {
  if (!tile.data) return std::optional<size_t>{};
  const size_t size = tile.uncompressed_size;
  // Tested before the buffer grows, so a declared size cannot ask for more memory than the limit
  // plus the overrun room.
  if (size > max_bytes) {
    return malformed("tile " + std::to_string(tile.index) + " declares " + std::to_string(size) +
                     " bytes, more than a tile can hold");
  }
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  // One inflater per thread, kept: tiles are inflated by the thousand.
  thread_local std::unique_ptr<libdeflate_decompressor, Free> inflater(libdeflate_alloc_decompressor());
  if (!inflater) return ClipError{ClipErrorKind::Io, "cannot start the inflater"};
  // Grown only: the bytes past what this tile fills are never read.
  if (out.size() < size + kOverrunShown) out.resize(size + kOverrunShown);
  size_t produced = 0;
  const libdeflate_result rc =
      libdeflate_zlib_decompress(inflater.get(), tile.data->data(), tile.data->size(), out.data(), size + kOverrunShown, &produced);
  // Reached only when the stream runs past the extra room too. A smaller overrun inflates normally
  // and is caught by the comparison below with its exact length: 327700 against a declared 327680,
  // for instance.
  if (rc == LIBDEFLATE_INSUFFICIENT_SPACE) {
    return malformed("tile inflated to more than " + std::to_string(size + kOverrunShown) + " bytes, expected " +
                     std::to_string(size));
  }
  if (rc != LIBDEFLATE_SUCCESS) return ClipError{ClipErrorKind::Io, "corrupt or truncated compressed stream"};
  if (produced != size) {
    return malformed("tile inflated to " + std::to_string(produced) + " bytes, expected " + std::to_string(size));
  }
  return std::optional<size_t>(produced);
}

ClipResult<std::optional<std::string>> inflate_tile(const TileBlock& tile, uint32_t max_bytes) {
  std::vector<uint8_t> buffer;
  auto length = inflate_tile_into(tile, max_bytes, buffer);
  if (!length) return length.error();
  if (!*length) return std::optional<std::string>{};
  // The buffer is longer than the tile because of the overrun room, so it is cut to the inflated
  // length.
  return std::optional<std::string>(std::string(buffer.begin(), buffer.begin() + ptrdiff_t(**length)));
}

ClipResult<OffscreenSurface> decode_offscreen(const OffscreenAttribute& a, const std::optional<std::vector<TileBlock>>& tiles,
                                              const ClipLimits& limits) {
  auto layout = pixel_layout_of(a);
  if (!layout) return layout.error();
  const uint64_t grid = uint64_t(a.tile_columns) * a.tile_rows;
  // Also protects the divisions by `tile_columns` below: with zero columns the grid is 0, so a
  // list that passes is empty and the loop never runs.
  if (tiles && tiles->size() != grid) {
    return malformed("offscreen has " + std::to_string(tiles->size()) + " tiles, attribute says " + std::to_string(grid));
  }
  CLIP_TRY_STATUS(check_size(a, limits));
  try {
    OffscreenSurface out = blank_surface(a, *layout);
    if (!tiles) return out;
    std::vector<uint8_t> buffer;
    for (size_t i = 0; i < tiles->size(); ++i) {
      auto length = inflate_tile_into((*tiles)[i], limits.max_tile_bytes, buffer);
      if (!length) return length.error();
      if (!*length) continue;
      // Comes before the test for tiles outside the surface, so a damaged tile is an error even
      // where it would not show.
      CLIP_TRY_STATUS(check_tile_length(**length, *layout, a));
      // Tiles run row by row: with 3 columns, tile 4 is column 1, row 1, at (256, 256).
      const uint64_t x0 = uint64_t(i % a.tile_columns) * kTileSide, y0 = uint64_t(i / a.tile_columns) * kTileSide;
      if (x0 >= a.width || y0 >= a.height) continue;
      const TilePlace place{size_t(x0), size_t(y0), size_t(std::min<uint64_t>(kTileSide, a.width - x0)),
                            size_t(std::min<uint64_t>(kTileSide, a.height - y0))};
      put_tile(buffer.data(), *layout, place, out);
    }
    return out;
  } catch (const std::bad_alloc&) {
    return unsupported("not enough memory for an offscreen of " + std::to_string(a.width) + "x" + std::to_string(a.height));
  }
}

ClipResult<TiledSurface> open_tiled_surface(const ClipFile& file, int64_t offscreen_id) {
  auto attribute = read_offscreen_attribute(file, offscreen_id);
  if (!attribute) return attribute.error();
  // Without a block id, or when no chunk has that id, `tiles` stays empty and the surface is all
  // fill colour.
  const ExternalChunk* chunk = attribute->block_data_id ? file.find_chunk(*attribute->block_data_id) : nullptr;
  std::optional<std::vector<TileBlock>> tiles;
  if (chunk) {
    // The tiles hold views into `chunk->data`, so the returned surface must not be used after that
    // data is gone.
    auto parsed = parse_tile_blocks(chunk->data);
    if (!parsed) return parsed.error();
    tiles = std::move(*parsed);
  }
  // Refers into `attribute`, which is moved from in the return, so `a` must not be read after
  // that.
  const OffscreenAttribute& a = *attribute;
  auto layout = pixel_layout_of(a);
  if (!layout) return layout.error();
  const uint64_t grid = uint64_t(a.tile_columns) * a.tile_rows;
  if (tiles && tiles->size() != grid) {
    return malformed("offscreen has " + std::to_string(tiles->size()) + " tiles, attribute says " + std::to_string(grid));
  }
  CLIP_TRY_STATUS(check_size(a, file.limits));
  return TiledSurface{std::move(*attribute), *layout, std::move(tiles)};
}

// The cells point at elements of `s.tiles`, so the surface must stay alive and its tile list
// unchanged while they are in use.
std::vector<SurfaceCell> surface_cells(const TiledSurface& s) {
  const OffscreenAttribute& a = s.attribute;
  std::vector<SurfaceCell> cells;
  auto cell = [&a](const TileBlock* tile, uint64_t x0, uint64_t y0) {
    if (x0 >= a.width || y0 >= a.height) return SurfaceCell{tile, 0, 0, 0, 0};
    return SurfaceCell{tile, uint32_t(x0), uint32_t(y0), uint32_t(std::min<uint64_t>(kTileSide, a.width - x0)),
                       uint32_t(std::min<uint64_t>(kTileSide, a.height - y0))};
  };
  // With no tile data both are 0, which makes the loop below count every part as uncovered.
  const uint64_t columns = s.tiles ? a.tile_columns : 0, rows = s.tiles ? a.tile_rows : 0;
  if (s.tiles) {
    for (size_t i = 0; i < s.tiles->size(); ++i) {
      cells.push_back(cell(&(*s.tiles)[i], uint64_t(i % columns) * kTileSide, uint64_t(i / columns) * kTileSide));
    }
  }
  // Rounded up, so a width of 600 gives 3 cells, the last one 88 pixels wide.
  const uint64_t across = (uint64_t(a.width) + kTileSide - 1) / kTileSide, down = (uint64_t(a.height) + kTileSide - 1) / kTileSide;
  for (uint64_t y = 0; y < down; ++y) {
    for (uint64_t x = 0; x < across; ++x) {
      // A 600 × 300 surface with a grid of 2 × 1 tiles gets four fill cells: one at the end of the
      // first row and three in the second.
      if (x >= columns || y >= rows) cells.push_back(cell(nullptr, x * kTileSide, y * kTileSide));
    }
  }
  return cells;
}

ClipResult<OffscreenSurface> read_offscreen(const ClipFile& file, int64_t offscreen_id) {
  auto surface = open_tiled_surface(file, offscreen_id);
  if (!surface) return surface.error();
  // Repeats the layout, grid and size checks, because `decode_offscreen` can also be called
  // directly.
  return decode_offscreen(surface->attribute, surface->tiles, file.limits);
}

}  // namespace clip
