#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "model/Bone.h"

namespace rigwell {

struct Stores;

// How far a duplicate is shifted from its source, in x and in y.
inline constexpr double kDuplicateOffset = 16;

// The copy-name rule: N_copy if free, else N_copy_k with the smallest free k >= 2.
std::string copyName(std::string_view name, const std::function<bool(const std::string&)>& isTaken);

// A new bone's name: "bone_N" with the smallest N that no bone has.
std::string freeBoneName(const std::vector<Bone>& bones);

// The bone-list actions. Each is one undo step when it changes the document,
// and none when it does not.

// Copies the listed bones (taken in bone-list order) with their setup entries,
// slots, attachments and keyframes, and selects the copies. Returns their ids
// in creation order (empty when none of the ids names a bone).
std::vector<BoneId> duplicateBones(Stores& stores, const std::vector<BoneId>& ids);

// Deletes each listed bone in order (each with its direct children). Clears
// the selection when any listed bone was selected. Slots, attachments,
// keyframes and setup entries stay in their stores.
void removeBones(Stores& stores, const std::vector<BoneId>& ids);

// Moves `dragged` to the position of `target` in the bone list: after it when
// dropped on a row below, before it when dropped on a row above. Returns false,
// without an undo step, when either bone is missing or they are the same.
bool moveBoneOnto(Stores& stores, BoneId dragged, BoneId target);

// The bone tool's click: adds the bone (its id is given by the store) and
// selects it. Returns the bone as added.
Bone createBone(Stores& stores, Bone bone);

// The bone tool's press: the same, in the undo step of the drag numbered
// `drag`, which the moves of stretchNewBone join, so that drawing a bone out
// is one step.
Bone createBone(Stores& stores, Bone bone, std::int64_t drag);
// A move of that drag: the new bone's length and turn (its setup values).
void stretchNewBone(Stores& stores, std::int64_t drag, BoneId id, double length, double rotation);

// One move of a viewport drag of bones; every move of the drag numbered
// `drag` (unique per press) joins one undo step.
void dragBones(Stores& stores, std::int64_t drag, const std::vector<std::pair<BoneId, BonePatch>>& patches);

// The release of that drag: in animate mode every selected bone is keyed at
// the current frame, in the drag's step.
void finishBoneDrag(Stores& stores, std::int64_t drag);

}  // namespace rigwell
