#include "model/ScaleAim.h"

#include <algorithm>
#include <cmath>

namespace rigwell {

namespace {

// An axis takes part in the drag when the press's reach along it is at least
// this share of the reach along the other: about 14 degrees off the other
// axis for square axes.
constexpr double kAxisShare = 0.25;
// Unit axes whose cross product is smaller than this are taken as one line.
constexpr double kParallel = 1e-6;

}  // namespace

AxisRatios drawnAxisRatios(const WorldMatrix& world, Point from, Point to) {
    const double reach0 = std::hypot(from.x, from.y);
    if (!(reach0 > 0)) return {};
    const double uniform = std::hypot(to.x, to.y) / reach0;
    const double lengthX = std::hypot(world.a, world.c);
    const double lengthY = std::hypot(world.b, world.d);
    if (!(lengthX > 0) || !(lengthY > 0) || !std::isfinite(lengthX) || !std::isfinite(lengthY))
        return {uniform, uniform};
    const double ax = world.a / lengthX;
    const double cx = world.c / lengthX;
    const double by = world.b / lengthY;
    const double dy = world.d / lengthY;
    const double cross = ax * dy - by * cx;
    if (!(std::abs(cross) > kParallel)) return {uniform, uniform};
    // The offset p = u X + v Y in the unit axes X, Y.
    const auto along = [&](Point p) {
        return Point{(p.x * dy - p.y * by) / cross, (p.y * ax - p.x * cx) / cross};
    };
    const Point start = along(from);
    const Point now = along(to);
    const double larger = std::max(std::abs(start.x), std::abs(start.y));
    AxisRatios ratios;
    if (std::abs(start.x) >= kAxisShare * larger) ratios.x = now.x / start.x;
    if (std::abs(start.y) >= kAxisShare * larger) ratios.y = now.y / start.y;
    return ratios;
}

}  // namespace rigwell
