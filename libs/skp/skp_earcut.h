#pragma once
// Triangulation of a simple polygon with holes by ear clipping: the holes
// are first joined to the outer loop by bridges to a vertex each can see,
// then ears are cut off one by one.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace skp {

// Polygons with more vertices than this are not clipped (the work grows with
// the square of the count); the caller falls back to a fan.
inline constexpr size_t kMaxClippedVertices = 20000;

// `xy`: x, y of the outer loop's vertices followed by each hole's;
// `hole_starts`: the vertex position where each hole begins (ascending).
// Answers index triples into the vertex list, counter-clockwise; empty when
// the polygon has no area or cannot be triangulated.
std::vector<uint32_t> triangulate_polygon(std::span<const double> xy, std::span<const size_t> hole_starts);

}  // namespace skp
