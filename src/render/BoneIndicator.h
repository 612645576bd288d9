#pragma once

#include <string>

#include "model/Bone.h"
#include "model/EditorState.h"
#include "model/PoseMath.h"

class QFont;
class QPainter;

namespace rigwell {

// The joint marker of one bone: coloured disc, keyframe rings, name label and
// the rotate arc. `skin` may be null.
void drawBoneIndicator(QPainter& painter, const Bone& bone, const Skin* skin, bool selected, bool hovered, Tool tool,
                       EditorMode mode, bool keyed, const WorldToScreen& worldToScreen);

// How far from its joint a marker reaches on screen, rings and edge included,
// when it carries no label or arc (neither selected nor hovered).
inline constexpr int kBoneMarkerReach = 16;

// Whether the marker of a bone whose joint lies at (x, y) on screen, with its
// name label when `labelled` and its rotate arc when `rotateArc`, can touch
// the area from (0, 0) to (width, height). Errs on the side of yes: a cheap
// test that lets a large rig skip the bones far out of view.
bool boneIndicatorReaches(double x, double y, double width, double height, const std::string& name, bool labelled,
                          bool rotateArc);

// The label font: 10 px JetBrains Mono, or the system's monospaced face.
const QFont& boneLabelFont();

}  // namespace rigwell
