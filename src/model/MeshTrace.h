#pragma once

#include <cstdint>
#include <vector>

#include "model/CameraStore.h"
#include "model/Mesh.h"

namespace rigwell {

// An image's opacity: one byte per pixel, rows top to bottom.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

// The outline of the image's opaque pixels (alpha above `threshold`), grown by
// `padding` pixels and kept inside the image, simplified (Douglas-Peucker) to
// at most `vertexCount` (at least 3) points: in image pixels, x right and y
// down, in order around the outline. Of several separate shapes, the one met
// first from the top. Empty when no pixel is opaque.
std::vector<Point> traceOutline(const AlphaMask& mask, int vertexCount, int padding, std::uint8_t threshold = 0);

// The mesh made of a traced outline over the image of `mesh` (a mesh made
// from the image's region, whose first four vertices are the image's
// corners): the outline as the hull, its places and uvs read from the
// image's corners, triangulated. Keeps the id; drops weights.
MeshData meshFromOutline(const MeshData& rectangle, const std::vector<Point>& outline, int imageWidth,
                         int imageHeight);

}  // namespace rigwell
