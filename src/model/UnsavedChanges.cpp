#include "model/UnsavedChanges.h"

#include <utility>

#include "model/AnimationStore.h"
#include "model/EditorState.h"
#include "model/FieldEquality.h"
#include "model/SkeletonStore.h"
#include "model/SlotStore.h"

namespace rigwell {

namespace {

bool samePoses(const std::map<BoneId, BonePose>& a, const std::map<BoneId, BonePose>& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !fieldEqual(i->second, j->second)) return false;
    return true;
}

}  // namespace

bool sameContent(const DocumentContent& a, const DocumentContent& b) {
    return fieldEqual(a.bones, b.bones) && fieldEqual(a.skins, b.skins) && a.activeSkinId == b.activeSkinId &&
           samePoses(a.setupPose, b.setupPose) && fieldEqual(a.slots, b.slots) &&
           fieldEqual(a.attachments, b.attachments) && a.keyframes == b.keyframes && a.duration == b.duration && a.animations == b.animations &&
           a.fps == b.fps && sameText(a.backgroundImage, b.backgroundImage) && sameText(a.audioData, b.audioData) &&
           a.audioName == b.audioName && fieldEqual(a.audioVolume, b.audioVolume) &&
           a.audioOffsetFrames == b.audioOffsetFrames;
}

UnsavedChanges::UnsavedChanges(EditorState& editor, SkeletonStore& skeleton, SlotStore& slots,
                               AnimationStore& animation)
    : editor_(editor), skeleton_(skeleton), slots_(slots), animation_(animation), clean_(currentContent()) {
    const auto check = [this] { refresh(); };
    // The editor state holds the background image, and its mode decides how the bones are written.
    subscriptions_.push_back(editor.subscribe(check));
    subscriptions_.push_back(skeleton.subscribe(check));
    subscriptions_.push_back(slots.subscribe(check));
    subscriptions_.push_back(animation.subscribe(check));
}

DocumentContent UnsavedChanges::currentContent() const {
    DocumentContent c;
    const auto& skeleton = skeleton_.state();
    c.bones = skeleton.bones;
    if (editor_.state().mode == EditorMode::Animate) {
        for (Bone& bone : c.bones) {
            const auto entry = skeleton.setupPose.find(bone.id);
            if (entry == skeleton.setupPose.end()) continue;
            bone.x = entry->second.x;
            bone.y = entry->second.y;
            bone.rotation = entry->second.rotation;
            bone.scaleX = entry->second.scaleX;
            bone.scaleY = entry->second.scaleY;
        }
    }
    c.skins = skeleton.skins;
    c.activeSkinId = skeleton.activeSkinId;
    c.setupPose = skeleton.setupPose;
    c.slots = slots_.state().slots;
    c.attachments = slots_.state().attachments;
    const auto& animation = animation_.state();
    c.keyframes = animation.keyframes;
    c.duration = animation.duration;
    c.animations = allAnimations(animation);
    c.fps = animation.fps;
    c.backgroundImage = editor_.state().backgroundImage;
    c.audioData = animation.audioData;
    c.audioName = animation.audioName;
    c.audioVolume = animation.audioVolume;
    c.audioOffsetFrames = animation.audioOffsetFrames;
    return c;
}

void UnsavedChanges::markClean() { markSaved(currentContent()); }

void UnsavedChanges::markSaved(DocumentContent written) {
    clean_ = std::move(written);
    refresh();
}

void UnsavedChanges::refresh() {
    if (replacing_ > 0) return;
    const bool modified = !sameContent(currentContent(), clean_);
    if (modified == state_.modified) return;
    state_.modified = modified;
    notify();
}

}  // namespace rigwell
