#pragma once

#include <vector>

#include "model/Bone.h"

namespace rigwell {

struct Stores;

// Sets how each listed bone inherits from its parent, in one undo step,
// keeping each bone's world position, rotation, scale and shear in the setup
// pose (as re-parenting keeps a bone where it is): its local values are
// solved again under the new mode, with the shear on its y axis. Where the
// mode cannot reach the bone's world matrix (a parent scaled to nothing,
// a scale the mode drops) the values kept are the nearest it gives.
// Children on the Rigwell rule follow their parent's new own scale. Returns
// false, with no undo step, when no listed bone changes.
bool setBonesInherit(Stores& stores, const std::vector<BoneId>& ids, Inherit mode);

}  // namespace rigwell
