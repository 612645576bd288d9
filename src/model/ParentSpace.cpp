/*
 * Inverts a bone's placement by undoing its steps backwards: the parent's position first, then its
 * rotation, and its scale last.
 */
#include "model/ParentSpace.h"

#include <cmath>
#include <numbers>

namespace rigwell {

Point worldToParentLocal(const Bone& parent, double wx, double wy) {
    const double phi = -parent._wrot * std::numbers::pi / 180.0;
    const double dx = wx - parent._wx;
    const double dy = wy - parent._wy;
    return {(dx * std::cos(phi) - dy * std::sin(phi)) / parent.scaleX,
            (dx * std::sin(phi) + dy * std::cos(phi)) / parent.scaleY};
}

}  // namespace rigwell
