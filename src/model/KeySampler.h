#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/KeyCurve.h"

namespace rigwell {


// Progress along an eased segment at linear progress t in [0, 1], evaluated
// the way the Spine 4.1 runtime does: the Bezier is sampled at ten steps by
// forward differencing and read by linear interpolation between samples, not
// solved exactly. Linear returns t, stepped 0.
double easedProgress(const KeyCurve& curve, double t);

// The value at `time` of the runtime's Bezier segment from (time1, value1)
// to (time2, value2) with the handles (cx1, cy1) and (cx2, cy2), all in the
// timeline's own units, sampled and read the same way. easedProgress is the
// segment from (0, 0) to (1, 1).
double runtimeBezierValue(double time1, double value1, double cx1, double cy1, double cx2, double cy2, double time2,
                          double value2, double time);

}  // namespace rigwell
