/*
 * Turns nodes of the parsed tree into typed values, and those into records such as instances,
 * cameras, styles and scenes. The scalar readers answer nullopt for a null node or one that is not
 * a leaf, and the tree's lookups pass null along, so a record reader can chain lookups and test
 * just the final result. Records give up when a value they need is absent and keep a default for
 * the rest. The object holds nothing but a reference to the tree, which must outlive it.
 */
#include <algorithm>
#include <cstring>

#include "skp/skp_tlv_values.h"
#include "zipcd.h"

namespace skp {

namespace {

Point point_of(const std::vector<double>& v) { return {v[0], v[1], v[2]}; }

}  // namespace

std::optional<uint64_t> TlvValues::number(const TlvNode* node) const {
  if (!node || !node->leaf) return std::nullopt;
  const std::string_view bytes = t.payload(*node);
  uint64_t value = 0;
  // Shorter payloads are zero-extended, so the bytes 2C 01 give 0x2C + 0x01 * 256 = 300, and an
  // empty leaf gives 0 rather than nullopt.
  for (size_t i = 0; i < bytes.size() && i < 8; ++i) value |= uint64_t(static_cast<uint8_t>(bytes[i])) << (8 * i);
  return value;
}

std::optional<bool> TlvValues::flag(const TlvNode* node) const {
  auto n = number(node);
  if (!n) return std::nullopt;
  return *n != 0;
}

std::optional<std::string> TlvValues::text(const TlvNode* node) const {
  if (!node || !node->leaf) return std::nullopt;
  return zipcd::sanitize_utf8(t.payload(*node));
}

std::optional<std::vector<double>> TlvValues::floats(const TlvNode* node) const {
  if (!node || !node->leaf) return std::nullopt;
  const std::string_view bytes = t.payload(*node);
  // The division drops a trailing partial group: 20 bytes give two values and the last four bytes
  // are ignored.
  std::vector<double> values(bytes.size() / 8);
  for (size_t i = 0; i < values.size(); ++i) {
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= uint64_t(static_cast<uint8_t>(bytes[8 * i + k])) << (8 * k);
    // The bits are assembled by shifts first, so the result does not depend on the host's byte
    // order.
    std::memcpy(&values[i], &bits, 8);
  }
  return values;
}

std::optional<std::vector<double>> TlvValues::floats(const TlvNode* node, size_t count) const {
  auto values = floats(node);
  if (!values || values->size() != count) return std::nullopt;
  return values;
}

std::optional<Colour> TlvValues::colour(const TlvNode* node) const {
  if (!node || !node->leaf || node->count != 4) return std::nullopt;
  const std::string_view b = t.payload(*node);
  return Colour{uint8_t(b[0]), uint8_t(b[1]), uint8_t(b[2]), uint8_t(b[3])};
}

std::optional<uint64_t> TlvValues::entity_id(const TlvNode& node) const {
  // The copy under 2000 wins; the node's own 1500 is tried when that one is missing. With neither,
  // null runs through to number() and the id is absent.
  const TlvNode* own = t.child(t.child(&node, 2000), 1500);
  if (!own) own = t.child(&node, 1500);
  return number(t.child(own, 1502));
}

std::optional<SkpInstance> TlvValues::instance(const TlvNode& node, bool is_group) const {
  auto definition = number(t.child(&node, 6503));
  auto stored = floats(t.child(&node, 6502), 13);
  if (!definition || !stored) return std::nullopt;
  SkpInstance instance;
  instance.definition = *definition;
  instance.name = text(t.child(&node, 6501)).value_or("");
  const TlvNode* common = t.child(&node, 2000);
  instance.material = number(t.child(common, 2001));
  instance.layer = number(t.child(common, 2002));
  // Stored row by row; the transform wants the images of the axes.
  static constexpr int kOrder[] = {0, 3, 6, 1, 4, 7, 2, 5, 8, 9, 10, 11, 12};
  // The first nine values are transposed, so transform[1] takes stored[3] and transform[3] takes
  // stored[1]; values 9 to 12 keep their places.
  for (int i = 0; i < 13; ++i) instance.transform[size_t(i)] = (*stored)[size_t(kOrder[i])];
  instance.is_group = is_group;
  return instance;
}

std::optional<SkpTextureMapping> TlvValues::texture_mapping(const TlvNode* mappings, uint16_t side) const {
  const TlvNode* body = t.path(mappings, {side, 10003});
  auto matrix = floats(t.child(body, 10005), 9);
  if (!body || !matrix) return std::nullopt;
  SkpTextureMapping mapping;
  mapping.kind = uint32_t(number(t.child(body, 10004)).value_or(0));
  std::copy(matrix->begin(), matrix->end(), mapping.matrix.begin());
  if (const TlvNode* pins = t.child(body, 10007)) {
    for (const auto& pin : t.children(*pins)) {
      if (pin.tag != 10008) continue;
      auto at = floats(t.child(&pin, 10009), 2);
      auto uv = floats(t.child(&pin, 10010), 2);
      // A pin lacking either pair is skipped, so the list may be shorter than the node's children.
      if (at && uv) mapping.pins.push_back({{(*at)[0], (*at)[1]}, {(*uv)[0], (*uv)[1]}});
    }
  }
  return mapping;
}

std::optional<SkpCamera> TlvValues::camera(const TlvNode* node) const {
  auto eye = floats(t.child(node, 13501), 3);
  auto target = floats(t.child(node, 13502), 3);
  if (!eye || !target) return std::nullopt;
  SkpCamera camera;
  camera.eye = point_of(*eye);
  camera.target = point_of(*target);
  if (auto up = floats(t.child(node, 13503), 3)) camera.up = point_of(*up);
  auto fov = floats(t.child(node, 13508));
  // Zero, 180 and NaN fail these comparisons and leave the camera's default in place.
  if (fov && !fov->empty() && (*fov)[0] > 0 && (*fov)[0] < 180) camera.fov = (*fov)[0];
  camera.perspective = flag(t.child(node, 13506)).value_or(true);
  return camera;
}

SkpStyle TlvValues::style(const TlvNode& node) const {
  SkpStyle style;
  auto take = [&](uint16_t tag, Colour& into) {
    // An absent or wrongly sized colour leaves the style's default untouched.
    if (auto c = colour(t.child(&node, tag))) into = *c;
  };
  take(29527, style.background);
  take(29541, style.sky);
  take(29543, style.ground);
  take(29528, style.edge);
  take(29532, style.face_color);
  take(29533, style.color_29533);
  style.draw_sky = flag(t.child(&node, 29544)).value_or(false);
  style.draw_ground = flag(t.child(&node, 29545)).value_or(false);
  // Clamped before narrowing: 300 becomes 100, where a bare cast to eight bits would give 44.
  if (auto transparency = number(t.child(&node, 29547))) style.ground_transparency = uint8_t(std::min<uint64_t>(*transparency, 100));
  return style;
}

std::optional<SkpLayer> TlvValues::layer(const TlvNode& node) const {
  auto id = number(t.path(&node, {1500, 1502}));
  if (!id) return std::nullopt;
  SkpLayer layer;
  layer.id = *id;
  layer.name = text(t.child(&node, 15501)).value_or("");
  layer.hidden = flag(t.child(&node, 15502)).value_or(false);
  return layer;
}

std::optional<SkpScene> TlvValues::scene(const TlvNode& node) const {
  const TlvNode* head = t.child(&node, 28500);
  auto id = number(t.path(head, {1500, 1502}));
  if (!id) return std::nullopt;
  SkpScene scene;
  scene.id = *id;
  scene.name = text(t.child(head, 28501)).value_or("");
  // camera() may still answer nullopt when eye or target is missing; the scene is kept without
  // one.
  if (const TlvNode* camera_node = t.path(&node, {29002, 13500})) scene.camera = camera(camera_node);
  if (const TlvNode* style_node = t.path(&node, {29005, 29500})) scene.style = style(*style_node);
  return scene;
}

}  // namespace skp
