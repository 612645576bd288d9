#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <vector>

#include "model/Bone.h"
#include "model/PoseMath.h"

class QPainter;

namespace rigwell {

// The tint of the ghost `distance` steps away from the current frame (negative
// before it, positive after) when `count` ghosts lie on that side: earlier
// reddish, later greenish, each step further out fainter.
QColor onionGhostColour(int distance, int count);

// Draws ghost poses: every bone as a line from its joint to its tip with round
// ends and a dot at the joint, in one translucent colour. A ghost's bones are
// drawn opaque into a layer just the size of what shows of them, which is then
// laid on with the colour's opacity: where bones cross or overlap the ghost
// does not darken, and each line stays on the raster engine's fast path for
// plain lines instead of one large stroked outline. The layer is kept for the
// next ghost, so a redraw allocates nothing.
class OnionGhostPainter {
public:
    // The bones must carry fresh world values. The painter's frame must not
    // rotate or scale (the viewport's surface frame).
    void draw(QPainter& painter, const std::vector<Bone>& bones, const WorldToScreen& worldToScreen,
              const QColor& colour);

private:
    QImage layer_;
    std::vector<QLineF> lines_;  // joint to tip, in the painter's frame
};

}  // namespace rigwell
