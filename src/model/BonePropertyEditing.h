#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"

namespace rigwell {

struct Stores;

// The numeric members the properties panel edits.
enum class BoneNumberField { X, Y, Length, Rotation, ScaleX, ScaleY, ShearX, ShearY };

// One property edit. Consecutive edits of the same field of the same bone
// (typing a number, arrow clicks) are one undo step. In animate mode a
// numeric edit also keys the bone at the current frame (a Length edit's key
// carries the new length; the key carries the shear once the project keys
// shear, which a shear edit makes it do). Returns false, changing nothing, when no bone has
// the id or the value is not finite.
bool editBoneNumber(Stores& stores, BoneId id, BoneNumberField field, double value);
bool editBoneName(Stores& stores, BoneId id, const std::string& name);

// The bones offered as a new parent, in bone-list order: every bone except
// the bone itself and its descendants, so that no choice can make a cycle.
std::vector<BoneId> parentCandidates(const std::vector<Bone>& bones, BoneId id);

// Hangs the bone under `parent` (none for a root) keeping its world position
// and rotation. One undo step; no keyframe. Returns false, changing nothing,
// when the bone is missing or the parent is the bone or one of its descendants.
bool reparentBone(Stores& stores, BoneId id, std::optional<BoneId> parent);

}  // namespace rigwell
