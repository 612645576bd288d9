/*
 * Evaluates eased segments by stepping along a cubic Bezier in ten equal parameter steps and
 * reading values off the straight chords between samples. easedProgress hands a Bezier curve to
 * runtimeBezierValue as the unit segment; that gets the nine inner points from bezierSamples and
 * interpolates in the chord that holds the time. Nothing is kept between calls.
 */
#include "model/KeySampler.h"

#include <array>
#include <utility>

namespace rigwell {

namespace {

constexpr int kBezierSteps = 9;  // samples after the start; the end key is the tenth

// The runtime's curve samples for a segment from (x0, y0) to (x3, y3) with
// handles (x1, y1) and (x2, y2), computed with its forward-differencing
// constants.
std::array<std::pair<double, double>, kBezierSteps> bezierSamples(double x0, double y0, double x1, double y1,
                                                                   double x2, double y2, double x3, double y3) {
    // With a step h of 0.1, the factors are 3h = 0.3, 3h^2 = 0.03 and 6h^3 = 0.006. Rounding or
    // refining them differently would move the samples off the runtime's.
    const double tmpx = (x0 - x1 * 2 + x2) * 0.03;
    const double tmpy = (y0 - y1 * 2 + y2) * 0.03;
    const double dddx = ((x1 - x2) * 3 - x0 + x3) * 0.006;
    const double dddy = ((y1 - y2) * 3 - y0 + y3) * 0.006;
    double ddx = tmpx * 2 + dddx;
    double ddy = tmpy * 2 + dddy;
    double dx = (x1 - x0) * 0.3 + tmpx + dddx * 0.16666667;
    double dy = (y1 - y0) * 0.3 + tmpy + dddy * 0.16666667;
    double x = x0 + dx;
    double y = y0 + dy;
    std::array<std::pair<double, double>, kBezierSteps> samples;
    for (auto& sample : samples) {
        sample = {x, y};
        // Each difference takes the next higher one before that one advances; swapping the order
        // would skip ahead a step.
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

double runtimeBezierValue(double time1, double value1, double cx1, double cy1, double cx2, double cy2, double time2,
                          double value2, double time) {
    const auto samples = bezierSamples(time1, value1, cx1, cy1, cx2, cy2, time2, value2);
    if (samples[0].first > time) return between(time1, value1, samples[0].first, samples[0].second, time);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].first >= time)
            return between(samples[i - 1].first, samples[i - 1].second, samples[i].first, samples[i].second, time);
    }
    // The last chord ends at the given end point, not at a tenth accumulated sample.
    return between(samples.back().first, samples.back().second, time2, value2, time);
}

double easedProgress(const KeyCurve& curve, double t) {
    switch (curve.kind) {
        case KeyCurve::Kind::Linear: return t;
        // Holds 0 even at t = 1, so the next value has to come from the next key.
        case KeyCurve::Kind::Stepped: return 0;
        case KeyCurve::Kind::Bezier: break;
    }
    return runtimeBezierValue(0, 0, curve.x1, curve.y1, curve.x2, curve.y2, 1, 1, t);
}

}  // namespace rigwell
