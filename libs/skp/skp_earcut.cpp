#include "skp/skp_earcut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skp {

namespace {

struct Node {
  uint32_t index;  // vertex position in the input
  double x, y;
  int prev = -1, next = -1;
};

class Clipper {
 public:
  explicit Clipper(std::span<const double> xy) : xy_(xy) { nodes_.reserve(xy.size() / 2 * 3 / 2 + 8); }

  // A ring over vertices [begin, end), counter-clockwise (or clockwise for a
  // hole), repeated points dropped; -1 when it has no area.
  int ring(size_t begin, size_t end, bool clockwise) {
    const double area = signed_area(begin, end);
    if (area == 0) return -1;
    const bool reverse = (area < 0) != clockwise;
    int last = -1;
    for (size_t k = begin; k < end; ++k) {
      const size_t i = reverse ? end - 1 - (k - begin) : k;
      last = insert(uint32_t(i), xy_[2 * i], xy_[2 * i + 1], last);
    }
    if (last >= 0 && same(last, nodes_[size_t(last)].next)) {
      int first = nodes_[size_t(last)].next;
      remove(last);
      last = first;
    }
    return drop_degenerate(last);
  }

  bool bridge_hole(int hole, int outer) {
    const int m = rightmost(hole);
    const int r = visible_vertex(m, outer);
    if (r < 0) return false;
    split(r, m);
    return true;
  }

  // Cuts ears until three vertices are left; false when stuck.
  bool clip(int start, std::vector<uint32_t>& out) {
    int ear = start, stop = start;
    int stage = 0;
    while (n(ear).prev != n(ear).next) {
      const int prev = n(ear).prev, next = n(ear).next;
      if (is_ear(ear) || (stage == 2 && area(prev, ear, next) > 0)) {
        out.insert(out.end(), {n(prev).index, n(ear).index, n(next).index});
        remove(ear);
        ear = n(next).next;
        stop = ear;
        stage = 0;
        continue;
      }
      ear = next;
      if (ear != stop) continue;
      if (stage == 0) {
        ear = drop_degenerate(ear);
        if (ear < 0) return true;
        stop = ear;
        stage = 1;
      } else if (stage == 1) {
        stage = 2;  // no clean ear: the input crosses itself; cut any convex corner
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  Node& n(int i) { return nodes_[size_t(i)]; }

  double signed_area(size_t begin, size_t end) const {
    double sum = 0;
    for (size_t i = begin, j = end - 1; i < end; j = i++) {
      sum += (xy_[2 * j] - xy_[2 * i]) * (xy_[2 * i + 1] + xy_[2 * j + 1]);
    }
    return sum / 2;
  }

  int insert(uint32_t index, double x, double y, int after) {
    const int id = int(nodes_.size());
    nodes_.push_back({index, x, y});
    if (after < 0) {
      n(id).prev = n(id).next = id;
    } else {
      n(id).next = n(after).next;
      n(id).prev = after;
      n(n(after).next).prev = id;
      n(after).next = id;
    }
    return id;
  }

  void remove(int id) {
    n(n(id).next).prev = n(id).prev;
    n(n(id).prev).next = n(id).next;
  }

  bool same(int a, int b) { return n(a).x == n(b).x && n(a).y == n(b).y; }

  double area(int a, int b, int c) {
    return (n(b).x - n(a).x) * (n(c).y - n(a).y) - (n(b).y - n(a).y) * (n(c).x - n(a).x);
  }

  // Removes repeated and collinear points; the ring's new start or -1.
  int drop_degenerate(int start) {
    if (start < 0) return -1;
    int p = start, end = start;
    for (;;) {
      const int next = n(p).next;
      if (next == p) return -1;
      if (same(p, next) || area(n(p).prev, p, next) == 0) {
        remove(p);
        if (n(next).prev == n(next).next && n(next).next == next) return -1;
        p = end = n(next).prev;
        if (p == n(p).next) return -1;
        continue;
      }
      p = next;
      if (p == end) return p;
    }
  }

  // Inside or on the border, whatever the triangle's orientation.
  static bool inside_triangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    const double d1 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    const double d2 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const double d3 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  }

  bool is_ear(int ear) {
    const int a = n(ear).prev, c = n(ear).next;
    if (area(a, ear, c) <= 0) return false;
    const Node &A = n(a), &B = n(ear), &C = n(c);
    const double min_x = std::min({A.x, B.x, C.x}), max_x = std::max({A.x, B.x, C.x});
    const double min_y = std::min({A.y, B.y, C.y}), max_y = std::max({A.y, B.y, C.y});
    for (int p = n(c).next; p != a; p = n(p).next) {
      const Node& P = n(p);
      if (P.x < min_x || P.x > max_x || P.y < min_y || P.y > max_y) continue;
      if (same(p, a) || same(p, ear) || same(p, c)) continue;
      if (inside_triangle(A.x, A.y, B.x, B.y, C.x, C.y, P.x, P.y) && area(P.prev, p, P.next) <= 0) return false;
    }
    return true;
  }

  int rightmost(int start) {
    int best = start;
    for (int p = n(start).next; p != start; p = n(p).next) {
      if (n(p).x > n(best).x || (n(p).x == n(best).x && n(p).y < n(best).y)) best = p;
    }
    return best;
  }

  // Whether the segment from `a` toward point (x, y) starts into the
  // polygon's inside at `a` (between its two edges there).
  bool locally_inside(int a, double x, double y) {
    const Node &A = n(a), &P = n(A.prev), &N = n(A.next);
    const double to_next = (A.x - P.x) * (N.y - P.y) - (A.y - P.y) * (N.x - P.x);
    auto side = [](const Node& u, const Node& v, double px, double py) {
      return (v.x - u.x) * (py - u.y) - (v.y - u.y) * (px - u.x);
    };
    if (to_next >= 0) return side(A, N, x, y) >= 0 && side(P, A, x, y) >= 0;  // convex corner
    return side(A, N, x, y) >= 0 || side(P, A, x, y) >= 0;                   // reflex corner
  }

  // A vertex of the outer ring that the hole vertex `m` sees: the nearer end
  // of the first edge that a ray from m toward +x meets, or the vertex
  // inside that triangle closest in angle to the ray.
  int visible_vertex(int m, int outer) {
    const double mx = n(m).x, my = n(m).y;
    double hit_x = std::numeric_limits<double>::infinity();
    int candidate = -1;
    bool exact = false;  // the ray meets the ring at the candidate itself
    int p = outer;
    do {
      const Node &P = n(p), &Q = n(P.next);
      if (P.y <= my && my <= Q.y && P.y != Q.y) {  // the ray leaves the inside through an upward edge
        const double x = P.x + (my - P.y) * (Q.x - P.x) / (Q.y - P.y);
        if (x >= mx && x < hit_x) {
          hit_x = x;
          exact = P.y == my || Q.y == my;
          candidate = P.y == my ? p : Q.y == my ? P.next : P.x > Q.x ? p : P.next;
        }
      }
      p = P.next;
    } while (p != outer);
    if (candidate < 0) return -1;
    if (exact) return inside_copy(candidate, mx, my);
    const Node C = n(candidate);
    double best_tan = std::numeric_limits<double>::infinity();
    int best = -1;
    p = outer;
    do {
      const Node& P = n(p);
      if (P.x > mx && inside_triangle(mx, my, hit_x, my, C.x, C.y, P.x, P.y) && locally_inside(p, mx, my)) {
        const double t = std::fabs(my - P.y) / (P.x - mx);
        if (best < 0 || t < best_tan || (t == best_tan && P.x < n(best).x)) {
          best = p;
          best_tan = t;
        }
      }
      p = P.next;
    } while (p != outer);
    return best >= 0 ? best : candidate;
  }

  // Of the ring's vertices at `v`'s place (bridges make copies), one whose
  // inside faces (x, y).
  int inside_copy(int v, double x, double y) {
    int p = v;
    do {
      if (same(p, v) && locally_inside(p, x, y)) return p;
      p = n(p).next;
    } while (p != v);
    return v;
  }

  // Joins the hole through `m` to the outer ring at `r`: r → m … (around
  // the hole) … m' → r' → what followed r.
  void split(int r, int m) {
    const int r_next = n(r).next, m_prev = n(m).prev;
    const int m2 = int(nodes_.size());
    nodes_.push_back({n(m).index, n(m).x, n(m).y});
    const int r2 = int(nodes_.size());
    nodes_.push_back({n(r).index, n(r).x, n(r).y});
    n(r).next = m, n(m).prev = r;
    n(m_prev).next = m2, n(m2).prev = m_prev;
    n(m2).next = r2, n(r2).prev = m2;
    n(r2).next = r_next, n(r_next).prev = r2;
  }

  std::span<const double> xy_;
  std::vector<Node> nodes_;
};

}  // namespace

std::vector<uint32_t> triangulate_polygon(std::span<const double> xy, std::span<const size_t> hole_starts) {
  std::vector<uint32_t> triangles;
  const size_t count = xy.size() / 2;
  const size_t outer_end = hole_starts.empty() ? count : hole_starts[0];
  if (count > kMaxClippedVertices || outer_end < 3 || outer_end > count) return triangles;
  Clipper clipper(xy);
  int outer = clipper.ring(0, outer_end, false);
  if (outer < 0) return triangles;
  struct Hole {
    int ring;
    double right;
  };
  std::vector<Hole> holes;
  for (size_t h = 0; h < hole_starts.size(); ++h) {
    const size_t begin = hole_starts[h], end = h + 1 < hole_starts.size() ? hole_starts[h + 1] : count;
    if (begin >= end || end > count || end - begin < 3) continue;
    const int ring = clipper.ring(begin, end, true);
    if (ring < 0) continue;
    double right = -std::numeric_limits<double>::infinity();
    for (size_t i = begin; i < end; ++i) right = std::max(right, xy[2 * i]);
    holes.push_back({ring, right});
  }
  // Rightmost holes first, so each later bridge can see the ones before.
  std::stable_sort(holes.begin(), holes.end(), [](const Hole& a, const Hole& b) { return a.right > b.right; });
  for (const Hole& hole : holes) {
    if (!clipper.bridge_hole(hole.ring, outer)) return {};
  }
  if (!clipper.clip(outer, triangles)) return {};
  return triangles;
}

}  // namespace skp
