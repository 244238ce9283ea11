// One face into triangles: its plane's normal, its loops flattened onto the
// plane, ear clipping with the holes (a fan over the outer loop when that
// fails), corners moved into the view's axes, texture coordinates from the
// plane and the side's mapping.
#include <cmath>

#include "skp/skp_earcut.h"
#include "skp/skp_mesh.h"

namespace skp {

namespace {

struct Basis {
  Point u, v;
};

Point normalised(Point n) {
  const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (!(squared > 0)) return {0, 0, 1};
  const double length = std::sqrt(squared);
  return {n[0] / length, n[1] / length, n[2] / length};
}

// Expects a unit normal. Because v is n cross u, the pair is right-handed with n, and a loop that
// runs counter-clockwise seen from the normal's side stays so in the plane. For n = (1,0,0) this
// gives u = (0,1,0) and v = (0,0,1).
Basis plane_basis(const Point& n) {
  Point u{1, 0, 0};
  // Close to the z axis the horizontal part of n almost vanishes and dividing by its length would
  // be unstable, so u stays the x axis.
  if (std::fabs(n[2]) <= 0.999999) {
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    u = {-n[1] / length, n[0] / length, 0};
  }
  const Point v{n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
  return {u, v};
}

double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Sums one term per edge, so concave loops and collinear corners do not upset it. The unit square
// (0,0), (1,0), (1,1), (0,1) at z = 0 gives (0,0,2), twice its area along the normal. Indices must
// have been checked by valid_loop.
Point newell_normal(const std::vector<size_t>& loop, const std::vector<Point>& vertices) {
  Point sum{0, 0, 0};
  const size_t m = loop.size();
  for (size_t i = 1; i <= m; ++i) {
    const Point& p = vertices[loop[i - 1]];
    const Point& q = vertices[loop[i % m]];
    sum[0] += (p[1] - q[1]) * (p[2] + q[2]);
    sum[1] += (p[2] - q[2]) * (p[0] + q[0]);
    sum[2] += (p[0] - q[0]) * (p[1] + q[1]);
  }
  if (std::fabs(sum[0]) < 1e-12 && std::fabs(sum[1]) < 1e-12 && std::fabs(sum[2]) < 1e-12) return {0, 0, 1};
  return sum;
}

Point face_normal(const SkpFace& face, const std::vector<Point>& vertices) {
  if (face.plane) {
    const auto& p = *face.plane;
    // A stored plane with a zero normal counts as absent. The result is not unit length here; the
    // caller normalises it.
    if (std::fabs(p[0]) > 1e-12 || std::fabs(p[1]) > 1e-12 || std::fabs(p[2]) > 1e-12) return {p[0], p[1], p[2]};
  }
  return newell_normal(face.loops[0], vertices);
}

bool valid_loop(const std::vector<size_t>& loop, size_t vertex_count) {
  if (loop.size() < 3) return false;
  for (size_t i : loop) {
    if (i >= vertex_count) return false;
  }
  return true;
}

// Texture coordinates of the face's plane, through the mapping and scale.
class UvRule {
 public:
  UvRule(const SkpFace& face, const SkpModel& model, std::optional<uint64_t> material, const SkpTextureMapping* mapping) {
    if (model.materials.empty() || !material || !face.plane) return;
    auto found = model.materials.find(*material);
    if (found == model.materials.end() || !found->second.texture_name) return;
    const auto& plane = *face.plane;
    // The basis comes from the stored plane alone; a face without one stays inactive and gets zero
    // coordinates, even though its triangles can use the computed normal.
    basis_ = plane_basis(normalised({plane[0], plane[1], plane[2]}));
    active_ = true;
    scale_ = found->second.texture_scale;
    if (mapping) invert(mapping->matrix);
  }

  std::pair<float, float> at(const Point& p) const {
    if (!active_) return {0.0f, 0.0f};
    double u = dot(p, basis_.u), v = dot(p, basis_.v);
    if (inverse_) {
      const auto& m = *inverse_;
      const double s = m[0] * u + m[1] * v + m[2], t = m[3] * u + m[4] * v + m[5];
      double q = m[6] * u + m[7] * v + m[8];
      // A divisor near zero is replaced by 1 so that the perspective division yields finite
      // coordinates.
      if (std::fabs(q) < 1e-12) q = 1;
      u = s / q;
      v = t / q;
    }
    if (scale_) {
      u /= scale_->first;
      v /= scale_->second;
    }
    return {float(u), float(v)};
  }

 private:
  // The stored nine values are the matrix's columns; kept row by row inverted.
  void invert(const std::array<double, 9>& c) {
    // With c = 1 0 0, 0 1 0, 3 0 1 the matrix shifts u by 3, so its inverse takes plane coordinate
    // 5 to 2.
    const double a = c[0], b = c[3], cc = c[6];
    const double d = c[1], e = c[4], f = c[7];
    const double g = c[2], h = c[5], i = c[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + cc * (d * h - e * g);
    // Written as a negated comparison so that a NaN determinant is refused too; the plane
    // coordinates are then used without the mapping.
    if (!(std::fabs(det) >= 1e-15)) return;
    inverse_ = std::array<double, 9>{(e * i - f * h) / det,  (cc * h - b * i) / det, (b * f - cc * e) / det,
                                     (f * g - d * i) / det,  (a * i - cc * g) / det, (cc * d - a * f) / det,
                                     (d * h - e * g) / det,  (b * g - a * h) / det,  (a * e - b * d) / det};
  }

  bool active_ = false;
  Basis basis_{};
  std::optional<std::array<double, 9>> inverse_;
  std::optional<std::pair<double, double>> scale_;
};

}  // namespace

void triangulate_face(const SkpFace& face, const std::vector<Point>& vertices, const Transform& transform,
                      const SkpModel& model, std::optional<uint64_t> material, const SkpTextureMapping* mapping,
                      FaceGroup& group) {
  if (face.loops.empty() || !valid_loop(face.loops[0], vertices.size())) return;
  const Basis basis = plane_basis(normalised(face_normal(face, vertices)));
  std::vector<double> xy;
  std::vector<size_t> collected;
  std::vector<size_t> hole_starts;
  for (size_t l = 0; l < face.loops.size(); ++l) {
    const auto& loop = face.loops[l];
    if (l > 0) {
      if (!valid_loop(loop, vertices.size())) continue;
      // Hole starts count corners, not numbers in xy: after a four-cornered outer loop the first
      // hole starts at 4, although xy already holds eight values.
      hole_starts.push_back(collected.size());
    }
    for (size_t index : loop) {
      xy.push_back(dot(vertices[index], basis.u));
      xy.push_back(dot(vertices[index], basis.v));
      // Corner k of the flattened polygon is xy[2k], xy[2k + 1] and collected[k], so a skipped
      // loop must add to neither list.
      collected.push_back(index);
    }
  }
  std::vector<uint32_t> triangles = triangulate_polygon(xy, hole_starts);
  if (triangles.empty()) {
    const size_t m = face.loops[0].size();
    // The outer loop was collected first, so its corners are 0 to m - 1. Five corners give 0 1 2,
    // 0 2 3 and 0 3 4; holes are ignored.
    for (size_t i = 2; i < m; ++i) triangles.insert(triangles.end(), {0u, uint32_t(i - 1), uint32_t(i)});
  }
  const UvRule uv(face, model, material, mapping);
  for (uint32_t corner : triangles) {
    const Point& p = vertices[collected[corner]];
    const Point moved = apply(transform, p);
    // Turns z-up into y-up by a rotation, which keeps the winding: (1,2,3) becomes (1,3,-2).
    group.positions.insert(group.positions.end(), {float(moved[0]), float(moved[2]), float(-moved[1])});
    if (material) {
      // Uses the point before the transform, so moving or scaling an instance leaves its texture
      // coordinates unchanged.
      const auto [u, v] = uv.at(p);
      group.uvs.insert(group.uvs.end(), {u, v});
    }
  }
}

}  // namespace skp
