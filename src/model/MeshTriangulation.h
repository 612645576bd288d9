#pragma once

#include <array>
#include <vector>

#include "base/Result.h"
#include "model/CameraStore.h"

namespace rigwell {

// The triangles of a mesh: the constrained Delaunay triangulation of its
// vertices with the hull (the first `hull` vertices, an outline in order)
// and the edges as constraints, keeping only the triangles inside the hull.
// Every vertex index of the result refers to `vertices`. Fails, saying what,
// when the hull has fewer than 3 vertices, an index is out of range, two
// vertices coincide, a vertex lies outside the hull, the hull crosses itself
// or an edge crosses another constraint.
Result<std::vector<std::array<int, 3>>> triangulateMesh(const std::vector<Point>& vertices, int hull,
                                                        const std::vector<std::array<int, 2>>& edges);

}  // namespace rigwell
