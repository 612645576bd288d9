/*
 * Edits animations, key eases and slot images across the stores, checking requests before an
 * EditScope opens here so that a refused or pointless one leaves no undo step. Adding, duplicating
 * and deleting take a full copy of the list from allAnimations(), change it and hand it back
 * through replaceAnimations(). Switching goes straight to the store, outside the undo history.
 */
#include "model/AnimationEditing.h"

#include <map>
#include <string_view>
#include <utility>

#include "model/BoneKeyTables.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

int animationCount(const Stores& stores) { return static_cast<int>(stores.animation.state().animations.size()); }

// Puts the list in place as one undo step, then shows the chosen animation.
void replaceAnimations(Stores& stores, std::string_view edit, std::vector<Animation> list, int current) {
    const EditScope step(stores.history, edit);
    stores.animation.setAnimations(std::move(list), current);
}

}  // namespace

bool animationNameFree(const Stores& stores, const std::string& name, int except) {
    if (name.empty()) return false;
    const auto& list = stores.animation.state().animations;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (static_cast<int>(i) != except && list[i].name == name) return false;
    return true;
}

std::string freeAnimationName(const Stores& stores, const std::string& base) {
    if (animationNameFree(stores, base)) return base;
    // Each n gives a new name and the list is finite, so the loop ends. An empty base is never
    // free and yields " 2".
    for (int n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (animationNameFree(stores, candidate)) return candidate;
    }
}

void switchAnimation(Stores& stores, int index) {
    // The current index is let through: choosing it again still stops playback and returns to
    // frame 0.
    if (index < 0 || index >= animationCount(stores)) return;
    stores.animation.stop();
    stores.animation.selectAnimation(index);
}

void newAnimation(Stores& stores, const std::string& name) {
    if (!animationNameFree(stores, name)) return;
    // allAnimations() puts the current animation's live tracks back into its entry; the store's
    // own list holds that entry without them, so copying it directly would lose the keys.
    std::vector<Animation> list = allAnimations(stores.animation.state());
    Animation added;
    added.name = name;
    added.duration = stores.animation.state().duration;
    list.push_back(std::move(added));
    const int index = static_cast<int>(list.size()) - 1;
    replaceAnimations(stores, "New Animation", std::move(list), index);
}

void duplicateAnimation(Stores& stores, const std::string& name) {
    if (!animationNameFree(stores, name)) return;
    std::vector<Animation> list = allAnimations(stores.animation.state());
    Animation copy = currentAnimation(stores.animation.state());
    copy.name = name;
    list.push_back(std::move(copy));
    const int index = static_cast<int>(list.size()) - 1;
    replaceAnimations(stores, "Duplicate Animation", std::move(list), index);
}

bool renameAnimation(Stores& stores, int index, const std::string& name) {
    if (index < 0 || index >= animationCount(stores)) return false;
    // Keeping the same name succeeds without an undo step.
    if (stores.animation.state().animations[static_cast<std::size_t>(index)].name == name) return true;
    if (!animationNameFree(stores, name, index)) return false;
    const EditScope step(stores.history, "Rename Animation");
    stores.animation.renameAnimation(index, name);
    return true;
}

bool deleteAnimation(Stores& stores, int index) {
    const int count = animationCount(stores);
    if (count <= 1 || index < 0 || index >= count) return false;
    std::vector<Animation> list = allAnimations(stores.animation.state());
    list.erase(list.begin() + index);
    // `current` and `index` count in the list before the removal, and count - 2 is the last index
    // left after it. With 4 animations and 3 current, deleting 1 gives 2, the same animation moved
    // down; deleting 3 gives min(3, 2) = 2, the new last one.
    const int current = stores.animation.state().current;
    // The one shown stays shown; deleting the shown one shows its neighbour.
    const int next = current > index ? current - 1 : std::min(current, count - 2);
    replaceAnimations(stores, "Delete Animation", std::move(list), next);
    return true;
}

void setKeyEase(Stores& stores, BoneId bone, int frame, const KeyCurve& curve) {
    setKeysEase(stores, boneKeysAt(stores.animation, bone, frame), curve);
}

void chooseSlotAttachment(Stores& stores, SlotId slot, std::optional<std::string> attachment) {
    const Slot* found = stores.slots.findSlot(slot);
    if (!found) return;
    if (stores.editor.state().mode != EditorMode::Animate) {
        if (found->attachmentName == attachment) return;
        const EditScope step(stores.history, "Choose Attachment");
        stores.slots.setSlotAttachment(slot, std::move(attachment));
        return;
    }
    const auto& fields = stores.animation.state();
    // Only a key exactly at the current frame counts as already recorded. If an earlier key shows
    // the same image, a new key is still written here.
    if (const TrackKeys* keys = slotAttachmentKeys(fields.tracks, slot)) {
        const auto existing = keys->find(fields.frame);
        if (existing != keys->end() && existing->second.value.name == attachment) return;
    }
    const EditScope step(stores.history, "Record Image Swap");
    stores.animation.insertSlotKey(slot, std::move(attachment));
}

void removeSlotKey(Stores& stores, SlotId slot, int frame) {
    const TrackKeys* keys = slotAttachmentKeys(stores.animation.state().tracks, slot);
    if (!keys || !keys->contains(frame)) return;
    const EditScope step(stores.history, "Delete Image Swap");
    deleteKeys(stores, {KeyRef{{TrackKind::SlotAttachment, slot}, frame}});
}

}  // namespace rigwell
