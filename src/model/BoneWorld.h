#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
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

// Whether the bone's own scale is uniform and positive and it is unsheared.
inline bool uniformUnsheared(const Bone& bone) {
    return bone.shearX == 0 && bone.shearY == 0 && bone.scaleX == bone.scaleY && bone.scaleX > 0;
}

// What placing a bone leaves for its children besides its world values and
// matrix: the turn of its x axis, and whether its matrix is a turn by _wrot
// times a uniform positive `scale` (then `turn` is that of _wrot).
struct Placing {
    AxisTurn turn;
    bool similar = false;
    double scale = 1;
};

// The bone's world values (_wx, _wy, _wrot) and matrix from its local
// values, under `parent` placed with `parentWorld` and `parentPlacing`, or as
// a root when `parent` is null. `placing` comes in with the turn the bone had
// (a cosine and sine for `turn.radians`, reused when the angle is the same)
// and leaves with the bone's.
WorldMatrix placeBone(Bone& bone, const Bone* parent, const WorldMatrix& parentWorld, const Placing& parentPlacing,
                      Placing& placing);

// A normal-mode bone, uniformly scaled and unsheared, under a parent whose
// matrix is a turn times a uniform positive scale: its matrix is one too, by
// the parent's _wrot plus its rotation, with the Rigwell rule's arithmetic
// (the parent's world scale in place of its own). The same numbers as the
// runtime's matrix product, to rounding.
inline WorldMatrix placeUniformNormal(Bone& bone, const Bone& parent, const Placing& parentPlacing, Placing& placing) {
    const double k = parentPlacing.scale;
    const double ax = bone.x * k;
    const double ay = bone.y * k;
    const double cosP = parentPlacing.turn.cos;
    const double sinP = parentPlacing.turn.sin;
    bone._wx = parent._wx + ax * cosP - ay * sinP;
    bone._wy = parent._wy + ax * sinP + ay * cosP;
    bone._wrot = parent._wrot + bone.rotation;
    const double r = bone._wrot * std::numbers::pi / 180;
    if (std::bit_cast<std::uint64_t>(r) != std::bit_cast<std::uint64_t>(placing.turn.radians)) {
        placing.turn.radians = r;
        placing.turn.cos = std::cos(r);
        placing.turn.sin = std::sin(r);
    }
    placing.similar = true;
    placing.scale = k * bone.scaleX;
    const double s = placing.scale;
    return {placing.turn.cos * s, -placing.turn.sin * s, placing.turn.sin * s, placing.turn.cos * s, bone._wx, bone._wy};
}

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
