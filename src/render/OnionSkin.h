#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

#include "model/Bone.h"
#include "model/Pose.h"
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
// plain lines instead of one large stroked outline. The dots are stamped into
// the layer from coverage masks that Qt drew once per eighth-pixel position,
// far cheaper than turning each curve into a polygon anew. The layer and the
// masks are kept for the next ghost, so a redraw allocates nothing.
class OnionGhostPainter {
public:
    // The bones must carry fresh world values. The painter's frame must not
    // rotate or scale (the viewport's surface frame).
    void draw(QPainter& painter, const std::vector<Bone>& bones, const WorldToScreen& worldToScreen,
              const QColor& colour);
    // The same with each bone's tip through its world matrix (`world`
    // parallel to `bones`, the pose's).
    void draw(QPainter& painter, const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
              const WorldToScreen& worldToScreen,
              const QColor& colour);

    // Dot masks are drawn at this many positions per pixel along each axis;
    // a dot between them blends the four around it.
    static constexpr int kDotPhases = 8;

private:
    // A dot's antialiased coverage, 0..255, drawn by Qt with its centre at
    // (half + phase / kDotPhases) on both axes of a square of `side` pixels;
    // phases run from 0 to kDotPhases, one pixel further, inclusive.
    struct DotMask {
        int half = 0;
        int side = 0;
        std::vector<std::uint8_t> coverage;
    };
    struct DotMasks {
        double radius = 0;  // in the painter's units; 0 before first use
        double ratio = 1;   // device pixels per unit
        std::array<DotMask, (kDotPhases + 1) * (kDotPhases + 1)> byPhase;
    };
    const DotMask& dotMask(DotMasks& masks, double radius, double ratio, int phaseX, int phaseY);
    // Lays one dot of `radius` units per line over the layer's pixels inside
    // `used`, in `colour` (opaque); `at` maps a line to its dot's centre in
    // layer pixels.
    template <class At>
    void stampDots(DotMasks& masks, double radius, double ratio, QRgb colour, const QRect& used, const At& at);

    QImage layer_;
    std::vector<QLineF> lines_;  // joint to tip, in the painter's frame
    DotMasks tipMasks_;
    DotMasks jointMasks_;
};

}  // namespace rigwell
