/*
 * Turns bone-list and viewport gestures into edits of the skeleton, slot, animation and editor
 * stores bundled in Stores. The functions open an EditScope on the shared history before they
 * write, so the writes of one call form one undo step; drag calls that build the same EditKey join
 * one step. Duplicating works from snapshots: bones and slots are added one source at a time while
 * tracks gather in a working set, and parents, setup entries and tracks are stored once the copies
 * exist. In animate mode, dragging existing bones writes keyframes made from the shown pose
 * instead of changing the bones.
 */
#include "model/MeshEditing.h"
#include "model/BoneEditing.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "model/ShearKeying.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

bool contains(const std::vector<BoneId>& ids, BoneId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Gives the first position of the id, or nothing when no bone has it, so callers must test the
// result before using it as an index.
std::optional<int> indexOf(const std::vector<Bone>& bones, BoneId id) {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].id == id) return static_cast<int>(i);
    }
    return std::nullopt;
}

// The source's tracks for its copy, the translate keys offset as the copy is.
void copyTracks(Tracks& tracks, const Tracks& before, BoneId source, BoneId copy) {
    // Reads from the untouched set and writes to the working one, so tracks added for earlier
    // copies are not picked up again.
    for (const TrackId id : tracksOfBone(before, source)) {
        TrackKeys keys = *before.find(id);
        if (id.kind == TrackKind::BoneTranslate) {
            for (auto& [frame, key] : keys) {
                // With the offset of 16, a key at (10, 4) becomes (26, 20). Unshifted keys would
                // put the copy back on the source's values at keyed frames.
                key.value.numbers[0] += kDuplicateOffset;
                key.value.numbers[1] += kDuplicateOffset;
            }
        }
        tracks.set({id.kind, copy}, std::move(keys));
    }
}

// Gives the copy the source's slots, each with its attachments, the same
// active attachment and the source slot's tracks. Slot names are unique over
// every slot existing now.
void copySlots(SlotStore& slots, Tracks& tracks, const Tracks& tracksBefore, const SlotFields& before, BoneId source,
               BoneId copy) {
    // Walks the snapshot rather than the live store, because addSlot below grows the live list.
    for (const Slot& slot : before.slots) {
        if (slot.boneId != source) continue;
        const auto isTaken = [&slots](const std::string& candidate) {
            // Read anew on each call, so slots added for earlier copies count as taken too.
            const auto& current = slots.state().slots;
            return std::any_of(current.begin(), current.end(), [&](const Slot& s) { return s.name == candidate; });
        };
        const Slot added = slots.addSlot(copy, copyName(slot.name, isTaken));
        SlotPatch colour;
        colour.color = slot.color;
        slots.updateSlot(added.id, colour);
        for (const Attachment& attachment : before.attachments) {
            // meshCopy gets the live attachment list, which includes those just added, and both
            // the working tracks and the tracks from before the edit.
            if (attachment.slotId == slot.id)
                slots.addAttachment(added.id, meshCopy(attachment, slots.state().attachments, tracks, tracksBefore));
        }
        // Comes after the attachments, so the source's active name is the last one written to the
        // slot.
        slots.setSlotAttachment(added.id, slot.attachmentName);
        // Slot keys pass over unchanged, so the copy can share the source's key set. Translate
        // keys in copyTracks cannot, as they are shifted.
        for (const auto& [id, keys] : tracksBefore.entries())
            if (trackKind(id.kind).target == TrackTarget::Slot && id.target == slot.id)
                tracks.setShared({id.kind, added.id}, keys);
    }
}

}  // namespace

// Counts up from 0 and stops at the first gap: with bone_0 and bone_2 taken the result is bone_1.
std::string freeBoneName(const std::vector<Bone>& bones) {
    std::set<std::string> taken;
    for (const Bone& bone : bones) taken.insert(bone.name);
    // n bones take at most n of the names bone_0 .. bone_n.
    for (std::size_t n = 0;; ++n) {
        std::string name = "bone_" + std::to_string(n);
        if (!taken.count(name)) return name;
    }
}

// The suffix is added to the name as it stands: "arm" gives "arm_copy", then "arm_copy_2", while
// copying "arm_copy" gives "arm_copy_copy". The loop ends only when isTaken refuses a candidate,
// so the predicate must leave some name free.
std::string copyName(std::string_view name, const std::function<bool(const std::string&)>& isTaken) {
    const std::string base = std::string(name) + "_copy";
    if (!isTaken(base)) return base;
    for (long long k = 2;; ++k) {
        std::string candidate = base + "_" + std::to_string(k);
        if (!isTaken(candidate)) return candidate;
    }
}

std::vector<BoneId> duplicateBones(Stores& stores, const std::vector<BoneId>& ids) {
    const EditScope edit(stores.history, "Duplicate Bones");

    // Everything is read as it was before the first copy is made.
    const std::vector<Bone> bones = stores.skeleton.state().bones;
    const std::map<BoneId, BonePose> setupBefore = stores.skeleton.state().setupPose;
    const SlotFields slotsBefore = stores.slots.state();
    // Kept apart from the working set below, so a lookup of a source's keys never meets keys made
    // for a copy.
    const Tracks tracksBefore = stores.animation.state().tracks;

    // Filtering the bone list, not the ids, gives list order and makes a repeated id yield a
    // single copy.
    std::vector<Bone> sources;
    std::copy_if(bones.begin(), bones.end(), std::back_inserter(sources),
                 [&](const Bone& b) { return contains(ids, b.id); });
    if (sources.empty()) return {};

    std::set<std::string> takenNames;
    for (const Bone& b : bones) takenNames.insert(b.name);
    const auto nameTaken = [&takenNames](const std::string& n) { return takenNames.count(n) > 0; };

    std::map<BoneId, BoneId> copyOf;
    std::vector<BoneId> created;
    std::map<BoneId, BonePose> newSetupEntries;
    // Collects the new tracks of every copy and is stored once, after the loops.
    Tracks tracks = tracksBefore;

    for (const Bone& source : sources) {
        Bone copy = source;
        copy.name = copyName(source.name, nameTaken);
        // Two sources with the same name must not get the same copy name, so each new name is
        // reserved at once.
        takenNames.insert(copy.name);
        copy.x = source.x + kDuplicateOffset;
        copy.y = source.y + kDuplicateOffset;
        // The copy still carries its source's id and parent here. The bone returned by the store
        // has the new id, which the steps below use.
        const Bone added = stores.skeleton.addBone(copy);
        copyOf[source.id] = added.id;
        created.push_back(added.id);

        const auto setup = setupBefore.find(source.id);
        if (setup != setupBefore.end()) {
            // The recorded setup pose may differ from the bone's current values, so it gets its
            // own shift.
            BonePose entry = setup->second;
            entry.x += kDuplicateOffset;
            entry.y += kDuplicateOffset;
            newSetupEntries[added.id] = entry;
        } else {
            // The added bone already has the shifted x and y, so no offset is added again.
            newSetupEntries[added.id] = added.pose();
        }

        copySlots(stores.slots, tracks, tracksBefore, slotsBefore, source.id, added.id);
        copyTracks(tracks, tracksBefore, source.id, added.id);
    }

    // A parent's copy may be made after its child's, so parents are remapped
    // once every copy exists.
    for (const Bone& source : sources) {
        if (!source.parentId) continue;
        const auto parentCopy = copyOf.find(*source.parentId);
        // A parent that was not duplicated stays the parent. With B under A, copying both puts B's
        // copy under A's copy, while copying B alone leaves its copy under A.
        if (parentCopy == copyOf.end()) continue;
        BonePatch patch;
        patch.parentId.emplace(parentCopy->second);
        stores.skeleton.updateBone(copyOf[source.id], patch);
    }

    stores.skeleton.setSetupEntries(newSetupEntries);
    stores.animation.setTracks(std::move(tracks));
    stores.editor.selectBones(created);
    return created;
}

void removeBones(Stores& stores, const std::vector<BoneId>& ids) {
    const EditScope edit(stores.history, "Remove Bones");
    // Read before deleting: a deleted bone's id may still be in the selection.
    const auto& selected = stores.editor.state().selectedBoneIds;
    const bool touchesSelection =
        std::any_of(ids.begin(), ids.end(), [&](BoneId id) { return contains(selected, id); });
    // Called for every id even when a parent's deletion already took the bone:
    // the call still removes that bone's own direct children.
    for (BoneId id : ids) stores.skeleton.deleteBone(id);
    // The whole selection goes, not just the removed bones: with 3 and 5 selected, removing 5 also
    // deselects 3.
    if (touchesSelection) stores.editor.selectBone(std::nullopt);
}

bool moveBoneOnto(Stores& stores, BoneId dragged, BoneId target) {
    const auto& bones = stores.skeleton.state().bones;
    const auto from = indexOf(bones, dragged);
    const auto to = indexOf(bones, target);
    // Tested before the EditScope opens, so a drop that moves nothing opens no edit.
    if (!from || !to || *from == *to) return false;
    const EditScope edit(stores.history, "Reorder Bones");
    stores.skeleton.reorderBones(*from, *to);
    return true;
}

}  // namespace rigwell

namespace rigwell {

Bone createBone(Stores& stores, Bone bone) {
    const EditScope edit(stores.history, "Create Bone");
    const Bone created = stores.skeleton.addBone(std::move(bone));
    stores.editor.selectBone(created.id);
    return created;
}

namespace {
// The field of the drag's key that sets a new bone's step apart from a move.
constexpr int kNewBoneField = 1;
}  // namespace

// The key must match the one in stretchNewBone in all three parts. For drag 7 both end in (7, 1),
// whereas dragBones uses (7, 0) and so keeps a step of its own.
Bone createBone(Stores& stores, Bone bone, std::int64_t drag) {
    const EditScope edit(stores.history, "Create Bone", EditKey{kBoneDragEdit, drag, kNewBoneField});
    const Bone created = stores.skeleton.addBone(std::move(bone));
    stores.editor.selectBone(created.id);
    return created;
}

void stretchNewBone(Stores& stores, std::int64_t drag, BoneId id, double length, double rotation) {
    const EditScope edit(stores.history, "Create Bone", EditKey{kBoneDragEdit, drag, kNewBoneField});
    // Only the fields set in the patch are meant to change, so the new bone's position stays where
    // the press put it.
    BonePatch patch;
    patch.length = length;
    patch.rotation = rotation;
    stores.skeleton.updateBone(id, patch);
}

void dragBones(Stores& stores, std::int64_t drag, const std::vector<std::pair<BoneId, BonePatch>>& patches) {
    const EditScope edit(stores.history, "Drag Bones", EditKey{kBoneDragEdit, drag, 0});
    // Outside animate mode the patches go straight to the bones and no key is written.
    if (stores.editor.state().mode != EditorMode::Animate) {
        stores.skeleton.updateBones(patches);
        return;
    }
    // In animate mode a drag keys what it moves at the current frame: the
    // pose shown is computed from the keys.
    std::vector<std::pair<BoneId, BonePose>> poses;
    for (const auto& [id, patch] : patches) {
        const Bone* posed = stores.pose.findBone(id);
        if (!posed) continue;
        // Starts from the pose on screen and overlays the patched fields, because a keyframe takes
        // a whole pose. A bone shown at (10, 5) with a patch of x = 12 is keyed at (12, 5). Fields
        // other than these five are not taken from the patch.
        BonePose pose = posed->pose();
        if (patch.x) pose.x = *patch.x;
        if (patch.y) pose.y = *patch.y;
        if (patch.rotation) pose.rotation = *patch.rotation;
        if (patch.scaleX) pose.scaleX = *patch.scaleX;
        if (patch.scaleY) pose.scaleY = *patch.scaleY;
        poses.emplace_back(id, pose);
    }
    // Keys are inserted only after every pose has been read, so no pose is read from a
    // half-updated animation.
    const bool shear = projectKeysShear(stores);
    for (const auto& [id, pose] : poses) stores.animation.insertKeyframe(id, poseKeyframe(shear, pose));
}

void finishBoneDrag(Stores& stores, std::int64_t drag) {
    const EditorFields& editor = stores.editor.state();
    // Outside animate mode dragBones has already changed the bones themselves, so the release has
    // nothing to key and opens no edit.
    if (editor.selectedBoneIds.empty() || editor.mode != EditorMode::Animate) return;
    const EditScope edit(stores.history, "Drag Bones", EditKey{kBoneDragEdit, drag, 0});
    // Every selected bone is keyed, also when the drag moved nothing.
    std::vector<std::pair<BoneId, BonePose>> poses;
    for (BoneId id : editor.selectedBoneIds) {
        // A selected id with no bone in the shown pose is skipped.
        if (const Bone* bone = stores.pose.findBone(id)) poses.emplace_back(id, bone->pose());
    }
    const bool shear = projectKeysShear(stores);
    for (const auto& [id, pose] : poses) stores.animation.insertKeyframe(id, poseKeyframe(shear, pose));
}

}  // namespace rigwell
