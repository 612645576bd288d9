/*
 * Holds the edits of the skeleton's bones, skins and setup pose. The mutating methods change
 * state_ in place and then pass notify a mask of what changed. For patches that mask is gathered
 * field by field, so writing equal values adds no bits. refreshDerived recomputes the cached world
 * values only for the Bones or Pose bits, so a new field that affects placement must report one of
 * them.
 */
#include "model/SkeletonStore.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "model/PoseMath.h"

namespace rigwell {

namespace {

// Assigns only on a difference and returns `bit` then, else 0, so that calls can be or-ed
// together.
template <class T>
ChangeMask put(T& field, const T& value, ChangeMask bit) {
    if (field == value) return 0;
    field = value;
    return bit;
}

ChangeMask putNumber(double& field, double value) {
    // Bit-for-bit: NaN stays NaN without counting as a change each time.
    if (field == value || (field != field && value != value)) return 0;
    field = value;
    return SkeletonChange::Pose;
}

// Applies the patch; returns the bits of what it changed.
ChangeMask applyPatch(Bone& bone, const BonePatch& patch) {
    ChangeMask changed = 0;
    if (patch.name) changed |= put(bone.name, *patch.name, SkeletonChange::Bones);
    if (patch.parentId) changed |= put(bone.parentId, *patch.parentId, SkeletonChange::Bones);
    if (patch.x) changed |= putNumber(bone.x, *patch.x);
    if (patch.y) changed |= putNumber(bone.y, *patch.y);
    if (patch.rotation) changed |= putNumber(bone.rotation, *patch.rotation);
    if (patch.length) changed |= putNumber(bone.length, *patch.length);
    if (patch.scaleX) changed |= putNumber(bone.scaleX, *patch.scaleX);
    if (patch.scaleY) changed |= putNumber(bone.scaleY, *patch.scaleY);
    if (patch.skinId) changed |= put(bone.skinId, *patch.skinId, SkeletonChange::Bones);
    if (patch.shearX) changed |= putNumber(bone.shearX, *patch.shearX);
    if (patch.shearY) changed |= putNumber(bone.shearY, *patch.shearY);
    // Carries both bits, unlike the other fields, which report either Bones or Pose.
    if (patch.inherit) changed |= put(bone.inherit, *patch.inherit, SkeletonChange::Bones | SkeletonChange::Pose);
    return changed;
}

// Copies the transform only; the bone's length, name and parent stay as they are.
void applyPose(Bone& bone, const BonePose& pose) {
    bone.x = pose.x;
    bone.y = pose.y;
    bone.rotation = pose.rotation;
    bone.scaleX = pose.scaleX;
    bone.scaleY = pose.scaleY;
    bone.shearX = pose.shearX;
    bone.shearY = pose.shearY;
}

// Edits in place: the per-frame pose update touches every bone, and copying
// the whole list for each of them would make a frame quadratic.
ChangeMask patchBones(std::vector<Bone>& bones, BoneId id, const BonePatch& patch) {
    ChangeMask changed = 0;
    for (auto& bone : bones) {
        // No early exit: every bone with this id is patched, as the multimap in updateBones also
        // allows.
        if (bone.id == id) changed |= applyPatch(bone, patch);
    }
    return changed;
}

}  // namespace

Bone SkeletonStore::addBone(Bone bone) {
    bone.id = state_.boneIdCounter;
    // Starting values for the cache: computeWorldTransforms leaves a bone whose parent is missing
    // with what it already has.
    bone._wx = bone.x;
    bone._wy = bone.y;
    bone._wrot = bone.rotation;
    // A setup entry already stored under this id must not pass to the new bone.
    state_.setupPose.erase(bone.id);
    state_.bones.push_back(bone);
    state_.boneIdCounter += 1;
    notify(SkeletonChange::Bones | SkeletonChange::SetupPose);
    // The returned copy has the new id but is separate from the list, so its world values are
    // still the local ones set above.
    return bone;
}

void SkeletonStore::updateBone(BoneId id, const BonePatch& patch) {
    notify(patchBones(state_.bones, id, patch));
}

void SkeletonStore::updateBones(const std::vector<std::pair<BoneId, BonePatch>>& patches) {
    // Index the bones once: the per-frame pose update patches every bone.
    std::unordered_multimap<BoneId, std::size_t> positions;
    positions.reserve(state_.bones.size());
    for (std::size_t i = 0; i < state_.bones.size(); ++i) positions.emplace(state_.bones[i].id, i);
    ChangeMask changed = 0;
    for (const auto& [id, patch] : patches) {
        const auto [first, last] = positions.equal_range(id);
        for (auto it = first; it != last; ++it) changed |= applyPatch(state_.bones[it->second], patch);
    }
    notify(changed);
}

void SkeletonStore::deleteBone(BoneId id) {
    // One level only: grandchildren stay behind with a parentId naming nothing.
    const auto removed = std::erase_if(state_.bones, [id](const Bone& b) { return b.id == id || b.parentId == id; });
    if (removed > 0) notify(SkeletonChange::Bones);
}

// The bone ends up at index `to`: in a b c d, moving 0 to 2 gives b c a d, and 2 to 0 gives c a b
// d.
void SkeletonStore::reorderBones(int from, int to) {
    auto& bones = state_.bones;
    const int count = static_cast<int>(bones.size());
    // The caller checks the indices; out of range must still not corrupt the list.
    if (from < 0 || from >= count || to < 0 || to >= count) return;
    if (from == to) return;
    const auto first = bones.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    notify(SkeletonChange::Bones);
}

void SkeletonStore::addSkin(std::string name, std::string color) {
    state_.skins.push_back(Skin{state_.skinIdCounter, std::move(name), std::move(color)});
    state_.skinIdCounter += 1;
    notify(SkeletonChange::Skins);
}

// The id is stored without a lookup in the skins.
void SkeletonStore::setActiveSkin(SkinId id) {
    if (state_.activeSkinId == id) return;
    state_.activeSkinId = id;
    notify(SkeletonChange::Skins);
}

// Builds a fresh map, so entries of bones no longer in the list disappear, whereas setSetupEntries
// merges and keeps the others.
void SkeletonStore::saveSetupPose() {
    std::map<BoneId, BonePose> pose;
    for (const auto& bone : state_.bones) pose[bone.id] = bone.pose();
    state_.setupPose = std::move(pose);
    notify(SkeletonChange::SetupPose);
}

void SkeletonStore::setSetupEntries(const std::map<BoneId, BonePose>& entries) {
    if (entries.empty()) return;
    for (const auto& [id, pose] : entries) state_.setupPose[id] = pose;
    notify(SkeletonChange::SetupPose);
}

// Bones without a setup entry keep their present pose. Notifies Pose even if the values were
// equal.
void SkeletonStore::restoreSetupPose() {
    for (auto& bone : state_.bones) {
        const auto entry = state_.setupPose.find(bone.id);
        if (entry != state_.setupPose.end()) applyPose(bone, entry->second);
    }
    notify(SkeletonChange::Pose);
}

// Skin and setup pose changes do not move bones, so they skip the recomputation.
void SkeletonStore::refreshDerived(ChangeMask changed) {
    if (changed & (SkeletonChange::Bones | SkeletonChange::Pose)) computeWorldTransforms(state_.bones);
}

// A linear search giving the first match or null. The pointer leads into the bone list, so do not
// keep it across an add, delete or reorder.
const Bone* SkeletonStore::findBone(BoneId id) const {
    const auto it = std::find_if(state_.bones.begin(), state_.bones.end(), [id](const Bone& b) { return b.id == id; });
    return it == state_.bones.end() ? nullptr : &*it;
}

}  // namespace rigwell
