#pragma once

#include <optional>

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

// The link from the parent's joint, then the shape, in `color`; a selected or
// hovered bone's shape is filled more strongly.
void drawBoneShape(QPainter& painter, const Bone& bone, const Bone* parent, const QColor& color, bool emphasised,
                   const WorldToScreen& worldToScreen);

}  // namespace rigwell
