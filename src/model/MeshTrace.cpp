/*
 * Turns an opacity mask into an outline polygon, and such a polygon into a triangulated mesh.
 * Tracing thresholds and grows the mask, walks the pixel borders of one shape to get a ring of
 * corners, then searches for the tolerance that thins the ring to the vertex budget. Building the
 * mesh is a separate step, which places an outline in image pixels by the corners of a rectangle
 * mesh.
 */
#include "model/MeshTrace.h"

#include <algorithm>
#include <cmath>

#include "model/MeshTriangulation.h"

namespace rigwell {

namespace {

// The mask grown by `padding` pixels in every direction (a square).
std::vector<std::uint8_t> grown(const AlphaMask& mask, int padding, std::uint8_t threshold) {
    const int w = mask.width, h = mask.height;
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Pixels beyond the end of a short alpha list stay empty.
    for (std::size_t i = 0; i < inside.size() && i < mask.alpha.size(); ++i) inside[i] = mask.alpha[i] > threshold;
    if (padding <= 0) return inside;
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x); };
    // Growing along rows and then growing that result along columns gives the full square with
    // fewer reads: for padding 2, at most 5 + 5 per pixel instead of 25.
    std::vector<std::uint8_t> rows(inside.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dx = -padding; dx <= padding && !rows[at(x, y)]; ++dx)
                if (x + dx >= 0 && x + dx < w && inside[at(x + dx, y)]) rows[at(x, y)] = 1;
    std::vector<std::uint8_t> out(inside.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dy = -padding; dy <= padding && !out[at(x, y)]; ++dy)
                if (y + dy >= 0 && y + dy < h && rows[at(x, y + dy)]) out[at(x, y)] = 1;
    return out;
}

// Follows the cracks between filled and empty pixels around the first shape
// met from the top, the filled side on the right: the corners where it turns.
std::vector<Point> traceCracks(const std::vector<std::uint8_t>& inside, int w, int h) {
    // Places outside the image read as empty, so a shape touching the border is closed along it.
    const auto filled = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h &&
               inside[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] != 0;
    };
    int sx = -1, sy = -1;
    for (int y = 0; y < h && sx < 0; ++y)
        for (int x = 0; x < w; ++x)
            if (filled(x, y)) {
                sx = x;
                sy = y;
                break;
            }
    if (sx < 0) return {};
    std::vector<Point> corners;
    // The walk runs on pixel corners, not pixels. It starts at the top-left corner of the first
    // filled pixel, heading right along its top edge.
    int x = sx, y = sy, dx = 1, dy = 0;
    // Each of the (w + 1) * (h + 1) corners can be left in four directions, which bounds the walk.
    const std::size_t limit = 4 * (static_cast<std::size_t>(w) + 1) * (static_cast<std::size_t>(h) + 1);
    for (std::size_t steps = 0; steps < limit; ++steps) {
        // The heading turned clockwise on screen, as y points down: right (1, 0) gives down (0,
        // 1).
        const int rx = -dy, ry = dx;
        // The two pixels beyond the corner, either side of the heading: going right from corner
        // (5, 3) they are (5, 2) on the left and (5, 3) on the right.
        const bool aheadLeft = filled(x + (dx - rx - 1) / 2, y + (dy - ry - 1) / 2);
        const bool aheadRight = filled(x + (dx + rx - 1) / 2, y + (dy + ry - 1) / 2);
        int ndx = dx, ndy = dy;
        // The left pixel is tested first, so pixels that touch only diagonally are joined into one
        // outline.
        if (aheadLeft) {
            ndx = -rx;
            ndy = -ry;
        } else if (!aheadRight) {
            ndx = rx;
            ndy = ry;
        }
        // The first step goes straight on, so the start corner is recorded by the steps == 0 test.
        // A lone pixel at (0, 0) gives (0, 0), (1, 0), (1, 1), (0, 1).
        if (ndx != dx || ndy != dy || steps == 0) corners.push_back({static_cast<double>(x), static_cast<double>(y)});
        dx = ndx;
        dy = ndy;
        x += dx;
        y += dy;
        // Only one of the four pixels around the start corner is filled, so the walk meets it
        // again only once the outline is closed.
        if (x == sx && y == sy) break;
    }
    return corners;
}

double segmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Marks in `keep` the points needed between `first` and `last`, whose own marks the caller sets. A
// run without inner points leaves `worst` at -1 and ends the recursion.
void simplifyRun(const std::vector<Point>& points, std::size_t first, std::size_t last, double tolerance,
                 std::vector<std::uint8_t>& keep) {
    double worst = -1;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        const double d = segmentDistance(points[i], points[first], points[last]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst > tolerance) {
        keep[at] = 1;
        simplifyRun(points, first, at, tolerance, keep);
        simplifyRun(points, at, last, tolerance, keep);
    }
}

// Douglas-Peucker on the closed outline, split at its first point and the
// point farthest from it.
std::vector<Point> simplified(const std::vector<Point>& ring, double tolerance) {
    const std::size_t n = ring.size();
    std::size_t far = 0;
    double farthest = -1;
    for (std::size_t i = 1; i < n; ++i) {
        const double d = std::hypot(ring[i].x - ring[0].x, ring[i].y - ring[0].y);
        if (d > farthest) {
            farthest = d;
            far = i;
        }
    }
    // The first point is repeated at index n so that the second run can end where the ring began;
    // the copy is left out of the result.
    std::vector<Point> closed(ring);
    closed.push_back(ring[0]);
    std::vector<std::uint8_t> keep(closed.size(), 0);
    keep[0] = keep[far] = keep[n] = 1;
    simplifyRun(closed, 0, far, tolerance, keep);
    simplifyRun(closed, far, n, tolerance, keep);
    std::vector<Point> out;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(ring[i]);
    return out;
}

}  // namespace

std::vector<Point> traceOutline(const AlphaMask& mask, int vertexCount, int padding, std::uint8_t threshold) {
    if (mask.width <= 0 || mask.height <= 0) return {};
    const auto inside = grown(mask, padding, threshold);
    const std::vector<Point> ring = traceCracks(inside, mask.width, mask.height);
    const auto count = static_cast<std::size_t>(std::max(3, vertexCount));
    if (ring.size() <= count) return ring;
    // The smallest tolerance that leaves no more than the count, by halving.
    double low = 0, high = std::hypot(mask.width, mask.height);
    // No point lies farther than the image's diagonal from a segment, so this keeps just the two
    // split points and `best` fits the count from the start.
    std::vector<Point> best = simplified(ring, high);
    for (int step = 0; step < 40; ++step) {
        const double middle = (low + high) / 2;
        auto candidate = simplified(ring, middle);
        if (candidate.size() <= count) {
            best = std::move(candidate);
            high = middle;
        } else {
            low = middle;
        }
    }
    return best;
}

// Needs at least four rectangle vertices, else at() throws. Each point goes along the top and left
// edges by its uv, so a turned rectangle works too: pixel (50, 50) of a 200 x 100 image has uv
// (0.25, 0.5), and with corners (10, 20), (110, 20) and (10, 70) lands at (35, 45).
MeshData meshFromOutline(const MeshData& rectangle, const std::vector<Point>& outline, int imageWidth,
                         int imageHeight) {
    MeshData mesh;
    mesh.id = rectangle.id;
    const Point topLeft = rectangle.vertices.at(0), topRight = rectangle.vertices.at(1),
                bottomLeft = rectangle.vertices.at(3);
    for (const Point& p : outline) {
        const double u = imageWidth > 0 ? p.x / imageWidth : 0;
        const double v = imageHeight > 0 ? p.y / imageHeight : 0;
        mesh.uvs.push_back({u, v});
        mesh.vertices.push_back({topLeft.x + u * (topRight.x - topLeft.x) + v * (bottomLeft.x - topLeft.x),
                                 topLeft.y + u * (topRight.y - topLeft.y) + v * (bottomLeft.y - topLeft.y)});
    }
    mesh.hull = static_cast<int>(outline.size());
    // When triangulation fails, the mesh still has its vertices, uvs and hull, but no triangles.
    if (auto triangles = triangulateMesh(mesh.vertices, mesh.hull, {})) mesh.triangles = std::move(triangles.value());
    return mesh;
}

}  // namespace rigwell
