#include "model/EditCommands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/BoneKeyTables.h"
#include "model/ShearKeying.h"
#include "model/Stores.h"

namespace rigwell {

void mirrorSelectedBones(Stores& stores, MirrorAxis axis) {
    const std::vector<BoneId> ids = stores.editor.state().selectedBoneIds;
    if (ids.empty()) return;
    const EditScope edit(stores.history, "Mirror");
    const bool animate = stores.editor.state().mode == EditorMode::Animate;
    const bool shear = animate && projectKeysShear(stores);
    for (const BoneId id : ids) {
        // In animate mode the pose shown is mirrored and keyed; in setup mode the bone itself.
        const Bone* bone = animate ? stores.pose.findBone(id) : stores.skeleton.findBone(id);
        if (!bone) continue;
        BonePose pose = bone->pose();
        if (axis == MirrorAxis::Horizontal) {
            pose.scaleX = -pose.scaleX;
        } else {
            pose.scaleY = -pose.scaleY;
        }
        if (animate) {
            stores.animation.insertKeyframe(id, poseKeyframe(shear, pose));
            continue;
        }
        BonePatch patch;
        patch.scaleX = pose.scaleX;
        patch.scaleY = pose.scaleY;
        stores.skeleton.updateBone(id, patch);
    }
}

void keySelectedBones(Stores& stores) {
    const std::vector<BoneId> ids = stores.editor.state().selectedBoneIds;
    if (ids.empty()) return;
    const EditScope edit(stores.history, "Insert Keyframe");
    const bool shear = projectKeysShear(stores);
    for (const BoneId id : ids) {
        // Looked up afresh: each insertion notifies, and a listener may change bones.
        if (const Bone* bone = stores.pose.findBone(id)) {
            stores.animation.insertKeyframe(id, poseKeyframe(shear, bone->pose()));
        }
    }
}

void clearSelectedBoneKeys(Stores& stores) {
    const std::vector<BoneId> ids = stores.editor.state().selectedBoneIds;
    if (ids.empty()) return;
    const EditScope edit(stores.history, "Clear Keyframes");
    for (const BoneId id : ids) stores.animation.clearKeyframes(id);
}

void loopKeyframes(Stores& stores) {
    // The tracks as they were at the click; the keys added below are never read.
    const Tracks tracks = stores.animation.state().tracks;
    if (tracks.empty()) return;
    const EditScope edit(stores.history, "Loop");

    int lastKey = INT_MIN;
    for (const auto& [track, keys] : tracks.entries())
        if (!keys->empty()) lastKey = std::max(lastKey, keys->rbegin()->first);

    // Each track's keys before its last one are written again, mirrored after
    // the animation's last key, so the motion runs back to where it began.
    std::int64_t lastWritten = INT_MIN;
    std::map<TrackId, std::optional<TrackKeys>> looped;
    for (const auto& [track, keys] : tracks.entries()) {
        if (keys->size() < 2) continue;
        TrackKeys grown = *keys;
        const int trackLast = keys->rbegin()->first;
        for (auto key = std::next(keys->rbegin()); key != keys->rend(); ++key) {
            // Frames read from a file can be anywhere in int's range.
            const std::int64_t target = std::int64_t{lastKey} + (std::int64_t{trackLast} - key->first);
            if (target > INT_MAX) continue;
            grown.insert_or_assign(static_cast<int>(target), key->second);
            lastWritten = std::max(lastWritten, target);
        }
        looped.emplace(track, std::move(grown));
    }
    stores.animation.replaceTracks(std::move(looped));
    // The timeline and the video end at the duration: it grows to show the
    // new keys, as far as the duration may go.
    const int duration = stores.animation.state().duration;
    if (lastWritten > duration && duration < kMaxDuration)
        stores.animation.setDuration(static_cast<int>(std::min<std::int64_t>(lastWritten, kMaxDuration)));
    stores.animation.setFrame(0);
}

void copyFirstKeyToCurrentFrame(Stores& stores) {
    const auto primary = stores.editor.state().selectedBoneId;
    if (!primary || !stores.skeleton.findBone(*primary)) return;
    const std::set<int> frames = boneKeyFrames(stores.animation.state().tracks, *primary);
    if (frames.empty()) return;
    // Every property keyed at the bone's first keyed frame.
    const KeyClip first = copyKeys(stores.animation, boneKeysAt(stores.animation, *primary, *frames.begin()));
    const EditScope edit(stores.history, "Copy First Keyframe");
    for (const auto& [ref, key] : first.keys) stores.animation.insertKey(ref.track, key);
}

void deleteSelectedBones(Stores& stores) {
    const std::vector<BoneId> ids = stores.editor.state().selectedBoneIds;
    if (ids.empty()) return;
    const EditScope edit(stores.history, "Delete Bones");
    // Every id gets its call, also one already removed with its parent: that
    // call still takes the bone's own children.
    for (const BoneId id : ids) stores.skeleton.deleteBone(id);
    stores.editor.selectBone(std::nullopt);
}

bool hasActiveAttachment(const Stores& stores, BoneId bone) {
    const auto& slots = stores.slots.state().slots;
    return std::any_of(slots.begin(), slots.end(),
                       [bone](const Slot& slot) { return slot.boneId == bone && slot.attachmentName.has_value(); });
}

void toggleAttachmentDrag(Stores& stores) {
    const auto primary = stores.editor.state().selectedBoneId;
    // A selected id that names no bone counts as no selection.
    if (primary && stores.skeleton.findBone(*primary) && hasActiveAttachment(stores, *primary)) {
        stores.editor.setAttachmentDragEnabled(!stores.editor.state().attachmentDragEnabled);
    }
}

void toggleBoneIndicators(Stores& stores) {
    stores.editor.setShowBoneIndicators(!stores.editor.state().showBoneIndicators);
}

}  // namespace rigwell
