/*
 * Loads fixture files as byte strings and takes a mesh reply apart in one forward pass. The small
 * readers share a position and a success flag: each takes its bytes at the position, and once one
 * runs short the position jumps to the end, so later counts and flags read as zero. The order of
 * the reads is the layout itself: face groups, edge groups, style, layers, camera, scenes. A
 * caller looks at `whole` to learn whether the reply fitted exactly.
 */
#pragma once
// The generated SketchUp files, and a reader of the mesh reply that takes
// it apart field by field as the 3D view does.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bm::test {

// A file that can't be opened gives an empty string, not an error.
inline std::string skp_fixture(const std::string& name) {
  std::ifstream in(std::string(BM_SKP_FIXTURES) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct MeshFaceGroup {
  std::array<uint8_t, 4> colour{};
  std::vector<uint32_t> layers;
  std::string texture;
  size_t texture_at = 0;  // offset of the texture in the reply
  size_t positions_at = 0;
  std::vector<float> positions, uvs;
};

struct MeshEdgeGroup {
  std::vector<uint32_t> layers;
  std::vector<float> segments;
};

struct MeshCamera {
  std::array<double, 9> eye_target_up{};
  double fov = 0;
  uint8_t perspective = 0;
};

struct MeshScene {
  std::string name;
  std::optional<MeshCamera> camera;
  std::optional<std::string> style;
};

struct MeshLayer {
  uint32_t id = 0;
  uint8_t hidden = 0;
  std::string name;
};

struct ParsedMesh {
  std::vector<MeshFaceGroup> faces;
  std::vector<MeshEdgeGroup> edges;
  std::optional<std::string> style;  // the 27 bytes
  std::vector<MeshLayer> layers;
  std::optional<MeshCamera> camera;
  std::vector<MeshScene> scenes;
  bool whole = false;  // every byte read, nothing past the end
};

class MeshReader {
 public:
  // Keeps only a reference, so the string must outlive the reader.
  explicit MeshReader(const std::string& b) : b_(b) {}

  ParsedMesh read() {
    ParsedMesh m;
    // The flag in the condition ends the loop when data runs out, whatever count was announced.
    // The group being read at that moment is still added, so a cut reply can leave a partly filled
    // last entry.
    for (uint32_t n = u32(); n > 0 && ok_; --n) {
      MeshFaceGroup g;
      for (auto& c : g.colour) c = u8();
      g.layers = u32s();
      const uint32_t t = u32();
      g.texture_at = at_;
      g.texture = take(t);
      // Pads to a multiple of four counted from the start of the reply: at offset 7 one byte is
      // skipped, at 8 none.
      take((4 - at_ % 4) % 4);
      // Steps over the four-byte count, so this is the offset of the first float, aligned to four
      // by the padding before it.
      g.positions_at = at_ + 4;
      g.positions = floats();
      g.uvs = floats();
      m.faces.push_back(std::move(g));
    }
    for (uint32_t n = u32(); n > 0 && ok_; --n) {
      MeshEdgeGroup g;
      g.layers = u32s();
      g.segments = floats();
      m.edges.push_back(std::move(g));
    }
    if (u8() == 1) m.style = take(27);
    for (uint32_t n = u32(); n > 0 && ok_; --n) {
      MeshLayer l;
      l.id = u32();
      l.hidden = u8();
      l.name = take(u32());
      m.layers.push_back(l);
    }
    if (u8() == 1) m.camera = camera();
    for (uint32_t n = u32(); n > 0 && ok_; --n) {
      MeshScene s;
      s.name = take(u32());
      if (u8() == 1) s.camera = camera();
      if (u8() == 1) s.style = take(27);
      m.scenes.push_back(std::move(s));
    }
    // Both halves are needed: a failed read also leaves the position at the end, and leftover
    // bytes leave the flag true.
    m.whole = ok_ && at_ == b_.size();
    return m;
  }

 private:
  std::string take(size_t n) {
    // The position never passes the end, so the subtraction can't wrap, as adding a huge n to the
    // position might.
    if (n > b_.size() - at_) {
      ok_ = false;
      at_ = b_.size();
      return {};
    }
    at_ += n;
    return b_.substr(at_ - n, n);
  }
  uint8_t u8() {
    auto s = take(1);
    return s.empty() ? 0 : uint8_t(s[0]);
  }
  uint32_t u32() {
    auto s = take(4);
    uint32_t v = 0;
    if (s.size() == 4) std::memcpy(&v, s.data(), 4);
    return v;
  }
  double f64() {
    auto s = take(8);
    double v = 0;
    if (s.size() == 8) std::memcpy(&v, s.data(), 8);
    return v;
  }
  std::vector<uint32_t> u32s() {
    std::vector<uint32_t> v(u32());
    if (v.size() > b_.size()) return ok_ = false, std::vector<uint32_t>();
    for (auto& x : v) x = u32();
    return v;
  }
  std::vector<float> floats() {
    const uint32_t n = u32();
    // Widened before multiplying, as a count of 0x40000000 times 4 would wrap to 0 in 32 bits.
    auto s = take(size_t(n) * 4);
    std::vector<float> v(s.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), s.data(), s.size());
    return v;
  }
  MeshCamera camera() {
    MeshCamera c;
    for (auto& x : c.eye_target_up) x = f64();
    c.fov = f64();
    c.perspective = u8();
    return c;
  }

  const std::string& b_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Twice the signed area of triangles in the view's x/−z plane (model x/y).
inline double plan_area(const std::vector<float>& positions) {
  double sum = 0;
  // Nine floats make a triangle; the view's y is ignored, so an upright triangle adds nothing.
  for (size_t i = 0; i + 8 < positions.size(); i += 9) {
    const double ax = positions[i], ay = -positions[i + 2], bx = positions[i + 3], by = -positions[i + 5],
                 cx = positions[i + 6], cy = -positions[i + 8];
    // Each triangle adds its absolute area, so opposite windings don't cancel: (0,0), (1,0), (0,1)
    // adds 0.5 either way round.
    sum += std::abs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2;
  }
  return sum;
}

}  // namespace bm::test
