// The reply's bytes, in the order the view reads them.
#include <algorithm>
#include <bit>
#include <cstring>

#include "skp/skp_mesh.h"

namespace skp {

static_assert(std::endian::native == std::endian::little, "the reply is written in the machine's byte order");

namespace {

// Appends values in memory order, with a 32-bit count before each variable-length part. Nothing is
// aligned unless pad4 is called.
class Out {
 public:
  std::string bytes;

  void u8(uint8_t v) { bytes += char(v); }
  void u32(uint32_t v) { raw(&v, 4); }
  void f64(double v) { raw(&v, 8); }
  void colour(const Colour& c) { raw(c.data(), 4); }
  // The length is in bytes, not characters, and no terminator follows.
  void text(const std::string& s) {
    u32(uint32_t(s.size()));
    bytes += s;
  }
  // The count is in floats, not corners or bytes.
  void floats(const std::vector<float>& v) {
    u32(uint32_t(v.size()));
    raw(v.data(), v.size() * sizeof(float));
  }
  // Ids are written as their low 32 bits, as in the layer table of write_mesh, so the reader can
  // match one with the other.
  void layer_ids(const LayerSet& set) {
    u32(uint32_t(set.size()));
    for (uint64_t id : set) u32(uint32_t(id));
  }
  // The outer remainder turns a padding of 4 into 0: size 10 gets two bytes, size 12 none.
  void pad4() { bytes.append((4 - bytes.size() % 4) % 4, '\0'); }
  // A view point: model x, z, −y.
  void point(const Point& p) {
    f64(p[0]);
    f64(p[2]);
    f64(-p[1]);
  }

 private:
  void raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Writes 27 bytes, six colours and three single bytes, so what follows is in general not aligned.
void write_style(Out& out, const SkpStyle& s) {
  for (const Colour* c : {&s.background, &s.sky, &s.ground, &s.edge, &s.face_color, &s.color_29533}) out.colour(*c);
  out.u8(s.draw_sky ? 1 : 0);
  out.u8(s.draw_ground ? 1 : 0);
  out.u8(std::min<uint8_t>(s.ground_transparency, 100));
}

void write_camera(Out& out, const SkpCamera& c) {
  out.point(c.eye);
  out.point(c.target);
  out.point(c.up);
  out.f64(c.fov);
  out.u8(c.perspective ? 1 : 0);
}

// Image bytes held by the material come first, then the named ZIP entry. A failed read gives an
// empty string, which the reply shows as a texture of length 0.
std::string group_texture(const SkpMaterial& material, const SkpContainer* container) {
  if (material.texture) return *material.texture;
  if (!material.texture_name || !container) return {};
  auto bytes = read_entry(*container, *material.texture_name);
  return bytes ? std::move(*bytes) : std::string();
}

// Used only to reserve memory, so it may be off: textures, names and scenes are not counted. The
// 24 per face group covers the colour, four 32-bit counts and up to three bytes of padding; the 8
// per edge group is two counts.
uint64_t reply_size(const MeshGroups& groups) {
  uint64_t size = 64;
  for (const auto& [key, group] : groups.faces) size += 24 + 4 * (key.second.size() + group.positions.size() + group.uvs.size());
  for (const auto& [key, segments] : groups.edges) size += 8 + 4 * (key.size() + segments.size());
  return size;
}

}  // namespace

// Empties the groups while writing, so they can't be written a second time.
std::string write_mesh(const SkpModel& model, MeshGroups& groups, const SkpContainer* container) {
  Out out;
  out.bytes.reserve(size_t(reply_size(groups)));
  const Colour default_colour = model.style ? model.style->face_color : Colour{0xFF, 0xFF, 0xFF, 0xFF};
  out.u32(uint32_t(groups.faces.size()));
  for (auto& [key, group] : groups.faces) {
    // Stays null when the face has no material or its id resolves nowhere. The group then gets the
    // default colour, no texture and no uvs.
    const SkpMaterial* material = nullptr;
    if (key.first) {
      auto found = model.materials.find(*key.first);
      if (found != model.materials.end()) material = &found->second;
    }
    out.colour(material && material->color ? *material->color : default_colour);
    out.layer_ids(key.second);
    const std::string texture = material ? group_texture(*material, container) : std::string();
    out.u32(uint32_t(texture.size()));
    out.bytes += texture;
    // The texture is the only part of a group whose size may not be a multiple of 4. Padding right
    // after it keeps the float arrays of this group and the following ones on 4-byte offsets.
    out.pad4();
    out.floats(group.positions);
    out.floats(material ? group.uvs : std::vector<float>());
    group = FaceGroup{};  // each group's floats are released once written
  }
  out.u32(uint32_t(groups.edges.size()));
  for (auto& [key, segments] : groups.edges) {
    out.layer_ids(key);
    out.floats(segments);
    segments = {};
  }
  // Single-byte flags and unpadded names start here, so alignment ends with the edge groups. Each
  // optional part is preceded by a byte saying whether it follows.
  out.u8(model.style ? 1 : 0);
  if (model.style) write_style(out, *model.style);
  out.u32(uint32_t(model.layers.size()));
  for (const auto& layer : model.layers) {
    out.u32(uint32_t(layer.id));
    out.u8(layer.hidden ? 1 : 0);
    out.text(layer.name);
  }
  out.u8(model.camera ? 1 : 0);
  if (model.camera) write_camera(out, *model.camera);
  out.u32(uint32_t(model.scenes.size()));
  for (const auto& scene : model.scenes) {
    out.text(scene.name);
    out.u8(scene.camera ? 1 : 0);
    if (scene.camera) write_camera(out, *scene.camera);
    out.u8(scene.style ? 1 : 0);
    if (scene.style) write_style(out, *scene.style);
  }
  // `bytes` is a member, not a local variable, so without std::move the whole reply would be
  // copied.
  return std::move(out.bytes);
}

}  // namespace skp
