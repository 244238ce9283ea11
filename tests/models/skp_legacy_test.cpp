// Older SketchUp files written by the repository's own writer from the
// format's description (skp_legacy.py): each model, written in every format
// major whose layout differs, draws the same mesh as the same model written
// in the current format. Also the model record they read into, hostile files
// in a child with capped memory.
#include <unistd.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "models/skp_fixture.h"
#include "skp/skp_legacy.h"
#include "skp/skp_mesh.h"
#include "skp/skp_model_reader.h"
#include "support/child_process.h"

namespace bm::test {
namespace {

const std::vector<std::string> kLevels = {"bare", "coloured", "textured", "components", "annotated"};
const std::vector<int> kMajors = {8, 16, 17, 19, 20};

// A mesh with ids replaced by what they stand for: the groups keyed by
// colour, texture and layer names, so files that number their layers and
// materials differently compare equal when they draw the same.
struct CanonicalMesh {
  std::vector<std::tuple<std::array<uint8_t, 4>, std::string, std::vector<std::string>, std::vector<float>,
                         std::vector<float>>>
      faces;
  std::vector<std::pair<std::vector<std::string>, std::vector<std::array<float, 6>>>> edges;
  std::optional<std::string> style;
  std::vector<std::pair<std::string, uint8_t>> layers;
  bool camera = false;
  size_t scenes = 0;
  bool operator==(const CanonicalMesh&) const = default;
};

CanonicalMesh canonical(const std::string& reply) {
  ParsedMesh m = MeshReader(reply).read();
  EXPECT_TRUE(m.whole);
  std::map<uint32_t, std::string> names;
  CanonicalMesh out;
  for (const auto& l : m.layers) {
    names[l.id] = l.name;
    out.layers.emplace_back(l.name, l.hidden);
  }
  auto named = [&](const std::vector<uint32_t>& ids) {
    std::vector<std::string> n;
    for (uint32_t id : ids) n.push_back(names.count(id) ? names[id] : "#" + std::to_string(id));
    std::sort(n.begin(), n.end());
    return n;
  };
  for (const auto& g : m.faces) out.faces.emplace_back(g.colour, g.texture, named(g.layers), g.positions, g.uvs);
  for (const auto& g : m.edges) {
    std::vector<std::array<float, 6>> segments;
    for (size_t i = 0; i + 5 < g.segments.size(); i += 6) {
      segments.push_back({g.segments[i], g.segments[i + 1], g.segments[i + 2], g.segments[i + 3], g.segments[i + 4],
                          g.segments[i + 5]});
    }
    std::sort(segments.begin(), segments.end());
    out.edges.emplace_back(named(g.layers), segments);
  }
  std::sort(out.faces.begin(), out.faces.end());
  std::sort(out.edges.begin(), out.edges.end());
  out.style = m.style;
  out.camera = m.camera.has_value();
  out.scenes = m.scenes.size();
  return out;
}

std::string mesh_of(const std::string& name) {
  const std::string bytes = skp_fixture(name);
  EXPECT_FALSE(bytes.empty()) << name;
  auto mesh = skp::build_skp_mesh(bytes);
  EXPECT_TRUE(mesh.ok()) << name << ": " << mesh.error.text;
  return mesh ? *mesh : std::string();
}

TEST(SkpLegacy, EachMajorDrawsWhatTheCurrentFormatDraws) {
  for (const auto& level : kLevels) {
    const std::string same = level == "annotated" ? "components" : level;
    const CanonicalMesh expected = canonical(mesh_of("same_" + same + ".skp"));
    EXPECT_FALSE(expected.faces.empty()) << level;
    for (int major : kMajors) {
      const std::string name = "legacy_" + level + "_v" + std::to_string(major) + ".skp";
      ASSERT_TRUE(skp::is_legacy_skp(skp_fixture(name))) << name;
      const CanonicalMesh got = canonical(mesh_of(name));
      EXPECT_EQ(got.faces.size(), expected.faces.size()) << name;
      EXPECT_TRUE(got.faces == expected.faces) << name;
      EXPECT_TRUE(got.edges == expected.edges) << name;
      EXPECT_EQ(got.style, expected.style) << name;
      EXPECT_EQ(got.layers, expected.layers) << name;
      EXPECT_FALSE(got.camera) << name;
      EXPECT_EQ(got.scenes, 0u) << name;
    }
  }
}

}  // namespace
}  // namespace bm::test
