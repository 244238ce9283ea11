#pragma once
// Layer rows, mipmap chains and offscreen attributes of a CLIP document.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clip/clip_file.h"

namespace clip {

enum class LayerKind : uint8_t { Root = 0, Paper = 1, Folder = 2, Raster = 3, Text = 4, Vector = 5, Gradient = 6, Filter = 7, Other = 8 };

// The document's own numbering for 0..26; stored codes 30 and 36 map to
// PassThrough and Divide, every other code to OtherCode.
enum class BlendMode : uint8_t {
  Normal, Darken, Multiply, ColorBurn, LinearBurn, Subtract, DarkerColor, Lighten, Screen, ColorDodge,
  ColorDodgeAlt, Add, AddAlt, LighterColor, Overlay, SoftLight, HardLight, VividLight, LinearLight, PinLight,
  HardMix, Difference, Exclusion, Hue, Saturation, Color, Luminosity, PassThrough, Divide, OtherCode,
};

BlendMode blend_mode_of(int64_t stored_code);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct ClipLayer {
  int64_t main_id = 0;
  int64_t canvas_id = 0;
  std::string name;
  std::string uuid;
  int64_t layer_type = 0;
  LayerKind kind = LayerKind::Other;
  BlendMode blend_mode = BlendMode::Normal;
  int64_t composite_code = 0;  // the stored code, which OtherCode carries
  uint32_t opacity = 0;        // 0..256
  bool visible = false;
  bool mask_enabled = false;
  bool clip = false;
  int64_t next_index = 0;
  int64_t first_child_index = 0;
  int64_t offset_x = 0, offset_y = 0;
  int64_t render_offscr_offset_x = 0, render_offscr_offset_y = 0;
  int64_t mask_offset_x = 0, mask_offset_y = 0;
  int64_t mask_offscr_offset_x = 0, mask_offscr_offset_y = 0;
  int64_t render_mipmap = 0;
  int64_t mask_mipmap = 0;
  int64_t render_thumbnail = 0, mask_thumbnail = 0;
  std::optional<Rgb> color;
  std::optional<std::string> text;
};

struct OffscreenAttribute {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t tile_columns = 0;
  uint32_t tile_rows = 0;
  std::array<uint32_t, 16> parameters{};
  bool init_color_present = false;
  uint32_t init_alpha_word = 0;
  std::vector<uint32_t> init_color_words;
  std::vector<uint32_t> block_sizes;
  std::optional<std::string> block_data_id;
};

ClipResult<RowMap> read_layer(const ClipFile& file, int64_t main_id);
ClipResult<ClipLayer> decode_layer(const RowMap& row);
// Offscreen ids of the chain, base level first; at most 64.
ClipResult<std::vector<int64_t>> resolve_mipmap(const ClipFile& file, int64_t mipmap_id);
ClipResult<OffscreenAttribute> read_offscreen_attribute(const ClipFile& file, int64_t offscreen_id);
// The Attribute blob alone (block_data_id left empty).
ClipResult<OffscreenAttribute> parse_offscreen_attribute(std::string_view blob);

}  // namespace clip
