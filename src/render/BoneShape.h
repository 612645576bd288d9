#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QLineF>
#include <QPointF>
#include <QSize>
#include <QTransform>

#include <QColor>

#include "model/Bone.h"
#include "model/PoseMath.h"

class QPainter;

namespace rigwell {

// A bone seen as a bone: a tapered shape from its joint to its tip (its
// length along its world rotation), widest a short way from the joint, and a
// thin line from its joint back to its parent's joint.

// The corners of the shape on screen, joint first, then one side, the tip
// and the other side; none when the bone has no length on screen (its joint
// marker alone shows it) or its world values are not finite.
struct BoneShapeOutline {
    Point joint, left, tip, right;
};
std::optional<BoneShapeOutline> boneShapeOutline(const Bone& bone, const WorldToScreen& worldToScreen);

// How wide the shape is at its widest for a bone `length` pixels long on screen.
double boneShapeWidth(double length);

// The colour of a bone's shape, link and marker: the selected or hovered
// colour, else its skin's.
QColor boneColor(const Skin* skin, bool selected, bool hovered);

// Whether the shape of `bone`, and its link to `parent`, may touch the area
// from (0, 0) to (width, height); errs on the side of yes.
bool boneShapeReaches(const Bone& bone, const Bone* parent, const WorldToScreen& worldToScreen, double width,
                      double height);

// Bones drawn as bones, gathered by look: each bone's link from its parent's
// joint, then its shape, in its colour; a selected or hovered bone's shape is
// filled more strongly. All of them are filled into one layer laid on at
// once, kept while the shapes stay the same: a rig of a thousand bones costs
// a few milliseconds, not a rasterising pass per bone.
class BoneShapeBatch {
public:
    void add(const Bone& bone, const Bone* parent, const QColor& color, bool emphasised,
             const WorldToScreen& worldToScreen);
    // Links first, then shapes, each look in the order it first came.
    void draw(QPainter& painter) const;

private:
    struct Look {
        QRgb color;
        bool emphasised;
        std::vector<QPointF> shapes;  // four corners per bone
        std::vector<QLineF> links;
    };
    Look& look(const QColor& color, bool emphasised);
    std::uint64_t contentKey(QSize size, const QTransform& transform, qreal ratio) const;
    std::vector<Look> looks_;
};

}  // namespace rigwell
