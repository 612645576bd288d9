#include "model/BoneInheritEditing.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "model/BoneWorld.h"
#include "model/Pose.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// How many ancestors each listed bone has (a cycle counts as far as it goes).
std::map<int, std::vector<BoneId>> byDepth(const std::vector<Bone>& bones, const std::vector<BoneId>& ids) {
    std::unordered_map<BoneId, std::optional<BoneId>> parentOf;
    for (const Bone& bone : bones) parentOf.emplace(bone.id, bone.parentId);  // the first of an id
    std::map<int, std::vector<BoneId>> levels;
    for (const BoneId id : ids) {
        int depth = 0;
        std::unordered_set<BoneId> seen{id};
        for (auto at = parentOf.find(id); at != parentOf.end() && at->second; at = parentOf.find(*at->second)) {
            if (!seen.insert(*at->second).second) break;
            ++depth;
        }
        levels[depth].push_back(id);
    }
    return levels;
}

}  // namespace

bool setBonesInherit(Stores& stores, const std::vector<BoneId>& ids, Inherit mode) {
    std::vector<BoneId> changing;
    for (const BoneId id : ids) {
        const Bone* bone = stores.skeleton.findBone(id);
        if (bone && bone->inherit != mode && std::find(changing.begin(), changing.end(), id) == changing.end())
            changing.push_back(id);
    }
    if (changing.empty()) return false;

    const EditScope edit(stores.history, "Set Inheritance");
    // Every bone's world placement as it is now, to be kept.
    const Pose before = computePose(stores.skeleton.state().bones, {}, nullptr, 0);
    std::unordered_map<BoneId, std::size_t> placeOf;
    for (std::size_t i = before.bones.size(); i-- > 0;) placeOf[before.bones[i].id] = i;

    // Parents before children: a level is solved under the parents as the
    // levels above left them.
    for (const auto& [depth, level] : byDepth(stores.skeleton.state().bones, changing)) {
        const Pose now = computePose(stores.skeleton.state().bones, {}, nullptr, 0);
        std::vector<std::pair<BoneId, BonePatch>> patches;
        for (const BoneId id : level) {
            const std::size_t at = placeOf.at(id);
            const Bone& bone = now.bones[at];
            const Bone* parent = nullptr;
            WorldMatrix parentWorld;
            if (bone.parentId) {
                const auto p = placeOf.find(*bone.parentId);
                if (p != placeOf.end()) {
                    parent = &now.bones[p->second];
                    parentWorld = now.world[p->second];
                }
            }
            // A bone whose parent is missing keeps its values, in any mode.
            BonePatch patch;
            patch.inherit = mode;
            if (!bone.parentId || parent) {
                const BonePose local = localForWorld(bone, mode, parent, parentWorld, before.world[at]);
                patch = BonePatch::fromPose(local);
                patch.inherit = mode;
            }
            patches.emplace_back(id, patch);
        }
        stores.skeleton.updateBones(patches);
    }
    // The mode is setup data in either mode: in animate mode the recorded
    // setup pose follows, as it does for a new parent.
    if (stores.editor.state().mode == EditorMode::Animate) {
        std::map<BoneId, BonePose> entries;
        for (const BoneId id : changing)
            if (stores.skeleton.state().setupPose.contains(id))
                if (const Bone* moved = stores.skeleton.findBone(id)) entries.emplace(id, moved->pose());
        stores.skeleton.setSetupEntries(entries);
    }
    return true;
}

}  // namespace rigwell
