// Ear clipping keeps the area of polygons with holes and never covers what
// lies outside them; faces follow the rules of normals, fans and texture
// coordinates.
#include <cmath>
#include <random>

#include "models/skp_fixture.h"
#include "skp/skp_earcut.h"
#include "skp/skp_mesh.h"

namespace bm::test {
namespace {

using Ring = std::vector<std::array<double, 2>>;

// Sums the signed strips between each edge and the x axis, j trailing i by one and starting at the
// last vertex to close the ring. For the unit square the sum is 2, so the area is 1. Taking the
// absolute value makes the direction of turning irrelevant.
double ring_area(const Ring& r) {
  double sum = 0;
  for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) sum += (r[j][0] - r[i][0]) * (r[i][1] + r[j][1]);
  return std::fabs(sum / 2);
}

// Counts the edges crossed by a ray from the point towards greater x; an odd number means inside.
// The direction of the ring plays no part.
bool inside_ring(const Ring& r, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
    // The first comparison lets through only edges with ends on different sides of y. A level edge
    // is thereby skipped, and the division by the height cannot be by zero.
    if ((r[i][1] > y) != (r[j][1] > y) && x < (r[j][0] - r[i][0]) * (y - r[i][1]) / (r[j][1] - r[i][1]) + r[i][0]) in = !in;
  }
  return in;
}

struct Polygon {
  const char* name;
  Ring outer;
  std::vector<Ring> holes;
};

// Triangulates and checks: the area is the outer minus the holes, every
// triangle turns the same way, and points well inside every triangle lie
// inside the polygon and outside every hole.
void expect_sound(const Polygon& p) {
  std::vector<double> xy;
  std::vector<size_t> starts;
  for (const auto& v : p.outer) xy.insert(xy.end(), {v[0], v[1]});
  double expected = ring_area(p.outer);
  for (const auto& hole : p.holes) {
    // A hole's start is counted in vertices, not in doubles: after an outer ring of four points xy
    // holds 8 values and the hole starts at 4.
    starts.push_back(xy.size() / 2);
    for (const auto& v : hole) xy.insert(xy.end(), {v[0], v[1]});
    expected -= ring_area(hole);
  }
  const std::vector<uint32_t> t = skp::triangulate_polygon(xy, starts);
  if (t.empty()) {
    // Prints the coordinates, because a random polygon has no table entry to look up.
    std::string text;
    for (size_t i = 0; i < xy.size(); i += 2) text += "(" + std::to_string(xy[i]) + ", " + std::to_string(xy[i + 1]) + ") ";
    ADD_FAILURE() << p.name << ": no triangles for " << text << " holes at " << testing::PrintToString(starts);
    return;
  }
  ASSERT_EQ(t.size() % 3, 0u);
  double area = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    const double ax = xy[2 * t[i]], ay = xy[2 * t[i] + 1], bx = xy[2 * t[i + 1]], by = xy[2 * t[i + 1] + 1];
    const double cx = xy[2 * t[i + 2]], cy = xy[2 * t[i + 2] + 1];
    // Twice the signed area, positive for a counterclockwise triangle. Outer rings given clockwise
    // must also yield such triangles.
    const double twice = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // The small negative bound allows for rounding in triangles without area, as runs of collinear
    // points can produce.
    EXPECT_GE(twice, -1e-9) << p.name << ": triangle " << i / 3 << " is turned over";
    area += twice / 2;
    // The centroid and three points nearer the corners. Each set of weights sums to 1 with none
    // below 0.2, which keeps the points off the triangle's edges, where the inside test could go
    // either way.
    for (const auto& w : std::vector<std::array<double, 3>>{{1 / 3., 1 / 3., 1 / 3.}, {0.6, 0.2, 0.2}, {0.2, 0.6, 0.2}, {0.2, 0.2, 0.6}}) {
      // A triangle without area has no inside to take points from.
      if (twice < 1e-9) break;
      const double x = w[0] * ax + w[1] * bx + w[2] * cx, y = w[0] * ay + w[1] * by + w[2] * cy;
      EXPECT_TRUE(inside_ring(p.outer, x, y)) << p.name << ": triangle " << i / 3 << " reaches outside";
      for (const auto& hole : p.holes) EXPECT_FALSE(inside_ring(hole, x, y)) << p.name << ": triangle " << i / 3 << " covers a hole";
    }
  }
  // Together with the points above this also finds overlaps, since space covered twice would make
  // the sum too large. The tolerance grows with the area once that exceeds 1.
  EXPECT_NEAR(area, expected, 1e-9 * std::max(1.0, expected)) << p.name;
}

Ring square(double x0, double y0, double size, bool clockwise = false) {
  Ring r = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  if (clockwise) std::reverse(r.begin(), r.end());
  return r;
}

TEST(Triangulation, KeepsTheAreaOfATableOfShapes) {
  // Several shapes aim at how a hole is joined to its outer ring: holes on one level, a hole whose
  // corners lie level with outer vertices at y 5 and 7, and one with its corner (10, 5) on the
  // outer edge, where 100 - 2 = 98 must remain.
  const std::vector<Polygon> shapes = {
      {"square", square(0, 0, 1), {}},
      {"clockwise square", square(0, 0, 1, true), {}},
      {"L", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, {}},
      {"comb", {{0, 0}, {7, 0}, {7, 3}, {6, 3}, {6, 1}, {5, 1}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, {}},
      {"star", {{0, 3}, {1, 1}, {3, 0}, {1, -1}, {0, -3}, {-1, -1}, {-3, 0}, {-1, 1}}, {}},
      {"collinear run", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {0, 2}}, {}},
      {"square with a hole", square(0, 0, 10), {square(2, 2, 2)}},
      {"hole turned the same way", square(0, 0, 10), {square(2, 2, 2, true)}},
      {"two holes on one line", square(0, 0, 10), {square(1, 4, 2), square(6, 4, 2)}},
      {"hole level with a vertex", {{0, 0}, {10, 0}, {10, 5}, {12, 6}, {10, 7}, {10, 10}, {0, 10}}, {square(4, 5, 2)}},
      {"holes in a concave outer", {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 3}, {4, 3}, {4, 10}, {0, 10}}, {square(1, 5, 2), square(7, 5, 2), square(4.5, 1, 1)}},
      {"hole touching its outer", square(0, 0, 10), {{{10, 5}, {8, 4}, {8, 6}}}},
  };
  for (const auto& p : shapes) expect_sound(p);
}

// Star-shaped outers around the origin (radius 5 to 10) with small regular
// holes in cells of a grid, each wholly nearer the origin than every outer
// edge: simple, and the holes apart.
TEST(Triangulation, KeepsTheAreaOfRandomPolygonsWithHoles) {
  // A fixed seed repeats the same rounds from run to run with the same standard library. The
  // distributions may give other numbers with another one.
  std::mt19937 random(45);
  std::uniform_real_distribution<double> radius(5, 10), unit(0, 1);
  for (int round = 0; round < 300; ++round) {
    Polygon p{"random", {}, {}};
    const int n = 3 + int(random() % 60);
    for (int i = 0; i < n; ++i) {
      // Vertex i lies between i and i + 0.8 steps round the circle, so the angles strictly
      // increase and no two vertices coincide.
      const double a = 2 * M_PI * (i + 0.8 * unit(random)) / n, r = radius(random);
      p.outer.push_back({r * std::cos(a), r * std::sin(a)});
    }
    double clear = 1e9;  // distance from the origin to the nearest outer edge
    for (size_t i = 0, j = p.outer.size() - 1; i < p.outer.size(); j = i++) {
      const double ex = p.outer[i][0] - p.outer[j][0], ey = p.outer[i][1] - p.outer[j][1];
      // The nearest point of the edge to the origin: the projection, clamped so that it stays
      // between the two ends.
      const double t = std::clamp(-(p.outer[j][0] * ex + p.outer[j][1] * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      clear = std::min(clear, std::hypot(p.outer[j][0] + t * ex, p.outer[j][1] + t * ey));
    }
    for (double cx = -3; cx <= 3; cx += 2) {
      for (double cy = -3; cy <= 3; cy += 2) {
        // Cells lie 2 apart and r stays below 0.9, so neighbouring holes keep a gap of at least
        // 0.2.
        const double r = 0.2 + 0.7 * unit(random), turn = unit(random);
        // Drops about four cells in ten by chance, and those whose circle would not fit within the
        // clear distance with 0.01 to spare.
        if (unit(random) < 0.4 || std::hypot(cx, cy) + r > clear - 0.01) continue;
        Ring hole;
        const int sides = 3 + int(random() % 6);
        for (int k = 0; k < sides; ++k) {
          const double a = 2 * M_PI * (k + turn) / sides;
          hole.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        // Holes come in both directions, as the triangulation must accept either.
        if (unit(random) < 0.5) std::reverse(hole.begin(), hole.end());
        p.holes.push_back(hole);
      }
    }
    expect_sound(p);
    // An ASSERT inside expect_sound leaves only that function, so the loop has to look for itself.
    // Stopping here keeps the report to one polygon.
    if (HasFailure()) {
      std::printf("failed in round %d\n", round);
      return;
    }
  }
}

// Runs one face without material, mapping or transform, so the positions depend on its loops, its
// plane and the vertices alone.
std::vector<float> face_positions(const skp::SkpFace& face, const std::vector<skp::Point>& vertices) {
  skp::SkpModel model;
  skp::FaceGroup group;
  skp::triangulate_face(face, vertices, skp::identity_transform(), model, std::nullopt, nullptr, group);
  return group.positions;
}

TEST(FaceTriangulation, NormalsFansAndShortLoops) {
  const std::vector<skp::Point> square_points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  skp::SkpFace face;
  face.loops = {{0, 1, 2, 3}};
  EXPECT_EQ(face_positions(face, square_points).size(), 18u) << "two triangles, Newell normal";

  const std::vector<skp::Point> wall = {{5, 0, 0}, {5, 2, 0}, {5, 2, 3}, {5, 0, 3}};
  // The plane x = 5 as 1 * x - 5 = 0. The wall has no extent in x, so dropping z, as for a floor,
  // would leave a line and not a square.
  face.plane = {{1, 0, 0, -5}};
  const auto positions = face_positions(face, wall);
  ASSERT_EQ(positions.size(), 18u);
  for (size_t i = 0; i < positions.size(); i += 3) EXPECT_EQ(positions[i], 5.0f) << "x stays";

  std::vector<skp::Point> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  // The wall's plane does not belong to these points and must go, so that the normal is worked out
  // from the loop.
  face.plane.reset();
  EXPECT_EQ(face_positions(face, line).size(), 18u) << "no area: the fan (0,1,2), (0,2,3)";

  face.loops = {{0, 1, 2, 3}, {0, 1}};
  EXPECT_EQ(face_positions(face, square_points).size(), 18u) << "a hole of two vertices is left out";
  face.loops = {{0, 1}};
  // With fewer than three vertices in the outer loop there is no face, unlike a short hole, which
  // is merely skipped.
  EXPECT_TRUE(face_positions(face, square_points).empty());
  face.loops = {{0, 1, 7}};
  EXPECT_TRUE(face_positions(face, square_points).empty()) << "an index outside the vertices";
}

TEST(FaceTriangulation, TextureCoordinatesFollowPlaneMappingAndScale) {
  // Kept away from the origin, so that a lost shift would show: with scale 2 and 4 both
  // coordinates run from 1 to 2.
  const std::vector<skp::Point> points = {{2, 4, 0}, {4, 4, 0}, {4, 8, 0}, {2, 8, 0}};
  skp::SkpModel model;
  skp::SkpMaterial textured;
  textured.id = 1;
  textured.texture_name = "materials/T/t.png";
  textured.texture_scale = {{2.0, 4.0}};
  model.materials[1] = textured;
  skp::SkpMaterial bare;
  bare.id = 2;
  model.materials[2] = bare;
  skp::SkpFace face;
  face.loops = {{0, 1, 2, 3}};
  face.plane = {{0, 0, 0, 1}};  // no normal stored: (0, 0, 1) for the coordinates
  struct Case {
    uint64_t material;
    std::optional<std::array<double, 9>> matrix;
    std::function<std::pair<float, float>(const skp::Point&)> expected;
  };
  // The matrix leads from texture to plane and is inverted, its shift standing in the last three
  // values. For the point (4, 8) the third case gives (4 - 1) / 2 / 2 = 0.75 and (8 - 1) / 2 / 4 =
  // 0.875. A material without texture maps to 0, 0.
  const std::vector<Case> cases = {
      {1, std::nullopt, [](const skp::Point& p) { return std::make_pair(float(p[0] / 2), float(p[1] / 4)); }},
      {1, std::array<double, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0},  // determinant 0: the plane's coordinates
       [](const skp::Point& p) { return std::make_pair(float(p[0] / 2), float(p[1] / 4)); }},
      {1, std::array<double, 9>{2, 0, 0, 0, 2, 0, 1, 1, 1},  // inverse of a scale by 2 and a shift
       [](const skp::Point& p) { return std::make_pair(float((p[0] - 1) / 2 / 2), float((p[1] - 1) / 2 / 4)); }},
      {2, std::nullopt, [](const skp::Point&) { return std::make_pair(0.0f, 0.0f); }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    skp::SkpTextureMapping mapping;
    if (cases[i].matrix) mapping.matrix = *cases[i].matrix;
    skp::FaceGroup group;
    skp::triangulate_face(face, points, skp::identity_transform(), model, cases[i].material,
                          cases[i].matrix ? &mapping : nullptr, group);
    // Asserted first, as the loop reads two coordinates for each corner.
    ASSERT_EQ(group.uvs.size(), group.positions.size() / 3 * 2) << i;
    for (size_t c = 0; c < group.positions.size() / 3; ++c) {
      // Turns the written (x, z, -y) back into the model's (x, y, z), the form the expected
      // functions take.
      const skp::Point p{group.positions[3 * c], -group.positions[3 * c + 2], group.positions[3 * c + 1]};
      const auto [u, v] = cases[i].expected(p);
      EXPECT_FLOAT_EQ(group.uvs[2 * c], u) << i;
      EXPECT_FLOAT_EQ(group.uvs[2 * c + 1], v) << i;
    }
  }
}

}  // namespace
}  // namespace bm::test
