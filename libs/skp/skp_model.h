#pragma once
// The in-memory SketchUp model: plain data that owns all it holds. Parts
// refer to one another by the 64-bit ids of the file; the two id maps
// resolve them, and an id that resolves nowhere is allowed.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skp {

using Point = std::array<double, 3>;
using Colour = std::array<uint8_t, 4>;  // red, green, blue, alpha as stored

struct SkpTextureMapping {
  std::array<double, 9> matrix{};
  std::vector<std::pair<std::array<double, 2>, std::array<double, 2>>> pins;
  uint32_t kind = 0;
};

struct SkpFace {
  std::optional<uint64_t> material;
  std::optional<uint64_t> back_material;
  std::optional<uint64_t> layer;
  std::optional<std::array<double, 4>> plane;
  std::vector<std::vector<size_t>> loops;  // outer boundary first, then holes
  std::optional<SkpTextureMapping> front_mapping;
  std::optional<SkpTextureMapping> back_mapping;
};

// t0..t2, t3..t5, t6..t8: images of the x, y and z axes; t9..t11: origin;
// t12: divisor (0 counts as 1).
using Transform = std::array<double, 13>;

struct SkpInstance {
  std::optional<uint64_t> material;
  std::optional<uint64_t> layer;
  std::string name;
  uint64_t definition = 0;
  Transform transform{};
  bool is_group = false;
};

struct SkpEntities {
  std::vector<Point> vertices;
  std::vector<std::pair<size_t, size_t>> edges;
  std::vector<uint8_t> edge_flags;                   // one per edge, 6 when not given
  std::vector<std::optional<uint64_t>> edge_layers;  // one per edge
  std::vector<SkpFace> faces;
  std::vector<SkpInstance> instances;
};

struct SkpDefinition {
  uint64_t id = 0;
  std::string name;
  SkpEntities entities;
};

struct SkpMaterial {
  uint64_t id = 0;
  std::string name;
  std::optional<Colour> color;
  std::optional<std::string> texture_name;  // the ZIP entry holding the image
  std::optional<std::string> texture;       // image bytes, when the reader has them
  std::optional<std::pair<double, double>> texture_scale;
};

struct SkpLayer {
  std::string name;
  uint64_t id = 0;
  bool hidden = false;
};

struct SkpCamera {
  Point eye{};
  Point target{};
  Point up{0, 0, 1};
  double fov = 35;  // degrees, strictly between 0 and 180
  bool perspective = true;
};

struct SkpStyle {
  Colour background{0xFF, 0xFF, 0xFF, 0xFF};
  Colour sky{0xBD, 0xD1, 0xD0, 0xFF};
  Colour ground{0xD2, 0xD0, 0xB9, 0xFF};
  Colour edge{0x00, 0x00, 0x00, 0xFF};
  Colour face_color{0xFF, 0xFF, 0xFF, 0xFF};
  Colour color_29533{0xA4, 0xB2, 0xBB, 0xFF};
  bool draw_sky = false;
  bool draw_ground = false;
  uint8_t ground_transparency = 50;  // percent, at most 100
};

struct SkpScene {
  std::string name;
  std::optional<SkpCamera> camera;
  uint64_t id = 0;
  std::optional<SkpStyle> style;
};

struct SkpModel {
  std::string version;
  SkpEntities root;
  std::unordered_map<uint64_t, SkpDefinition> definitions;
  std::unordered_map<uint64_t, SkpMaterial> materials;
  std::vector<SkpLayer> layers;
  std::vector<SkpScene> scenes;
  std::optional<SkpCamera> camera;
  std::optional<SkpStyle> style;
};

}  // namespace skp
