// Layer rows, mipmap chains and offscreen attributes.
#include "clip/clip_fixture.h"
#include "clip/tile_bytes.h"

namespace clip::test {
namespace {

const std::string kLayerTable =
    "CREATE TABLE Layer (MainId, LayerType, LayerFolder, TextLayerType, FilterLayerInfo, GradationFillInfo, "
    "VectorNormalType, TextLayerString, LayerOpacity, LayerComposite, LayerVisibility, LayerLayerMaskMipmap, "
    "DrawColorMainRed, DrawColorMainGreen, DrawColorMainBlue)";

// Stores one layer with id 9 and reads it back through read_layer and decode_layer. Columns not
// named in the call are NULL, so a case states only what matters to it. After a failed read the
// empty row also fails to decode, and the default layer is returned.
ClipLayer decoded(const std::string& columns, const std::string& values) {
  ClipFile file = open_ok(container(database({kLayerTable, "INSERT INTO Layer (MainId, " + columns + ") VALUES (9, " + values + ")"})));
  auto row = read_layer(file, 9);
  EXPECT_TRUE(row.ok()) << error_text(row);
  auto layer = decode_layer(row.ok() ? *row : RowMap{});
  EXPECT_TRUE(layer.ok()) << error_text(layer);
  return layer.ok() ? *layer : ClipLayer{};
}

TEST(ClipLayers, KindsAreDecidedInOrder) {
  struct Case {
    const char* columns;
    const char* values;
    LayerKind kind;
  };
  // The first two cases show which test wins: type 256 is Root even with the folder flag set, and
  // type 1584 is Paper even with a text type. LayerFolder counts by value, so 0 is no folder. The
  // filter, gradient and vector columns count by presence, so a stored 0 is enough, and they win
  // over type 1.
  const Case cases[] = {
      {"LayerType, LayerFolder", "256, 1", LayerKind::Root},
      {"LayerType, TextLayerType", "1584, 1", LayerKind::Paper},
      {"LayerType, LayerFolder", "1, 0", LayerKind::Raster},
      {"LayerType, LayerFolder", "0, 1", LayerKind::Folder},
      {"LayerType, TextLayerType", "1, NULL", LayerKind::Raster},
      {"LayerType, TextLayerType", "0, 'x'", LayerKind::Text},
      {"LayerType", "4097", LayerKind::Filter},
      {"LayerType, FilterLayerInfo", "1, x'00'", LayerKind::Filter},
      {"LayerType, GradationFillInfo", "1, 0", LayerKind::Gradient},
      {"LayerType, VectorNormalType", "1, 0", LayerKind::Vector},
      {"LayerOpacity", "1", LayerKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.columns, c.values).kind, c.kind) << c.columns << " = " << c.values;
}

TEST(ClipLayers, FieldsAndTheirDefaults) {
  // Opacity is clamped to 0 through 256, and a NULL opacity reads as 0, not as opaque.
  EXPECT_EQ(decoded("LayerOpacity", "300").opacity, 256u);
  EXPECT_EQ(decoded("LayerOpacity", "-5").opacity, 0u);
  EXPECT_EQ(decoded("LayerType", "1").opacity, 0u);
  // Codes without a blend mode of their own, such as 27 and -1, become OtherCode, while NULL means
  // Normal.
  const std::pair<const char*, BlendMode> composites[] = {
      {"30", BlendMode::PassThrough}, {"36", BlendMode::Divide}, {"27", BlendMode::OtherCode},
      {"-1", BlendMode::OtherCode},   {"26", BlendMode::Luminosity}, {"NULL", BlendMode::Normal}};
  for (auto [code, mode] : composites) EXPECT_EQ(decoded("LayerComposite", code).blend_mode, mode) << code;
  // The raw code is kept beside the mode, so a caller can still tell which one it was.
  EXPECT_EQ(decoded("LayerComposite", "27").composite_code, 27);
  // Visibility is a set of bits: 2 leaves the lowest bit clear, so the layer is hidden, and sets
  // the next one, which enables the mask. In the 3, 0 case that bit is set too, but mipmap 0 means
  // there is no mask to enable.
  const ClipLayer masked = decoded("LayerVisibility, LayerLayerMaskMipmap", "2, 5");
  EXPECT_FALSE(masked.visible);
  EXPECT_TRUE(masked.mask_enabled);
  EXPECT_FALSE(decoded("LayerVisibility, LayerLayerMaskMipmap", "3, 0").mask_enabled);
  // A colour component is the top byte of a 32-bit value: 4278190080 is 0xFF000000 and gives 255.
  // The missing green and blue read as 255 as well.
  EXPECT_EQ(decoded("LayerType, DrawColorMainRed", "1584, 4278190080").color, (Rgb{255, 255, 255}));
  // 2164260863 is 0x80FFFFFF and gives 128, so the lower bits are dropped, not rounded up.
  EXPECT_EQ(decoded("LayerType, DrawColorMainRed, DrawColorMainGreen, DrawColorMainBlue", "1584, 4278190080, 16777216, 2164260863").color,
            (Rgb{255, 1, 128}));
  // The same column on a raster layer gives no colour.
  EXPECT_EQ(decoded("LayerType, DrawColorMainRed", "1, 4278190080").color, std::nullopt);
  EXPECT_EQ(decoded("TextLayerType, TextLayerString", "1, 'hello'").text, "hello");
  ClipFile file = open_ok(container(database({kLayerTable})));
  EXPECT_EQ(error_text(read_layer(file, 4)), "not found: layer 4");
  EXPECT_EQ(error_text(decode_layer(RowMap{})), "malformed clip data: Layer.MainId is missing");
}

TEST(ClipLayers, MipmapChains) {
  // Entry 200 names itself as the next one, 300 leads to an entry that does not exist, and 400
  // ends with NULL.
  std::vector<std::string> sql = {"CREATE TABLE Mipmap (MainId, BaseMipmapInfo)", "CREATE TABLE MipmapInfo (MainId, Offscreen, NextIndex)",
                                  "INSERT INTO Mipmap VALUES (1, 0), (2, NULL), (3, 100), (4, 200), (5, 300), (6, 400)",
                                  "INSERT INTO MipmapInfo VALUES (200, 7, 200), (300, 8, 999), (400, 9, NULL)"};
  // Entries 100 to 169 form a chain of 70 with offscreens 0 to 69, six more than the reader
  // follows. The last has next index 0, which ends a chain.
  for (int i = 0; i < 70; ++i) {
    sql.push_back("INSERT INTO MipmapInfo VALUES (" + std::to_string(100 + i) + ", " + std::to_string(i) + ", " +
                  std::to_string(i < 69 ? 101 + i : 0) + ")");
  }
  ClipFile file = open_ok(container(database(sql)));
  // A base index of 0 and an unknown mipmap both give an empty chain, but a NULL base is an error.
  EXPECT_TRUE(resolve_mipmap(file, 1)->empty());
  EXPECT_TRUE(resolve_mipmap(file, 77)->empty());
  EXPECT_EQ(resolve_mipmap(file, 2).error().kind, ClipErrorKind::Sqlite);
  auto long_chain = resolve_mipmap(file, 3);
  // The walk stops after 64 entries without an error, so the last offscreen is 63. The same limit
  // ends the entry that points to itself.
  ASSERT_EQ(long_chain->size(), 64u);
  EXPECT_EQ(long_chain->back(), 63);
  EXPECT_EQ(resolve_mipmap(file, 4)->size(), 64u);
  EXPECT_EQ(error_text(resolve_mipmap(file, 5)), "malformed clip data: MipmapInfo 999 is missing");
  EXPECT_EQ(*resolve_mipmap(file, 6), std::vector<int64_t>{9});
}

TEST(ClipLayers, OffscreenAttributes) {
  const std::string good = attribute_blob({300, 200, 2, 1, kColor32}, InitColor{{16u << 24, 32u << 24, 48u << 24}, 255u << 24});
  auto a = parse_offscreen_attribute(good);
  ASSERT_TRUE(a.ok()) << error_text(a);
  EXPECT_EQ(a->width, 300u);
  EXPECT_EQ(a->tile_columns, 2u);
  EXPECT_EQ(a->parameters[0], 33u);
  EXPECT_TRUE(a->init_color_present);
  EXPECT_EQ(a->init_color_words.size(), 3u);
  EXPECT_EQ(a->block_sizes, std::vector<uint32_t>{256});
  EXPECT_TRUE(parse_offscreen_attribute(good + "extra").ok());
  std::string header20 = good;
  // The blob opens with a big-endian 32-bit header size, so index 3 is its lowest byte.
  header20[3] = 20;
  // The tag differs from the expected one only by a final letter, so a reader that compared just
  // the prefix would accept it.
  std::string renamed = attribute_blob({1, 1, 1, 1, kColor32}, std::nullopt, "Parameters");
  // Ten bytes hold two whole 4-byte fields and half of a third, hence 2 bytes left at offset 8.
  const std::pair<std::string, const char*> bad[] = {
      {good.substr(0, 10), "malformed clip data: unexpected end of data: wanted 4 bytes at offset 8, 2 left"},
      {header20, "malformed clip data: unexpected offscreen attribute header size 20"},
      {renamed, "malformed clip data: expected tag Parameter at offset 0, found Parameters"},
  };
  for (const auto& [blob, error] : bad) EXPECT_EQ(error_text(parse_offscreen_attribute(blob)), error);
  ClipFile file = open_ok(container(database({"CREATE TABLE Offscreen (MainId, Attribute, BlockData)",
                                              "INSERT INTO Offscreen VALUES (1, x'" + hex(good) + "', 12), (2, 'text', 'a')"})));
  auto stored = read_offscreen_attribute(file, 1);
  ASSERT_TRUE(stored.ok()) << error_text(stored);
  // BlockData holds the integer 12, which is not taken as an id and reads as absent. In row 2 the
  // attribute itself is text, and that is an error.
  EXPECT_EQ(stored->block_data_id, std::nullopt);
  EXPECT_EQ(read_offscreen_attribute(file, 2).error().kind, ClipErrorKind::Sqlite);
  EXPECT_EQ(error_text(read_offscreen_attribute(file, 3)), "not found: offscreen 3");
}

}  // namespace
}  // namespace clip::test
