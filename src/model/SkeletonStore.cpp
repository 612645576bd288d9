#include "model/SkeletonStore.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "model/PoseMath.h"

namespace rigwell {

namespace {

void applyPatch(Bone& bone, const BonePatch& patch) {
    if (patch.name) bone.name = *patch.name;
    if (patch.parentId) bone.parentId = *patch.parentId;
    if (patch.x) bone.x = *patch.x;
    if (patch.y) bone.y = *patch.y;
    if (patch.rotation) bone.rotation = *patch.rotation;
    if (patch.length) bone.length = *patch.length;
    if (patch.scaleX) bone.scaleX = *patch.scaleX;
    if (patch.scaleY) bone.scaleY = *patch.scaleY;
    if (patch.skinId) bone.skinId = *patch.skinId;
}

void applyPose(Bone& bone, const BonePose& pose) {
    bone.x = pose.x;
    bone.y = pose.y;
    bone.rotation = pose.rotation;
    bone.scaleX = pose.scaleX;
    bone.scaleY = pose.scaleY;
}

// Edits in place: the per-frame pose update touches every bone, and copying
// the whole list for each of them would make a frame quadratic.
bool patchBones(std::vector<Bone>& bones, BoneId id, const BonePatch& patch) {
    bool found = false;
    for (auto& bone : bones) {
        if (bone.id != id) continue;
        applyPatch(bone, patch);
        found = true;
    }
    return found;
}

}  // namespace

Bone SkeletonStore::addBone(Bone bone) {
    bone.id = state_.boneIdCounter;
    bone._wx = bone.x;
    bone._wy = bone.y;
    bone._wrot = bone.rotation;
    state_.setupPose.erase(bone.id);
    state_.bones.push_back(bone);
    state_.boneIdCounter += 1;
    notify();
    return bone;
}

void SkeletonStore::updateBone(BoneId id, const BonePatch& patch) {
    if (patchBones(state_.bones, id, patch)) notify();
}

void SkeletonStore::updateBones(const std::vector<std::pair<BoneId, BonePatch>>& patches) {
    // Index the bones once: the per-frame pose update patches every bone.
    std::unordered_multimap<BoneId, std::size_t> positions;
    positions.reserve(state_.bones.size());
    for (std::size_t i = 0; i < state_.bones.size(); ++i) positions.emplace(state_.bones[i].id, i);
    bool changed = false;
    for (const auto& [id, patch] : patches) {
        const auto [first, last] = positions.equal_range(id);
        for (auto it = first; it != last; ++it) {
            applyPatch(state_.bones[it->second], patch);
            changed = true;
        }
    }
    if (changed) notify();
}

void SkeletonStore::deleteBone(BoneId id) {
    // One level only: grandchildren stay behind with a parentId naming nothing.
    const auto removed = std::erase_if(state_.bones, [id](const Bone& b) { return b.id == id || b.parentId == id; });
    if (removed > 0) notify();
}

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
    notify();
}

void SkeletonStore::addSkin(std::string name, std::string color) {
    state_.skins.push_back(Skin{state_.skinIdCounter, std::move(name), std::move(color)});
    state_.skinIdCounter += 1;
    notify();
}

void SkeletonStore::setActiveSkin(SkinId id) {
    state_.activeSkinId = id;
    notify();
}

void SkeletonStore::saveSetupPose() {
    std::map<BoneId, BonePose> pose;
    for (const auto& bone : state_.bones) pose[bone.id] = bone.pose();
    state_.setupPose = std::move(pose);
    notify();
}

void SkeletonStore::restoreSetupPose() {
    for (auto& bone : state_.bones) {
        const auto entry = state_.setupPose.find(bone.id);
        if (entry != state_.setupPose.end()) applyPose(bone, entry->second);
    }
    notify();
}

void SkeletonStore::refreshDerived() { computeWorldTransforms(state_.bones); }

const Bone* SkeletonStore::findBone(BoneId id) const {
    const auto it = std::find_if(state_.bones.begin(), state_.bones.end(), [id](const Bone& b) { return b.id == id; });
    return it == state_.bones.end() ? nullptr : &*it;
}

}  // namespace rigwell
