#pragma once

#include <QPainter>

#include "model/PoseMath.h"

namespace rigwell {

struct Stores;

// The IK constraints over the posed bones, under the bone markers: each
// acting chain as a broad amber band from its first joint through its
// joints to its tip, a dashed line from the tip to the target, and the
// target as a ring with a cross. A constraint that does nothing is not drawn.
void drawIkMarks(QPainter& painter, const Stores& stores, const WorldToScreen& toScreen);

}  // namespace rigwell
