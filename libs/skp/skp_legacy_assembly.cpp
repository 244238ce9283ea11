// The model record built from a successful pass: materials and layers from
// the counted lists, definitions and the root from the records of their
// entities, and the display settings from the bytes behind the first camera
// class record. References that lead nowhere only leave things out.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "skp/skp_legacy.h"
#include "skp/skp_model_reader.h"

namespace skp::legacy {

namespace {

// The length is given because the pattern contains zero bytes, at which a plain C string would
// end.
const std::string_view kQuarterHalf("\x00\x00\x00\x00\x00\x00\xD0\x3F\x00\x00\x00\x00\x00\x00\xE0\x3F", 16);

// Tests the fourth byte of a colour and also the bounds, so a colour that passes can be read with
// `colour_at`.
bool opaque_at(std::string_view d, uint64_t at) { return at + 4 <= d.size() && uint8_t(d[at + 3]) == 0xFF; }

// Does no bounds check; callers first test the same offset with `opaque_at`.
Colour colour_at(std::string_view d, uint64_t at) {
  return {uint8_t(d[at]), uint8_t(d[at + 1]), uint8_t(d[at + 2]), uint8_t(d[at + 3])};
}

// Reference 0 stands for no material or layer.
std::optional<uint64_t> present(uint16_t reference) {
  return reference == 0 ? std::nullopt : std::optional<uint64_t>(reference);
}

// Builds one entities list. An entity named twice in one list is taken once,
// and the loop edges of all faces together stay within `edge_budget`, so
// references repeated many times over cannot multiply the model.
class EntityBuilder {
 public:
  // The budget is held by reference, so what one builder spends is gone for the next. The slot
  // table must outlive the builder.
  EntityBuilder(const SlotTable& slots, uint64_t& edge_budget) : slots_(slots), edge_budget_(edge_budget) {}

  // Edges, faces, instances and images are taken; other records are passed over. An edge may
  // already have been added by a face earlier in the list, in which case `resolve_edge` finds it
  // again. The result is moved out, so a builder serves one list.
  SkpEntities build(const std::vector<uint64_t>& entity_slots) {
    std::unordered_set<uint64_t> seen;
    for (uint64_t slot : entity_slots) {
      const SlotEntry* e = object(slot);
      if (!e || !seen.insert(slot).second) continue;
      if (std::holds_alternative<EdgeRecord>(e->record)) {
        resolve_edge(slot);
      } else if (const auto* face = std::get_if<FaceRecord>(&e->record)) {
        add_face(*face);
      } else if (const auto* instance = std::get_if<InstanceRecord>(&e->record)) {
        add_instance(instance->base, instance->definition, instance->transform, instance->name, instance->is_group);
      } else if (const auto* image = std::get_if<ImageRecord>(&e->record)) {
        add_instance(image->base, image->definition, image->transform, {}, false);
      }
    }
    return std::move(out_);
  }

 private:
  // A slot can hold a class record as well as an object, since both share one numbering; class
  // records count as absent here.
  const SlotEntry* object(uint64_t slot) const {
    auto found = slots_.find(slot);
    return found == slots_.end() || found->second.is_class ? nullptr : &found->second;
  }
  template <class R>
  const R* record(uint64_t slot) const {
    const SlotEntry* e = object(slot);
    return e ? std::get_if<R>(&e->record) : nullptr;
  }

  // Gives the vertex's index in this list, adding it on first use, so edges that share a vertex
  // slot share the index.
  std::optional<size_t> resolve_vertex(uint64_t slot) {
    if (auto found = vertices_.find(slot); found != vertices_.end()) return found->second;
    const auto* v = record<VertexRecord>(slot);
    if (!v) return std::nullopt;
    out_.vertices.push_back(v->position);
    return vertices_[slot] = out_.vertices.size() - 1;
  }

  // An edge needs both of its vertices, otherwise it is left out. The map makes an edge used by
  // two faces appear once.
  std::optional<std::pair<size_t, size_t>> resolve_edge(uint64_t slot) {
    if (auto found = edges_.find(slot); found != edges_.end()) return found->second;
    const auto* e = record<EdgeRecord>(slot);
    if (!e) return std::nullopt;
    auto p = resolve_vertex(e->vertex1);
    if (!p) return std::nullopt;
    auto q = resolve_vertex(e->vertex2);
    if (!q) return std::nullopt;
    // The three edge vectors grow together, so one index serves for ends, flags and layer.
    out_.edges.emplace_back(*p, *q);
    const auto& f = e->base.flags;
    // The bits worth 2 and 4 are set on all edges, the rest come from the stored bytes: flags {1,
    // 0, 1} give 6 + 1 + 16 = 23.
    out_.edge_flags.push_back(uint8_t(6 + (f[0] ? 1 : 0) + (f[1] ? 8 : 0) + (f[2] ? 16 : 0)));
    out_.edge_layers.push_back(present(e->base.layer));
    return edges_[slot] = {*p, *q};
  }

  // Turns edge uses into directed index pairs: edge (3, 7) used in reverse becomes (7, 3). Edges
  // that do not resolve are dropped. If `chain_loop` cannot join the pairs, they are tried once
  // more in the opposite order, each pair keeping its direction.
  std::optional<std::vector<size_t>> chain(const std::vector<EdgeUse>& uses) {
    std::vector<std::pair<size_t, size_t>> pairs;
    for (const auto& use : uses) {
      auto edge = resolve_edge(use.edge);
      if (!edge) continue;
      pairs.push_back(use.reversed ? std::pair{edge->second, edge->first} : *edge);
    }
    if (pairs.empty()) return std::nullopt;
    if (auto loop = chain_loop(pairs)) return loop;
    std::reverse(pairs.begin(), pairs.end());
    return chain_loop(pairs);
  }

  static SkpTextureMapping mapping(const std::vector<std::array<double, 4>>& pins, const std::array<double, 9>& m) {
    SkpTextureMapping out;
    out.matrix = m;
    // The four values of a pin are split into two pairs, the first two and the last two.
    for (const auto& p : pins) out.pins.push_back({{{p[0], p[1]}}, {{p[2], p[3]}}});
    return out;
  }

  void add_face(const FaceRecord& record_in) {
    // The whole face is charged before any loop is resolved, so the work is bounded as well as the
    // result. With 10 left, a face with loops of 6 and 5 edges is dropped and the 10 remain for
    // later faces.
    uint64_t edges = 0;
    for (const auto& uses : record_in.loops) edges += uses.size();
    if (edges > edge_budget_) return;
    edge_budget_ -= edges;
    SkpFace face;
    for (const auto& uses : record_in.loops) {
      if (auto loop = chain(uses)) face.loops.push_back(std::move(*loop));
    }
    // Loops that could not be chained are already gone; a face with none left is not added.
    if (face.loops.empty()) return;
    face.material = present(record_in.base.material);
    face.back_material = present(record_in.back_material);
    face.layer = present(record_in.base.layer);
    face.plane = record_in.plane;
    // The attribute slot may lead to nothing, to another kind of record or to a container without
    // coordinates; the face then keeps its default mappings.
    if (record_in.attributes) {
      const auto* container = record<AttributeContainerRecord>(*record_in.attributes);
      if (container && container->texture_coords) {
        const TextureCoords& c = *container->texture_coords;
        face.front_mapping = mapping(c.front_pins, c.front_matrix);
        face.back_mapping = mapping(c.back_pins, c.back_matrix);
      }
    }
    out_.faces.push_back(std::move(face));
  }

  void add_instance(const Drawbase& base, uint64_t definition, const Transform& transform, std::string name,
                    bool is_group) {
    SkpInstance instance;
    instance.material = present(base.material);
    instance.layer = present(base.layer);
    instance.name = std::move(name);
    // The definition's slot is passed on unchecked, so it may name a definition that the model
    // does not hold.
    instance.definition = definition;
    instance.transform = transform;
    instance.is_group = is_group;
    out_.instances.push_back(std::move(instance));
  }

  const SlotTable& slots_;
  uint64_t& edge_budget_;
  SkpEntities out_;
  // From slot to index in `out_`. The indices hold for this one list, which is why each list gets
  // its own builder.
  std::unordered_map<uint64_t, size_t> vertices_;
  std::unordered_map<uint64_t, std::pair<size_t, size_t>> edges_;
};

// Transparency 0.25 gives 255 * 0.75 = 191.25, so alpha 191. NaN is caught first because `clamp`
// would let it through, and converting it to an integer is undefined.
uint8_t alpha_of(const MaterialRecord& m) {
  if (!m.use_transparency) return 255;
  if (std::isnan(m.transparency)) return 0;
  const double t = std::clamp(m.transparency, 0.0, 1.0);
  return uint8_t(std::clamp(std::round(255 * (1 - t)), 0.0, 255.0));
}

SkpMaterial material_of(uint64_t slot, const MaterialRecord& m, const SlotTable& slots) {
  SkpMaterial out;
  out.id = slot;
  out.name = m.name;
  out.color = Colour{m.color[0], m.color[1], m.color[2], alpha_of(m)};
  if (!m.has_texture) return out;
  out.texture_scale = m.texture_scale;
  // A texture reference that finds no image leaves the bytes unset but still gets a name. Without
  // a stored file name it is made from the material's: "Brick" becomes "Brick.png" if the image
  // starts with the PNG signature, "Brick.jpg" otherwise.
  auto dib = slots.find(m.texture);
  const auto* image = dib == slots.end() || dib->second.is_class ? nullptr : std::get_if<DibRecord>(&dib->second.record);
  if (image) out.texture = image->bytes;
  const bool png = image && image->bytes.size() >= 4 && image->bytes.compare(0, 4, "\x89PNG") == 0;
  out.texture_name = m.texture_file.empty() ? m.name + (png ? ".png" : ".jpg") : m.texture_file;
  return out;
}

}  // namespace

std::optional<SkpStyle> scan_style(std::string_view d) {
  const auto camera = find_class_record(d, "CCamera");
  if (!camera) return std::nullopt;
  const uint64_t i = *camera;
  // The class record takes 6 bytes and the 7 of its name, then `read_camera` passes 137 and 2: 13
  // + 139 = 152, where the camera's string marker must stand.
  if (i + 155 >= d.size() || d.substr(i + 152, 3) != "\xFF\xFE\xFF") return std::nullopt;
  uint64_t length = uint8_t(d[i + 155]);
  uint64_t text = i + 156;
  // A length byte of 0xFF means that a 16-bit length follows, which moves the text two bytes on.
  if (length == 0xFF) {
    if (i + 157 >= d.size()) return std::nullopt;
    length = uint16_t(uint8_t(d[i + 156]) | uint8_t(d[i + 157]) << 8);
    text = i + 158;
  }
  // The length counts 2-byte units. For length 3 the text ends at i + 162, and the colours are
  // tried from i + 208 to i + 211; the first offset with four opaque colours in a row wins.
  const uint64_t text_end = text + 2 * length;
  std::optional<uint64_t> base;
  for (uint64_t k = 0; k < 4 && !base; ++k) {
    const uint64_t b = text_end + 46 + k;
    if (opaque_at(d, b) && opaque_at(d, b + 4) && opaque_at(d, b + 8) && opaque_at(d, b + 12)) base = b;
  }
  if (!base) return std::nullopt;
  SkpStyle style;
  style.background = colour_at(d, *base);
  style.edge = colour_at(d, *base + 4);
  // The search starts behind the four colours, so `f - 8` cannot fall before the data. The last
  // value read ends at `f + 71`, which is tested before `le32_at` runs.
  const size_t f = d.find(kQuarterHalf, *base + 16);
  const bool found = f != std::string_view::npos && f < *base + 120 && f + 71 <= d.size() && opaque_at(d, f - 8) &&
                     opaque_at(d, f - 4) && opaque_at(d, f + 52) && opaque_at(d, f + 60) && le32_at(d, f + 67) <= 100;
  if (!found) return style;  // the defaults of SkpStyle
  style.face_color = colour_at(d, f - 8);
  style.color_29533 = colour_at(d, f - 4);
  style.sky = colour_at(d, f + 52);
  style.ground = colour_at(d, f + 60);
  style.draw_sky = d[f + 64] != 0;
  style.draw_ground = d[f + 65] != 0;
  // Fits in a byte, as values above 100 were refused above.
  style.ground_transparency = uint8_t(le32_at(d, f + 67));
  return style;
}

SkpModel assemble_model(std::string_view data, std::string version, PassResult pass) {
  SkpModel model;
  // Materials are keyed by slot, the number that faces and instances refer to, so a slot listed
  // twice still gives one material.
  for (uint64_t slot : pass.materials) {
    auto found = pass.slots.find(slot);
    if (found == pass.slots.end() || found->second.is_class) continue;
    if (const auto* m = std::get_if<MaterialRecord>(&found->second.record)) {
      model.materials.insert_or_assign(slot, material_of(slot, *m, pass.slots));
    }
  }
  for (uint64_t slot : pass.layers) {
    auto found = pass.slots.find(slot);
    if (found == pass.slots.end() || found->second.is_class) continue;
    if (const auto* l = std::get_if<LayerRecord>(&found->second.record)) model.layers.push_back({l->name, slot, false});
  }
  // One allowance for all definitions and the root, scaled to the file: 1,000,000 bytes allow
  // 2,065,536 loop edges. The root is built last and gets what the definitions left.
  uint64_t edge_budget = 2 * data.size() + 65536;
  for (const auto& [slot, entry] : pass.slots) {
    if (entry.is_class) continue;
    if (const auto* d = std::get_if<DefinitionRecord>(&entry.record)) {
      SkpEntities entities = EntityBuilder(pass.slots, edge_budget).build(d->entities);
      model.definitions.insert_or_assign(slot, SkpDefinition{slot, d->name, std::move(entities)});
    }
  }
  model.root = EntityBuilder(pass.slots, edge_budget).build(pass.root);
  model.style = scan_style(data);
  model.version = std::move(version);
  return model;
}

}  // namespace skp::legacy
