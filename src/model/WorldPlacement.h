#pragma once

#include <array>
#include <optional>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/Slot.h"

namespace rigwell {

// Where an image attachment lies on its posed bone, given the bone's world
// matrix (the pose's `world` entry for it).
//
// A bone in one of the runtime's modes places the image as the runtime's
// region attachment does: the image at half its pixel size times its own
// scale, turned by its rotation and centred on its offset, all in the bone's
// own frame, then carried by the bone's whole world matrix (shear and
// non-uniform scale included).
//
// A bone on the Rigwell rule places it as it always has: centred on its offset
// in the frame turned by the bone's and the image's rotation, the offset not
// scaled by the bone, the image sized by the product of its and the bone's
// scale and mirrored where that is negative. When the bone's matrix is more
// than its turn and scale (a bone with shear), what that places is carried
// about the joint by the rest of the matrix, so the image shears with it.
struct RegionPlacement {
    // The image's own rectangle, (0, 0) to (width, height) in image units with
    // y down, onto the world.
    WorldMatrix map;
    // The Rigwell rule with nothing beyond turn and scale: the drawing and the
    // hit test take the turned box as they always have.
    bool plain = false;
};

// None when a value is not finite.
std::optional<RegionPlacement> placeRegion(const Attachment& attachment, const Bone& bone, const WorldMatrix& world);

// The image's four corners in the world: top-left, top-right, bottom-right,
// bottom-left of the image.
std::array<Point, 4> regionCorners(const Attachment& attachment, const Bone& bone, const WorldMatrix& world);

// Whether the screen point lies on the image (edges included).
bool hitTestRegion(double px, double py, const Attachment& attachment, const Bone& bone, const WorldMatrix& world,
                   const WorldToScreen& worldToScreen, double zoom);

// The world point of the bone's tip: along its x axis by its length, through
// its matrix; a bone on the Rigwell rule scales the direction's world x and y
// by its own scale as it always has.
Point boneTip(const Bone& bone, const WorldMatrix& world);

// The bone hit test of hitTestBone with each bone's tip through its matrix
// (`world` parallel to `bones`).
std::optional<std::size_t> hitTestBone(Point screen, const std::vector<Bone>& bones,
                                       const std::vector<WorldMatrix>& world, const WorldToScreen& worldToScreen);

// How the attachment's offset follows a drag: the linear map from a move in
// the world to the move of its offset that keeps the image under the
// pointer (its translation is 0). For the Rigwell rule's plain placement the
// turn back by the bone's and the attachment's rotation, as always; none
// when the bone's matrix cannot be undone.
std::optional<WorldMatrix> offsetPerWorldMove(const Attachment& attachment, const Bone& bone,
                                              const WorldMatrix& world);

// For the Rigwell rule: what the bone's matrix does beyond its world turn and
// own scale, as a map about the joint; none when that is nothing (every bone
// of a file without shear), or when the turn and scale cannot be undone.
std::optional<WorldMatrix> rigwellExtra(const Bone& bone, const WorldMatrix& world);

}  // namespace rigwell
