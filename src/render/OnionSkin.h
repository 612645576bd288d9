#pragma once

#include <QColor>
#include <vector>

#include "model/Bone.h"
#include "model/PoseMath.h"

class QPainter;

namespace rigwell {

// The tint of the ghost `distance` steps away from the current frame (negative
// before it, positive after) when `count` ghosts lie on that side: earlier
// reddish, later greenish, each step further out fainter.
QColor onionGhostColour(int distance, int count);

// One ghost pose: every bone as a line from its joint to its tip with a dot at
// the joint, in one colour. The bones must carry fresh world values.
void drawOnionGhost(QPainter& painter, const std::vector<Bone>& bones, const WorldToScreen& worldToScreen,
                    const QColor& colour);

}  // namespace rigwell
