#pragma once

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/Pose.h"

namespace rigwell {

// A world point in the space a bone's local x and y live in, that of its
// parent: the parent's world position and rotation (its cached world fields,
// which must be current) and its own scale are undone. An axis whose parent
// scale is 0 has no inverse and comes out not finite; callers keep that axis.
Point worldToParentLocal(const Bone& parent, double wx, double wy);

// The same for a child in any inheritance mode: a child on the Rigwell rule
// as above, a child in one of the runtime's modes in its parent's whole world
// matrix `parentWorld` (the pose's), whose inverse is undone.
Point worldToParentSpace(const Bone& child, const Bone& parent, const WorldMatrix& parentWorld, double wx, double wy);

}  // namespace rigwell
