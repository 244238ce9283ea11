#pragma once
// The mesh that the 3D view draws, built from a SketchUp file: triangles
// grouped by material and layer set, visible edges grouped by layer set,
// then the style, layers, camera and scenes. Little-endian throughout; the
// groups are made of 4-byte units so the view reads its float arrays in place.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "skp/skp_container.h"
#include "skp/skp_model.h"

namespace skp {

using LayerSet = std::vector<uint64_t>;  // ascending, no repeats
// Absent material first, then ids ascending; then layer sets element by
// element, a prefix first: the order of std::optional and std::vector.
using FaceGroupKey = std::pair<std::optional<uint64_t>, LayerSet>;

struct FaceGroup {
  std::vector<float> positions;  // x, y, z per corner, three corners per triangle
  std::vector<float> uvs;        // u, v per corner when the group has a material
};

struct MeshGroups {
  std::map<FaceGroupKey, FaceGroup> faces;
  std::map<LayerSet, std::vector<float>> edges;
};

// What one file may make, so that nesting and repetition cannot exhaust
// time or memory: floats emitted over all groups, instances placed.
struct MeshLimits {
  uint64_t max_floats = 96ull << 20;
  uint64_t max_instances = 4'000'000;
};

inline constexpr int kMaxInstanceDepth = 32;

class MeshBuilder {
 public:
  MeshBuilder(const SkpModel& model, const MeshLimits& limits) : model_(model), limits_(limits) {}

  // Walks the root; false when a limit was passed (the groups are then partial).
  bool collect();
  MeshGroups& groups() { return groups_; }

  void collect_entities(const SkpEntities& entities, const Transform& transform, int depth,
                        std::optional<uint64_t> material, const LayerSet& layers);

 private:
  const SkpModel& model_;
  MeshLimits limits_;
  MeshGroups groups_;
  uint64_t floats_ = 0;
  uint64_t instances_ = 0;
  bool over_ = false;
};

Transform identity_transform();
// `inner` applied first, then `outer`.
Transform compose(const Transform& outer, const Transform& inner);
Point apply(const Transform& t, const Point& p);
LayerSet with_layer(const LayerSet& set, std::optional<uint64_t> layer);

// Appends the triangles of one face to `group`.
void triangulate_face(const SkpFace& face, const std::vector<Point>& vertices, const Transform& transform,
                      const SkpModel& model, std::optional<uint64_t> material, const SkpTextureMapping* mapping,
                      FaceGroup& group);

// The reply; `container` (when the file was one) supplies texture entries.
std::string write_mesh(const SkpModel& model, MeshGroups& groups, const SkpContainer* container);

struct MeshError {
  std::string text;  // what the command answers
};

// The whole command: detection, reading, walking, writing.
Expected<std::string, MeshError> build_skp_mesh(std::string file_bytes, const MeshLimits& limits = {});

}  // namespace skp
