/*
 * Tells a drag what it acts on: the one attachment it may grab, and the selected bones it should
 * change. The first search goes from selected bone to slot to named attachment and returns none at
 * the first missing link; the second thins the selection out by parent. Neither keeps anything
 * between calls.
 */
#include "views/viewport/ViewportTargets.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/Stores.h"

namespace rigwell {

std::optional<DraggableAttachment> findDraggableAttachment(const Stores& stores) {
    const auto& selected = stores.editor.state().selectedBoneId;
    if (!selected) return std::nullopt;
    const auto& slots = stores.slots.state().slots;
    // Only the first slot with a name counts: if that name matches none of the slot's attachments,
    // the result is none and the bone's later slots are not tried.
    const auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) {
        return s.boneId == *selected && s.attachmentName && !s.attachmentName->empty();
    });
    if (slot == slots.end()) return std::nullopt;
    const Bone* bone = stores.pose.findBone(*selected);
    if (!bone) return std::nullopt;
    const auto& attachments = stores.slots.state().attachments;
    const auto attachment = std::find_if(attachments.begin(), attachments.end(), [&](const Attachment& a) {
        return a.slotId == slot->id && a.name == *slot->attachmentName;
    });
    if (attachment == attachments.end()) return std::nullopt;
    // The bone lies in the pose's list, beside its matrix.
    const Pose& pose = stores.pose.pose();
    const auto place = static_cast<std::size_t>(bone - pose.bones.data());
    const WorldMatrix world = place < pose.world.size() ? pose.world[place] : worldMatrix(*bone);
    return DraggableAttachment{&*slot, bone, &*attachment, world};
}

std::vector<BoneId> topLevelSelection(const EditorFields& editor, const std::vector<Bone>& bones) {
    if (editor.selectedBoneIds.empty()) {
        if (editor.selectedBoneId) return {*editor.selectedBoneId};
        return {};
    }
    const std::unordered_set<BoneId> members(editor.selectedBoneIds.begin(), editor.selectedBoneIds.end());
    // The first bone with an id is the one every lookup finds.
    std::unordered_map<BoneId, const Bone*> byId;
    for (const Bone& bone : bones) byId.try_emplace(bone.id, &bone);

    std::vector<BoneId> result;
    for (BoneId id : editor.selectedBoneIds) {
        const auto found = byId.find(id);
        // Only the direct parent counts: in a chain 1, 2, 3 with 1 and 3 selected, bone 3's parent
        // 2 is not a member, so both stay. An id without a bone stays too.
        const bool parentSelected = found != byId.end() && found->second->parentId &&
                                    members.contains(*found->second->parentId);
        if (!parentSelected) result.push_back(id);
    }
    return result;
}

}  // namespace rigwell
