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

}  // namespace rigwell
