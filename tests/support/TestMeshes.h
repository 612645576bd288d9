#pragma once

// Meshes as the runtime comparison tests lay them out by hand.

#include <cmath>
#include <numbers>

#include "model/Mesh.h"

namespace rigwell::testing {

// A hexagon with a vertex inside, in a bone's frame, uvs across it; not yet
// triangulated.
inline MeshData hexagon(int id, double radius) {
    MeshData mesh;
    mesh.id = id;
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3;
        mesh.vertices.push_back({radius * std::cos(a) + 5, radius * std::sin(a) - 3});
        mesh.uvs.push_back({0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
    }
    mesh.vertices.push_back({6, -2});
    mesh.uvs.push_back({0.55, 0.55});
    mesh.hull = 6;
    mesh.edges = {{0, 6}};
    return mesh;
}

}  // namespace rigwell::testing
