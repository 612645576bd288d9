#include "model/KeySampler.h"

#include <array>
#include <utility>

namespace rigwell {

namespace {

constexpr int kBezierSteps = 9;  // samples after the start; the end key is the tenth

// The runtime's curve samples for a segment from (0, 0) to (1, 1) with the
// given handles, computed with its forward-differencing constants.
std::array<std::pair<double, double>, kBezierSteps> bezierSamples(const KeyCurve& c) {
    const double tmpx = (0 - c.x1 * 2 + c.x2) * 0.03;
    const double tmpy = (0 - c.y1 * 2 + c.y2) * 0.03;
    const double dddx = ((c.x1 - c.x2) * 3 - 0 + 1) * 0.006;
    const double dddy = ((c.y1 - c.y2) * 3 - 0 + 1) * 0.006;
    double ddx = tmpx * 2 + dddx;
    double ddy = tmpy * 2 + dddy;
    double dx = c.x1 * 0.3 + tmpx + dddx * 0.16666667;
    double dy = c.y1 * 0.3 + tmpy + dddy * 0.16666667;
    double x = dx;
    double y = dy;
    std::array<std::pair<double, double>, kBezierSteps> samples;
    for (auto& sample : samples) {
        sample = {x, y};
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
        x += dx;
        y += dy;
    }
    return samples;
}

double between(double x0, double y0, double x1, double y1, double t) {
    return y0 + (t - x0) / (x1 - x0) * (y1 - y0);
}

}  // namespace

double easedProgress(const KeyCurve& curve, double t) {
    switch (curve.kind) {
        case KeyCurve::Kind::Linear: return t;
        case KeyCurve::Kind::Stepped: return 0;
        case KeyCurve::Kind::Bezier: break;
    }
    const auto samples = bezierSamples(curve);
    if (samples[0].first > t) return between(0, 0, samples[0].first, samples[0].second, t);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].first >= t)
            return between(samples[i - 1].first, samples[i - 1].second, samples[i].first, samples[i].second, t);
    }
    return between(samples.back().first, samples.back().second, 1, 1, t);
}

}  // namespace rigwell
