#include <gtest/gtest.h>

#include <cmath>

#include "model/ScaleAim.h"

namespace rigwell {
namespace {

// The edges of aiming a scale along a bone's drawn axes: axes that cannot be
// told apart fall back to the uniform ratio of distances, a press across an
// axis keeps it, a press on the pivot changes nothing.
TEST(ScaleAim, RatiosAlongDrawnAxes) {
    struct Case {
        const char* name;
        WorldMatrix world;
        Point from, to;
        double x, y;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {"squareAlongX", {2, 0, 0, 3, 5, 5}, {10, 0}, {25, 0}, 2.5, 1},
        {"squareAlongY", {2, 0, 0, 3, 5, 5}, {0, -10}, {0, -4}, 1, 0.4},
        {"squareDiagonal", {2, 0, 0, 3, 5, 5}, {10, 10}, {20, 5}, 2, 0.5},
        {"pastThePivotMirrors", {1, 0, 0, 1, 0, 0}, {10, 0}, {-5, 0}, -0.5, 1},
        // y axis sheared 45 degrees towards x: (10, 10) is 10 along y alone.
        {"shearedAlongY", {1, s, 0, s, 0, 0}, {10, 10}, {20, 20}, 1, 2},
        {"mirroredAxes", {-1, 0, 0, -2, 0, 0}, {-10, 0}, {-30, 0}, 3, 1},
        {"nearlyAcrossXKeepsX", {1, 0, 0, 1, 0, 0}, {2, 10}, {50, 20}, 1, 2},
        {"pressOnThePivot", {1, 0, 0, 1, 0, 0}, {0, 0}, {30, 40}, 1, 1},
        {"zeroAxisIsUniform", {0, 0, 0, 1, 0, 0}, {3, 4}, {6, 8}, 2, 2},
        {"parallelAxesAreUniform", {1, 2, 0, 0, 0, 0}, {0, 5}, {0, 15}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisRatios r = drawnAxisRatios(c.world, c.from, c.to);
        EXPECT_NEAR(r.x, c.x, 1e-12);
        EXPECT_NEAR(r.y, c.y, 1e-12);
    }
}

}  // namespace
}  // namespace rigwell
