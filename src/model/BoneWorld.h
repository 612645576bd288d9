#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "model/Bone.h"
#include "model/Pose.h"

namespace rigwell {

// World placement of one bone, every inheritance mode and shear.
//
// A bone's local matrix is that of the Spine runtime: its x axis turned by
// rotation + shearX and scaled by scaleX, its y axis turned by
// rotation + 90 + shearY and scaled by scaleY. The maths is the runtime's
// (Bone.updateWorldTransformWith, skeleton scale 1) read in the editor's axes
// (y down, angles clockwise on screen): mirroring both the inputs and the
// result through y = 0 gives the runtime's own numbers, so the same formulas
// serve both.
//
// How the rules compose in one tree:
//  - A root is placed by its local matrix at its own position, whatever its
//    mode.
//  - A bone on the Rigwell rule reads its parent's world position, world
//    rotation (_wrot) and the parent's own scale, whatever the parent's mode:
//    its offset is turned by the parent's world rotation after being scaled
//    by the parent's own scale; its world matrix is its local matrix turned by
//    the parent's world rotation plus its own rotation.
//  - A bone in one of the runtime's modes reads its parent's whole world
//    matrix, whatever the parent's mode: a Rigwell-rule parent's world matrix
//    is its world rotation times its own scale and shear.
//
// _wrot is the direction of the bone's world x axis before its own scaleX
// mirrors it (and before its own shearX turns it): for a bone on the Rigwell
// rule the parent's world rotation plus its rotation, for a bone in a
// runtime mode the angle of its world x axis less its shearX, turned half
// round where its scaleX is negative.

// The cosine and sine of the angle (in radians) of a bone's world x axis
// less any turn its parent's matrix adds, kept between calls: a bone whose
// angle comes out with the same bits again reuses them.
struct AxisTurn {
    double radians;
    double cos;
    double sin;
};

// The bone's world values (_wx, _wy, _wrot) and matrix from its local
// values, under `parent` placed with `parentWorld`, or as a root when
// `parent` is null. `turn` holds a cosine and sine for `turn.radians` and is
// updated to the bone's.
WorldMatrix placeBone(Bone& bone, const Bone* parent, const WorldMatrix& parentWorld, AxisTurn& turn);

// The matrix of a bone whose world values stand as they are (a root, or a
// bone whose parent is missing): its local matrix turned by _wrot at
// (_wx, _wy).
WorldMatrix keptWorldMatrix(const Bone& bone, AxisTurn& turn);

// The local values that put the bone, in `mode` under `parent` (null: a
// root), at the world position and matrix of `world`. Shear comes out on the
// y axis only (shearX 0). Where the parent's transform has no inverse or the
// mode cannot reach the matrix, the result is the nearest the mode gives;
// values that come out not finite keep the bone's own.
BonePose localForWorld(const Bone& bone, Inherit mode, const Bone* parent, const WorldMatrix& parentWorld,
                       const WorldMatrix& world);

// The mode's word in the project file and the Spine export ("normal"; the
// Rigwell rule is "rigwell"), and the mode a word names, if any.
std::string_view inheritWord(Inherit mode);
std::optional<Inherit> inheritByWord(std::string_view word);
// Every word, in the enum's order.
std::span<const std::string_view> inheritWords();

// Whether the bone's matrix needs more than the Rigwell rule's unsheared
// arithmetic: a runtime mode or a shear.
inline bool placedBeyondRigwellRule(const Bone& bone) {
    return bone.inherit != Inherit::Rigwell || bone.shearX != 0 || bone.shearY != 0;
}

}  // namespace rigwell
