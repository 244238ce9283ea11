/*
 * Turns database rows and binary attributes into layer records and descriptions of their pixel
 * storage. A row from read_layer goes through decode_layer, whose mipmap ids can be passed to
 * resolve_mipmap; that yields offscreen ids, and read_offscreen_attribute reads the geometry,
 * initial colour and block data id of one of them. The functions keep nothing between calls, and a
 * failed step returns its error at once.
 */
#include "clip/clip_layers.h"

#include <algorithm>

#include "clip/byte_cursor.h"
#include "clip/sql_statement.h"

namespace clip {

namespace {

// Bounds the walk when NextIndex links form a loop. A longer chain is cut at 64 entries without an
// error.
constexpr size_t kMaxMipmapLevels = 64;

// The first match wins, so the order matters: a row with the type 4097 has both the 4096 and the 1
// bit and is a Filter, not a Raster, and a text layer with the 1 bit stays Text. A missing type
// counts as 0 in the bit tests.
LayerKind kind_of(const RowMap& row) {
  const auto type = row_i64(row, "LayerType");
  const int64_t t = type.value_or(0);
  if (type && *type == 256) return LayerKind::Root;
  if (type && *type == 1584) return LayerKind::Paper;
  if (row_i64(row, "LayerFolder").value_or(0) != 0) return LayerKind::Folder;
  if (row_non_null(row, "TextLayerType")) return LayerKind::Text;
  if (t & 4096) return LayerKind::Filter;
  if (row_non_null(row, "FilterLayerInfo")) return LayerKind::Filter;
  if (row_non_null(row, "GradationFillInfo")) return LayerKind::Gradient;
  if (row_non_null(row, "VectorNormalType")) return LayerKind::Vector;
  if (t & 1) return LayerKind::Raster;
  return LayerKind::Other;
}

// Channels are 32 bits wide and the top 8 are kept: 4294967295 gives 255 and 2147483648 gives 128.
// If one channel is missing, the paper is white.
Rgb paper_color(const RowMap& row) {
  const auto r = row_i64(row, "DrawColorMainRed");
  const auto g = row_i64(row, "DrawColorMainGreen");
  const auto b = row_i64(row, "DrawColorMainBlue");
  if (!r || !g || !b) return {255, 255, 255};
  return {uint8_t(*r >> 24 & 255), uint8_t(*g >> 24 & 255), uint8_t(*b >> 24 & 255)};
}

// The Parameter, InitColor and BlockSize sections, each over its own bytes.
ClipStatus read_parameters(std::string_view section, OffscreenAttribute& a) {
  ByteCursor c(section);
  CLIP_TRY_STATUS(c.expect_tag("Parameter"));
  // Four words of geometry, then 16 that are kept as they come; `parameters` must have room for
  // those 16.
  auto v = c.read_u32_array(20);
  if (!v) return v.error();
  a.width = (*v)[0], a.height = (*v)[1], a.tile_columns = (*v)[2], a.tile_rows = (*v)[3];
  std::copy(v->begin() + 4, v->end(), a.parameters.begin());
  return done();
}

ClipStatus read_init_color(std::string_view section, OffscreenAttribute& a) {
  ByteCursor c(section);
  CLIP_TRY_STATUS(c.expect_tag("InitColor"));
  // The second word is a flag, the third the alpha word and the fourth the number of colour words
  // that follow. The first and fifth are not used.
  auto v = c.read_u32_array(5);
  if (!v) return v.error();
  a.init_color_present = (*v)[1] != 0;
  a.init_alpha_word = (*v)[2];
  auto words = c.read_u32_array((*v)[3]);
  if (!words) return words.error();
  a.init_color_words = std::move(*words);
  return done();
}

ClipStatus read_block_sizes(std::string_view section, OffscreenAttribute& a) {
  ByteCursor c(section);
  CLIP_TRY_STATUS(c.expect_tag("BlockSize"));
  // The middle word counts the sizes that follow: with 3 there, another 12 bytes are read.
  auto v = c.read_u32_array(3);
  if (!v) return v.error();
  auto sizes = c.read_u32_array((*v)[1]);
  if (!sizes) return sizes.error();
  a.block_sizes = std::move(*sizes);
  return done();
}

}  // namespace

// Codes 0 to 26 are cast directly, so the first 27 enumerators must keep their values. An unlisted
// code becomes OtherCode, and decode_layer keeps the number itself in composite_code.
BlendMode blend_mode_of(int64_t code) {
  if (code >= 0 && code <= 26) return BlendMode(code);
  if (code == 30) return BlendMode::PassThrough;
  if (code == 36) return BlendMode::Divide;
  return BlendMode::OtherCode;
}

ClipResult<RowMap> read_layer(const ClipFile& file, int64_t main_id) {
  auto rows = query_rows_with(file, "SELECT * FROM Layer WHERE MainId=?1", main_id);
  if (!rows) return rows.error();
  if (rows->empty()) return not_found("layer " + std::to_string(main_id));
  return std::move(rows->front());
}

// Only MainId is required. Other numbers default to 0 and strings to empty, so a row without
// LayerVisibility or LayerOpacity decodes as hidden or fully transparent and not as an error.
ClipResult<ClipLayer> decode_layer(const RowMap& row) {
  const auto id = row_i64(row, "MainId");
  if (!id) return malformed("Layer.MainId is missing");
  auto i64 = [&row](const char* column) { return row_i64(row, column).value_or(0); };
  ClipLayer l;
  l.main_id = *id;
  l.kind = kind_of(row);
  l.canvas_id = i64("CanvasId");
  l.name = row_string(row, "LayerName").value_or("");
  l.uuid = row_string(row, "LayerUuid").value_or("");
  l.layer_type = i64("LayerType");
  l.composite_code = i64("LayerComposite");
  l.blend_mode = blend_mode_of(l.composite_code);
  // Clamped while still 64 bits wide, because narrowing first could turn a negative value into a
  // large one: -5 gives 0 and 300 gives 256.
  l.opacity = uint32_t(std::clamp<int64_t>(i64("LayerOpacity"), 0, 256));
  const int64_t visibility = i64("LayerVisibility");
  l.visible = visibility & 1;
  l.mask_mipmap = i64("LayerLayerMaskMipmap");
  // Needs mask_mipmap, read just above. Visibility 3 is a visible layer with its mask on, 1 a
  // visible layer with the mask off; without a mipmap the mask stays off either way.
  l.mask_enabled = (visibility & 2) && l.mask_mipmap != 0;
  l.clip = i64("LayerClip") != 0;
  l.next_index = i64("LayerNextIndex");
  l.first_child_index = i64("LayerFirstChildIndex");
  l.offset_x = i64("LayerOffsetX"), l.offset_y = i64("LayerOffsetY");
  l.render_offscr_offset_x = i64("LayerRenderOffscrOffsetX"), l.render_offscr_offset_y = i64("LayerRenderOffscrOffsetY");
  l.mask_offset_x = i64("LayerMaskOffsetX"), l.mask_offset_y = i64("LayerMaskOffsetY");
  l.mask_offscr_offset_x = i64("LayerMaskOffscrOffsetX"), l.mask_offscr_offset_y = i64("LayerMaskOffscrOffsetY");
  l.render_mipmap = i64("LayerRenderMipmap");
  l.render_thumbnail = i64("LayerRenderThumbnail"), l.mask_thumbnail = i64("LayerLayerMaskThumbnail");
  if (l.kind == LayerKind::Paper) l.color = paper_color(row);
  if (l.kind == LayerKind::Text) l.text = row_string(row, "TextLayerString");
  return l;
}

// Follows a linked list and returns its offscreen ids in order. If the base is 7, entry 7 holds
// offscreen 20 and next 8, and entry 8 holds offscreen 21 and next NULL, the result is {20, 21}.
// An unknown mipmap id gives an empty chain, whereas a link to a missing entry is an error.
ClipResult<std::vector<int64_t>> resolve_mipmap(const ClipFile& file, int64_t mipmap_id) {
  int64_t current = 0;
  {
    auto stmt = Statement::prepare(file, "SELECT BaseMipmapInfo FROM Mipmap WHERE MainId=?1");
    if (!stmt) return stmt.error();
    CLIP_TRY_STATUS(stmt->bind(1, mipmap_id));
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) return std::vector<int64_t>{};
    auto base = stmt->integer(0);
    if (!base) return base.error();
    current = *base;
  }
  std::vector<int64_t> chain;
  while (current != 0 && chain.size() < kMaxMipmapLevels) {
    auto stmt = Statement::prepare(file, "SELECT Offscreen, NextIndex FROM MipmapInfo WHERE MainId=?1");
    if (!stmt) return stmt.error();
    CLIP_TRY_STATUS(stmt->bind(1, current));
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) return malformed("MipmapInfo " + std::to_string(current) + " is missing");
    auto offscreen = stmt->integer(0);
    if (!offscreen) return offscreen.error();
    int64_t next = 0;
    // NULL ends the chain just as 0 does.
    if (stmt->column_type(1) != SQLITE_NULL) {
      auto value = stmt->integer(1);
      if (!value) return value.error();
      next = *value;
    }
    chain.push_back(*offscreen);
    current = next;
  }
  return chain;
}

// Four header words, the header's own size of 16 and three section lengths, then the sections in
// that order. Each is parsed within its own slice, so unread bytes at its end do not shift the
// next one. A Parameter section needs 4 + 18 bytes of tag and 80 of values; at exactly 102,
// InitColor starts at 16 + 102 = 118.
ClipResult<OffscreenAttribute> parse_offscreen_attribute(std::string_view blob) {
  ByteCursor c(blob);
  auto header = c.read_u32_array(4);
  if (!header) return header.error();
  if ((*header)[0] != 16) return malformed("unexpected offscreen attribute header size " + std::to_string((*header)[0]));
  OffscreenAttribute a;
  auto parameters = c.take((*header)[1]);
  if (!parameters) return parameters.error();
  CLIP_TRY_STATUS(read_parameters(*parameters, a));
  auto init_color = c.take((*header)[2]);
  if (!init_color) return init_color.error();
  CLIP_TRY_STATUS(read_init_color(*init_color, a));
  auto block_size = c.take((*header)[3]);
  if (!block_size) return block_size.error();
  CLIP_TRY_STATUS(read_block_sizes(*block_size, a));
  return a;
}

ClipResult<OffscreenAttribute> read_offscreen_attribute(const ClipFile& file, int64_t offscreen_id) {
  auto stmt = Statement::prepare(file, "SELECT Attribute, BlockData FROM Offscreen WHERE MainId=?1");
  if (!stmt) return stmt.error();
  CLIP_TRY_STATUS(stmt->bind(1, offscreen_id));
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return not_found("offscreen " + std::to_string(offscreen_id));
  if (stmt->column_type(0) != SQLITE_BLOB) return stmt->type_error(0);
  auto attribute = parse_offscreen_attribute(stmt->column_bytes(0));
  if (!attribute) return attribute.error();
  // The id may be stored as text or as a blob and is decoded alike. With NULL or a number,
  // block_data_id is left as it was.
  if (stmt->column_type(1) == SQLITE_TEXT) attribute->block_data_id = lossy_utf8(stmt->column_bytes(1));
  if (stmt->column_type(1) == SQLITE_BLOB) attribute->block_data_id = lossy_utf8(stmt->column_bytes(1));
  return attribute;
}

}  // namespace clip
