#pragma once

#include "model/CameraStore.h"
#include "model/Pose.h"

namespace rigwell {

// How much a bone's own scaleX and scaleY are multiplied by when the scale
// tool's pointer goes from `from` to `to` (world offsets from the pivot),
// aimed along the bone's drawn axes: the columns of its world matrix `world`
// at the press.
//
// Both offsets are read in those axes (which shear may skew). An axis the
// press lay along takes the ratio of the pointer's reach along it, sign
// included, so the end of that axis follows the pointer and dragging past the
// pivot mirrors it; an axis the press lay (nearly) across is kept at 1. Every
// world column of a bone is its own scale on that axis times a matrix that
// does not depend on it, whatever its inheritance mode, so multiplying the
// scale by the ratio multiplies the drawn axis by it exactly.
//
// Where the axes cannot be told apart (an axis of no length, or both along
// one line) it is the uniform ratio of the distances, |to| / |from|, on both.
// `from` of no length gives 1, 1.
struct AxisRatios {
    double x = 1;
    double y = 1;
};
AxisRatios drawnAxisRatios(const WorldMatrix& world, Point from, Point to);

}  // namespace rigwell
