/*
 * Puts all the stores back to defaults or loads an opened document into them. Both paths raise
 * documentGeneration before touching a store, so subscribers called along the way already see the
 * new number, and both mark the history clean only after the last change.
 */
#include "model/Stores.h"

#include <algorithm>
#include <utility>

namespace rigwell {

namespace {

// One more than the largest id, or 1 when there is none.
template <class Records, class IdOf>
int counterAfter(const Records& records, IdOf idOf) {
    // Starting from 0 makes an empty list give 1; ids 3 and 7 give 8.
    int largest = 0;
    for (const auto& record : records) largest = std::max(largest, idOf(record));
    return largest + 1;
}

}  // namespace

void Stores::resetAll() {
    ++documentGeneration;
    history.clearHistory();
    animation.reset();
    slots.reset();
    skeleton.reset();
    camera.reset();
    editor.reset();
    meshSession.edit(std::nullopt);
    history.markClean();
}

// Each assign notifies at once, so a subscriber called for the skeleton still finds the old slots
// and animations.
void Stores::replaceDocument(OpenedDocument document, std::optional<std::string> path) {
    ++documentGeneration;
    history.clearHistory();
    meshSession.edit(std::nullopt);
    skeleton.assign([&](SkeletonFields& s) {
        s.bones = std::move(document.skeleton.bones);
        s.skins = std::move(document.skeleton.skins);
        s.activeSkinId = document.skeleton.activeSkinId;
        s.setupPose = std::move(document.skeleton.setupPose);
        // Counted from the store's list, as the document's has just been moved from. The counters
        // below follow the same order.
        s.boneIdCounter = counterAfter(s.bones, [](const Bone& b) { return b.id; });
        s.skinIdCounter = counterAfter(s.skins, [](const Skin& k) { return k.id; });
        s.ikConstraints = std::move(document.skeleton.ikConstraints);
        s.ikIdCounter = counterAfter(s.ikConstraints, [](const IkConstraint& c) { return c.id; });
    });
    slots.assign([&](SlotFields& s) {
        s.slots = std::move(document.slots.slots);
        s.attachments = std::move(document.slots.attachments);
        s.nextSlotId = counterAfter(s.slots, [](const Slot& slot) { return slot.id; });
        s.attachmentSkins = std::move(document.slots.attachmentSkins);
        s.nextAttachmentSkinId = counterAfter(s.attachmentSkins, [](const AttachmentSkin& k) { return k.id; });
        s.shownSkin = 0;
    });
    animation.assign([&](AnimationFields& a) {
        // makeCurrent needs an animation at index 0, so an empty list first gets a default one.
        if (document.animations.empty()) document.animations.emplace_back();
        a.animations = std::move(document.animations);
        makeCurrent(a, 0);
        a.fps = document.fps;
        a.audioData = std::move(document.audioData);
        a.audioName = std::move(document.audioName);
        a.audioVolume = document.audioVolume;
        a.audioOffsetFrames = document.audioOffsetFrames;
        a.events = std::move(document.events);
        a.nextEventId = counterAfter(a.events, [](const EventDefinition& e) { return e.id; });
    });
    editor.assign([&](EditorFields& e) {
        e.backgroundImage = std::move(document.backgroundImage);
        e.spineExport = document.spineExport;
        e.currentProjectPath = std::move(path);
        // The selection refers to bones and keys of the document being replaced.
        e.selectedBoneId.reset();
        e.selectedBoneIds.clear();
        e.selectedKeys.clear();
    });
    // Saving comes first: restoreSetupPose then has the bones' own values to put back when the
    // file brought no setup pose.
    if (document.recordSetupPose) skeleton.saveSetupPose();
    skeleton.restoreSetupPose();
    history.clearHistory();
    history.markClean();
}

}  // namespace rigwell
