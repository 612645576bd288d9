// Replacing the document in the stores with an opened project.
#include <algorithm>

#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// One more than the largest id, or 1 when there is none.
template <class Records, class IdOf>
int counterAfter(const Records& records, IdOf idOf) {
    int largest = 0;
    for (const auto& record : records) largest = std::max(largest, idOf(record));
    return largest + 1;
}

}  // namespace

void loadProjectDocument(Stores& stores, ProjectDocument document, std::optional<std::string> path) {
    const bool recordSetupPose = !document.setupPose || document.setupPose->empty();
    ++stores.documentGeneration;
    const UnsavedChanges::Replacing replacing(stores.changes);

    stores.skeleton.assign([&](SkeletonFields& s) {
        s.bones = document.bones ? std::move(*document.bones) : std::vector<Bone>{};
        s.skins = document.skins ? std::move(*document.skins) : SkeletonFields{}.skins;
        s.activeSkinId = document.activeSkinId ? *document.activeSkinId : s.skins.empty() ? 0 : s.skins.front().id;
        s.setupPose = document.setupPose ? std::move(*document.setupPose) : std::map<BoneId, BonePose>{};
        s.boneIdCounter = counterAfter(s.bones, [](const Bone& b) { return b.id; });
        s.skinIdCounter = counterAfter(s.skins, [](const Skin& k) { return k.id; });
    });
    stores.slots.assign([&](SlotFields& s) {
        s.slots = document.slots ? std::move(*document.slots) : std::vector<Slot>{};
        s.attachments = document.attachments ? std::move(*document.attachments) : std::vector<Attachment>{};
        s.nextSlotId = counterAfter(s.slots, [](const Slot& slot) { return slot.id; });
    });
    stores.animation.assign([&](AnimationFields& a) {
        const AnimationFields defaults;
        if (document.animations) {
            a.animations = std::move(*document.animations);
        } else {
            Animation only;
            only.keyframes = document.keyframes ? std::move(*document.keyframes) : KeyframeTable{};
            only.duration = document.duration.value_or(defaults.duration);
            a.animations = {std::move(only)};
        }
        // The first animation is the one worked on after opening.
        Animation& first = a.animations.front();
        a.keyframes = std::move(first.keyframes);
        a.slotKeys = std::move(first.slotKeys);
        a.duration = first.duration;
        first.keyframes = {};
        first.slotKeys = {};
        a.current = 0;
        a.fps = document.fps.value_or(defaults.fps);
        a.frame = 0;
        a.playing = false;
        a.audioData = std::move(document.audioData);
        a.audioName = std::move(document.audioName);
        a.audioVolume = document.audioVolume.value_or(defaults.audioVolume);
        a.audioOffsetFrames = document.audioOffsetFrames.value_or(defaults.audioOffsetFrames);
    });
    stores.editor.assign([&](EditorFields& e) {
        e.backgroundImage = std::move(document.backgroundImage);
        e.currentProjectPath = std::move(path);
        e.selectedBoneId.reset();
        e.selectedBoneIds.clear();
    });
    if (recordSetupPose) stores.skeleton.saveSetupPose();
    stores.skeleton.restoreSetupPose();
    stores.history.clearHistory();
}

}  // namespace rigwell
