// The walk over the model: edges and faces of each entities list into their
// groups, instances followed into their definitions with the transforms
// composed, up to 32 levels deep.
#include "skp/skp_mesh.h"

#include <algorithm>

#include "skp/skp_model_reader.h"

namespace skp {

namespace {

// SkpInstance starts with an all-zero transform, so a zero divisor must not reach the divisions in
// apply().
double divisor(const Transform& t) { return t[12] == 0 ? 1 : t[12]; }

// One of these bits is enough to hide an edge. The value 6, used when no flags were given, has
// none of them, so such edges are drawn.
bool edge_hidden(uint8_t flags) { return (flags & (0x01 | 0x08 | 0x10)) != 0; }

}  // namespace

Transform identity_transform() {
  Transform t{};
  t[0] = t[4] = t[8] = t[12] = 1;
  return t;
}

// The axes are multiplied as 3x3 matrices stored column by column.
Transform compose(const Transform& c, const Transform& i) {
  Transform out{};
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      out[size_t(3 * col + row)] = c[size_t(row)] * i[size_t(3 * col)] + c[size_t(3 + row)] * i[size_t(3 * col + 1)] +
                                   c[size_t(6 + row)] * i[size_t(3 * col + 2)];
    }
  }
  // The outer origin is scaled by the inner divisor because the result is divided by both at the
  // end. With identity axes, an outer origin x of 10 (divisor 1) and an inner x of 4 (divisor 2)
  // give 4 + 2 * 10 = 24 over 2, which is 12, the same as 4 / 2 + 10.
  const double wc = divisor(c), wi = divisor(i);
  for (int row = 0; row < 3; ++row) {
    out[size_t(9 + row)] = c[size_t(row)] * i[9] + c[size_t(3 + row)] * i[10] + c[size_t(6 + row)] * i[11] +
                           wi * c[size_t(9 + row)];
  }
  out[12] = wc * wi;
  return out;
}

Point apply(const Transform& t, const Point& p) {
  const double w = divisor(t);
  return {(t[0] * p[0] + t[3] * p[1] + t[6] * p[2] + t[9]) / w, (t[1] * p[0] + t[4] * p[1] + t[7] * p[2] + t[10]) / w,
          (t[2] * p[0] + t[5] * p[1] + t[8] * p[2] + t[11]) / w};
}

// Keeps the set sorted and free of repeats, as both the binary search and its use as a map key
// need: {2, 7} with 5 becomes {2, 5, 7}, and with 7 it stays as it is.
LayerSet with_layer(const LayerSet& set, std::optional<uint64_t> layer) {
  LayerSet out = set;
  if (layer && !std::binary_search(out.begin(), out.end(), *layer)) {
    out.insert(std::upper_bound(out.begin(), out.end(), *layer), *layer);
  }
  return out;
}

// Groups and counters are not reset, so one builder serves for one walk.
bool MeshBuilder::collect() {
  collect_entities(model_.root, identity_transform(), 0, std::nullopt, {});
  return !over_;
}

// Adds one entities list to the groups, then recurses into its instances with transform, material
// and layers handed down. Anything deeper than kMaxInstanceDepth is left out without setting
// `over_`, which also ends definitions that contain themselves.
void MeshBuilder::collect_entities(const SkpEntities& entities, const Transform& transform, int depth,
                                   std::optional<uint64_t> material, const LayerSet& layers) {
  if (depth > kMaxInstanceDepth || over_) return;
  for (size_t i = 0; i < entities.edges.size(); ++i) {
    // `edge_flags` may be shorter than `edges`; an edge without an entry counts as visible.
    if (i < entities.edge_flags.size() && edge_hidden(entities.edge_flags[i])) continue;
    const auto [a, b] = entities.edges[i];
    if (a >= entities.vertices.size() || b >= entities.vertices.size()) continue;
    const auto layer = i < entities.edge_layers.size() ? entities.edge_layers[i] : std::nullopt;
    auto& segments = groups_.edges[with_layer(layers, layer)];
    for (size_t end : {a, b}) {
      const Point p = apply(transform, entities.vertices[end]);
      // The view's axes are model x, z and -y, so (1, 2, 3) is stored as (1, 3, -2).
      segments.insert(segments.end(), {float(p[0]), float(p[2]), float(-p[1])});
    }
    floats_ += 6;
  }
  for (const auto& face : entities.faces) {
    std::optional<uint64_t> face_material = material;
    const SkpTextureMapping* mapping = nullptr;
    // The front material wins over the back one, and the mapping is taken from the same side. A
    // face with neither inherits the instance's material and has no mapping.
    if (face.material) {
      face_material = face.material;
      mapping = face.front_mapping ? &*face.front_mapping : nullptr;
    } else if (face.back_material) {
      face_material = face.back_material;
      mapping = face.back_mapping ? &*face.back_mapping : nullptr;
    }
    FaceGroup& group = groups_.faces[{face_material, with_layer(layers, face.layer)}];
    // The group may already hold other faces, so only its growth is added to `floats_`.
    const size_t before = group.positions.size() + group.uvs.size();
    triangulate_face(face, entities.vertices, transform, model_, face_material, mapping, group);
    floats_ += group.positions.size() + group.uvs.size() - before;
    if (floats_ > limits_.max_floats) {
      over_ = true;
      return;
    }
  }
  // Catches lists whose edges pass the limit but which have no faces, since the test in the loop
  // runs only after a face.
  if (floats_ > limits_.max_floats) over_ = true;
  if (model_.definitions.empty() || over_) return;
  for (const auto& instance : entities.instances) {
    auto definition = model_.definitions.find(instance.definition);
    if (definition == model_.definitions.end()) continue;
    // Counted before the recursion, so definitions that multiply by nesting are stopped too.
    // Instances whose definition isn't found don't count.
    if (++instances_ > limits_.max_instances) {
      over_ = true;
      return;
    }
    // An instance's own material replaces the inherited one, while layers add up along the path.
    collect_entities(definition->second.entities, compose(transform, instance.transform), depth + 1,
                     instance.material ? instance.material : material, with_layer(layers, instance.layer));
    if (over_) return;
  }
}

Expected<std::string, MeshError> build_skp_mesh(std::string file_bytes, const MeshLimits& limits) {
  using Answer = Expected<std::string, MeshError>;
  // Declared outside the branches because write_mesh still reads texture entries from the
  // container at the end. For a legacy file it stays empty and a null pointer is passed.
  std::optional<SkpContainer> container;
  std::optional<SkpModel> model;
  if (is_legacy_skp(file_bytes)) {
    auto legacy = parse_legacy_skp(file_bytes);
    if (!legacy) return Answer(MeshError{legacy.error.text()});
    model = std::move(*legacy.value);
  } else {
    auto opened = parse_skp_container(std::move(file_bytes));
    if (!opened) return Answer(MeshError{opened.error.text()});
    container = std::move(*opened.value);
    auto loaded = load_skp_model(*container);
    if (!loaded) return Answer(MeshError{loaded.error.text()});
    model = std::move(*loaded.value);
  }
  // The builder holds a reference to the model, which must outlive it.
  MeshBuilder builder(*model, limits);
  if (!builder.collect()) {
    return Answer(MeshError{"model too large: its mesh passes " + std::to_string(limits.max_floats) + " values or " +
                  std::to_string(limits.max_instances) + " placed instances"});
  }
  return Answer(write_mesh(*model, builder.groups(), container ? &*container : nullptr));
}

}  // namespace skp
