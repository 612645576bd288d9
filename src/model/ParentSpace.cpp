/*
 * Carries world points back into the space of a bone's x and y, by undoing the parent's turn and
 * scale or by inverting a 2 x 2 matrix.
 */
#include "model/ParentSpace.h"

#include <cmath>
#include <numbers>

namespace rigwell {

Point worldToParentLocal(const Bone& parent, double wx, double wy) {
    const double phi = -parent._wrot * std::numbers::pi / 180.0;
    const double dx = wx - parent._wx;
    const double dy = wy - parent._wy;
    // The turn is undone first because the scale acts along the parent's own axes.
    return {(dx * std::cos(phi) - dy * std::sin(phi)) / parent.scaleX,
            (dx * std::sin(phi) + dy * std::cos(phi)) / parent.scaleY};
}

Point worldToParentSpace(const Bone& child, const Bone& parent, const WorldMatrix& m, double wx, double wy) {
    if (child.inherit == Inherit::Rigwell) return worldToParentLocal(parent, wx, wy);
    const double det = m.a * m.d - m.b * m.c;
    const double dx = wx - m.x;
    const double dy = wy - m.y;
    return {(dx * m.d - dy * m.b) / det, (dy * m.a - dx * m.c) / det};
}

}  // namespace rigwell
