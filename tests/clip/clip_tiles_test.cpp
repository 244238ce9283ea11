// Tile records, their tables, and offscreens in every pixel layout.
#include "clip/tile_bytes.h"

namespace clip::test {
namespace {

std::string error_of(const std::string& data) { return error_text(parse_tile_blocks(data)); }

TEST(ClipTiles, RecordsAndTables) {
  const std::string plane(65536, '\0');
  // Bytes after the two tables must not disturb the parse.
  const std::string data = tiles({tile_record(0, plane), tile_record(1, std::nullopt)}) + "trailing";
  auto parsed = parse_tile_blocks(data);
  ASSERT_TRUE(parsed.ok()) << error_text(parsed);
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_TRUE((*parsed)[0].data.has_value());
  EXPECT_FALSE((*parsed)[1].data.has_value());
  // 4 bytes of record size, 42 of begin tag (4 + 19 × 2), 16 for four words, 4 for the has-data
  // word and 38 of end tag (4 + 17 × 2) make 104. The edits by offset below rest on this layout.
  EXPECT_EQ(tile_record(1, std::nullopt).size(), 104u);

  std::string inconsistent = tile_record(0, plane);
  // Bytes 66 to 69 hold the stream length plus 4, big-endian, and 70 to 73 the length itself,
  // little-endian. Flipping the lowest bit of byte 69 breaks the relation between them.
  inconsistent[69] ^= 1;  // A no longer equals B + 4
  std::string resized = tile_record(0, std::nullopt);
  // Byte 3 is the low byte of the record size, which now claims 105 for a record of 104.
  resized[3] = 105;
  // A null error marks the case whose message is only searched for a fragment instead of being
  // compared whole.
  const std::pair<std::string, const char*> cases[] = {
      {tiles({tile_record(1, std::nullopt)}), "malformed clip data: tile 1 out of order (expected 0)"},
      {tiles({inconsistent}), nullptr},
      {tiles({resized}), "malformed clip data: tile 0: record size mismatch"},
      {table_bytes("BlockStatus", 2, 12, 8), "malformed clip data: unexpected BlockStatus table layout (12, 8)"},
      {tile_record(0, std::nullopt) + tile_record(1, std::nullopt) + tile_record(2, std::nullopt) + table_bytes("BlockStatus", 2) +
           table_bytes("BlockCheckSum", 3),
       "malformed clip data: status / checksum tables do not match the tile count"},
  };
  for (const auto& [data, error] : cases) {
    if (error) {
      EXPECT_EQ(error_of(data), error);
    } else {
      EXPECT_NE(error_of(data).find("inconsistent lengths"), std::string::npos) << error_of(data);
    }
  }
}

// Runs the whole path from bytes to surface: attribute and tiles are built, parsed and decoded
// under default limits, with each step expected to succeed.
OffscreenSurface decode(const Grid& grid, const std::optional<InitColor>& init, const std::vector<std::string>& records) {
  auto a = parse_offscreen_attribute(attribute_blob(grid, init));
  EXPECT_TRUE(a.ok());
  const std::string data = tiles(records);  // the blocks point into it
  auto blocks = parse_tile_blocks(data);
  EXPECT_TRUE(blocks.ok()) << error_text(blocks);
  auto s = decode_offscreen(*a, *blocks, {});
  EXPECT_TRUE(s.ok()) << error_text(s);
  return s.ok() ? std::move(*s) : OffscreenSurface{};
}

// Returns the first error from parsing the tiles or from decoding them, so one table of cases can
// cover both stages.
std::string decode_error(const Grid& grid, const std::vector<std::string>& records) {
  auto a = parse_offscreen_attribute(attribute_blob(grid, std::nullopt));
  const std::string data = tiles(records);  // the blocks point into it
  auto blocks = parse_tile_blocks(data);
  if (!blocks.ok()) return blocks.error().display();
  return error_text(decode_offscreen(*a, *blocks, {}));
}

// Pixels lie row by row, four bytes each in the order R, G, B, A.
std::vector<uint8_t> pixel(const OffscreenSurface& s, uint32_t x, uint32_t y) {
  const uint8_t* p = &s.rgba.pixels[(size_t(y) * s.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(ClipTiles, LayoutsDecodeAndPlaceTheirTiles) {
  // Color32, 300 x 200 in 2 columns: tile 1 covers columns 256 to 299.
  std::string color(65536 * 5, '\0');
  // A Color32 tile is a plane of 256 × 256 alpha bytes followed by four colour bytes per pixel,
  // hence 65536 × 5. Offset 0 is the first pixel's alpha and offset 65536 its colour.
  color[0] = char(200);                                   // alpha of (0, 0)
  color.replace(65536, 4, std::string{'\x03', '\x02', '\x01', '\x09'});  // B, G, R, unused
  std::string second = color;
  // Column 43 of tile 1 is column 256 + 43 = 299 of the surface, its last. No colour was written
  // there, so only the alpha shows.
  second[43] = char(77);                                  // alpha of (43, 0) in the second tile
  const OffscreenSurface c = decode({300, 200, 2, 1, kColor32}, std::nullopt, {tile_record(0, color), tile_record(1, second)});
  EXPECT_EQ(pixel(c, 0, 0), (std::vector<uint8_t>{1, 2, 3, 200}));
  EXPECT_EQ(pixel(c, 299, 0), (std::vector<uint8_t>{0, 0, 0, 77}));

  // Gray8.
  std::string gray(65536 * 2, '\0');
  // Alpha comes first and grey second, each 65536 bytes; the single grey value fills all three
  // colour channels.
  gray[1] = char(255), gray[65536 + 1] = char(90);
  EXPECT_EQ(pixel(decode({2, 2, 1, 1, kGray8}, std::nullopt, {tile_record(0, gray)}), 1, 0), (std::vector<uint8_t>{90, 90, 90, 255}));

  // Mono1: 128 starts the value plane, 255 the alpha plane.
  std::string mono(16384, '\0');
  // One bit per pixel makes each plane 65536 / 8 = 8192 bytes, with the highest bit leftmost.
  // Alpha 255 makes pixels 0 to 7 opaque, and value 128 sets only pixel 0 to white. The width of 9
  // reaches into the next byte, whose zero alpha leaves pixel 8 transparent.
  mono[0] = char(255), mono[8192] = char(128);
  const OffscreenSurface m = decode({9, 1, 1, 1, kMono1}, std::nullopt, {tile_record(0, mono)});
  EXPECT_EQ(pixel(m, 0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
  for (uint32_t x = 1; x < 8; ++x) EXPECT_EQ(pixel(m, x, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(m, 8, 0), (std::vector<uint8_t>{0, 0, 0, 0}));

  // Mask8 with a fill level where no tile has data.
  std::string mask(65536, char(5));
  // Tile 1 has a record but no data, so column 299 takes the fill level, the top byte of the alpha
  // word: 33. A mask yields one byte per pixel, hence `bytes` and not `rgba`.
  const OffscreenSurface k = decode({300, 2, 2, 1, kMask8}, InitColor{{}, 33u << 24}, {tile_record(0, mask), tile_record(1, std::nullopt)});
  EXPECT_EQ(k.kind, OffscreenSurface::Kind::SingleChannel);
  EXPECT_EQ(k.bytes[0], 5);
  EXPECT_EQ(k.bytes[299], 33);
}

TEST(ClipTiles, FillColours) {
  const Grid grid{1, 1, 0, 0, kColor32};
  auto fill = [&grid](const std::optional<InitColor>& init) {
    auto a = parse_offscreen_attribute(attribute_blob(grid, init));
    auto s = decode_offscreen(*a, std::nullopt, {});
    return pixel(*s, 0, 0);
  };
  // Colour words run blue, green, red, with the level in the top byte. A single word therefore
  // sets blue alone and leaves the others 0, and without an InitColor the fill is transparent.
  EXPECT_EQ(fill(InitColor{{16u << 24, 32u << 24, 48u << 24}, 255u << 24}), (std::vector<uint8_t>{48, 32, 16, 255}));
  EXPECT_EQ(fill(InitColor{{16u << 24}, 255u << 24}), (std::vector<uint8_t>{0, 0, 16, 255}));
  EXPECT_EQ(fill(std::nullopt), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(ClipTiles, DecodeErrors) {
  const std::string mask(65536, '\0');
  // Offset 74 is where the zlib stream begins in a record with data, so this overwrites its two
  // header bytes and leaves all the lengths consistent.
  const std::string bad_stream = tile_record(2, mask).replace(74, 2, "jk");
  struct Case {
    Grid grid;
    std::vector<std::string> records;
    const char* error;
  };
  // 327680 is 256 rows of 256 alpha and 1024 colour bytes. The two cases with 1000 bytes differ
  // only in the row sizes their layout states, and that decides which message they get. A stream
  // that yields more than it declares, 65536 against 65535, is refused as well.
  const Case cases[] = {
      {{1, 1, 1, 1, {33, 4, 256, 1024, 1}}, {}, "unsupported: offscreen pixel layout [33, 0, 4, 0, 0, 0, 256, 0, 1024, 0, 0, 0, 0, 0, 1, 0]"},
      {{1, 1, 2, 2, kMask8}, {tile_record(0, mask), tile_record(1, mask), tile_record(2, mask)},
       "malformed clip data: offscreen has 3 tiles, attribute says 4"},
      {{1, 1, 1, 1, kMask8}, {tile_record(0, mask.substr(1))}, "malformed clip data: mask tile is too short"},
      {{1, 1, 1, 1, kMask8}, {tile_record(0, mask, 65535)}, "malformed clip data: tile inflated to 65536 bytes, expected 65535"},
      {{1, 1, 1, 1, kColor32}, {tile_record(0, std::string(1000, '\0'))}, "malformed clip data: tile holds 1000 bytes, expected 327680"},
      {{1, 1, 1, 1, {33, 4, 1, 1, 0}}, {tile_record(0, std::string(1000, '\0'))},
       "malformed clip data: tile holds 1000 bytes, the Color32 planes need 327680"},
      {{1, 1, 1, 1, kMask8}, {tile_record(0, mask, 0xFFFFFFFFu)}, "malformed clip data: tile 0 declares 4294967295 bytes, more than a tile can hold"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_error(c.grid, c.records), c.error);
  // Tile 2 of three columns lies outside a width of 300, yet its stream is inflated.
  auto outside = decode_error({300, 1, 3, 1, kMask8}, {tile_record(0, mask), tile_record(1, mask), bad_stream});
  EXPECT_EQ(outside.rfind("I/O error: ", 0), 0u) << outside;
  // The same grid with an intact third stream decodes, so the surplus column is not an error in
  // itself.
  EXPECT_EQ(decode_error({300, 1, 3, 1, kMask8}, {tile_record(0, mask), tile_record(1, mask), tile_record(2, mask)}), "(no error)");
}

// Row 1 has NULL for its tile data and row 2 names a chunk that was never supplied. Both must read
// as the fill, grey 70 with alpha 128, although the attribute states a grid of one tile.
TEST(ClipTiles, OffscreensWithoutTileDataAreTheirFill) {
  const std::string blob = attribute_blob({3, 2, 1, 1, kGray8}, InitColor{{70u << 24}, 128u << 24});
  ClipFile file = open_ok(container(database({"CREATE TABLE Offscreen (MainId, Attribute, BlockData)",
                                              "INSERT INTO Offscreen VALUES (1, x'" + hex(blob) + "', NULL), (2, x'" + hex(blob) + "', 'nowhere')"})));
  for (int64_t id : {1, 2}) {
    auto s = read_offscreen(file, id);
    ASSERT_TRUE(s.ok()) << error_text(s);
    EXPECT_EQ(pixel(*s, 2, 1), (std::vector<uint8_t>{70, 70, 70, 128}));
  }
}

}  // namespace
}  // namespace clip::test
