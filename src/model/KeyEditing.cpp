/*
 * Moves, deletes, copies and pastes keyframes chosen as bone and frame pairs. Moving and deleting
 * first narrow the selection to keys that exist, while pasting filters the clip. The outcome is
 * gathered in working copies of the touched bones' keys and written through commit in one
 * replacement. The functions for picked keys treat bone keys and slot keys together by opening an
 * outer step that the single edits join.
 */
#include "model/KeyEditing.h"

#include <algorithm>
#include <climits>
#include <map>

#include "model/AnimationEditing.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// The changed bones' keys, started from what the animation holds.
using KeyEdits = std::map<BoneId, BoneKeys>;

// The first request for a bone copies its keys and later ones return the same copy, so changes to
// several keys add up. The reference stays good while other bones are added, as std::map does not
// move its elements.
BoneKeys& keysToEdit(KeyEdits& edits, const AnimationStore& animation, BoneId bone) {
    auto found = edits.find(bone);
    if (found != edits.end()) return found->second;
    const BoneKeys* keys = animation.state().keyframes.find(bone);
    return edits.emplace(bone, keys ? *keys : BoneKeys{}).first->second;
}

// Writes the edits and poses the bones for the frame shown, as a change of
// frame would.
void commit(Stores& stores, KeyEdits edits) {
    stores.animation.replaceKeys(std::move(edits));
    if (stores.editor.state().mode == EditorMode::Animate) stores.animation.applyKeyframes();
}

}  // namespace

// A selection may name keys that are no longer there; callers rely on this filter to look up the
// remaining ones without checking.
KeySelection existingKeys(const AnimationStore& animation, const KeySelection& selection) {
    KeySelection found;
    const KeyframeTable& table = animation.state().keyframes;
    for (const KeyRef& key : selection) {
        const BoneKeys* keys = table.find(key.bone);
        if (keys && keys->contains(key.frame)) found.insert(key);
    }
    return found;
}

KeySelection keysOfBone(const AnimationStore& animation, BoneId bone) {
    KeySelection found;
    if (const BoneKeys* keys = animation.state().keyframes.find(bone)) {
        for (const auto& [frame, key] : *keys) found.insert(found.end(), KeyRef{bone, frame});
    }
    return found;
}

KeySelection moveKeys(Stores& stores, const KeySelection& selection, int frameDelta) {
    const KeySelection keys = existingKeys(stores.animation, selection);
    if (keys.empty()) return keys;
    frameDelta = feasibleShift(keys, frameDelta);
    if (frameDelta == 0) return keys;

    const EditScope step(stores.history, "Move Keys");
    KeyEdits edits;
    std::vector<std::pair<KeyRef, Keyframe>> lifted;
    // Lifts every key before any lands. Moving frames 10 and 11 by 1 in a single pass would write
    // 10 over 11 before 11 was lifted; this way they become 11 and 12.
    for (const KeyRef& key : keys) {
        BoneKeys& boneKeys = keysToEdit(edits, stores.animation, key.bone);
        const auto found = boneKeys.find(key.frame);
        lifted.emplace_back(key, found->second);
        boneKeys.erase(found);
    }
    KeySelection moved;
    for (auto& [key, value] : lifted) {
        const KeyRef target{key.bone, key.frame + frameDelta};
        // A key outside the selection that sits on the target frame is replaced. The bone's entry
        // exists from the loop above.
        edits[key.bone].insert_or_assign(target.frame, std::move(value));
        moved.insert(target);
    }
    commit(stores, std::move(edits));
    return moved;
}

void deleteKeys(Stores& stores, const KeySelection& selection) {
    const KeySelection keys = existingKeys(stores.animation, selection);
    if (keys.empty()) return;
    const EditScope step(stores.history, "Delete Keys");
    KeyEdits edits;
    for (const KeyRef& key : keys) keysToEdit(edits, stores.animation, key.bone).erase(key.frame);
    commit(stores, std::move(edits));
}

PickedKeys movePickedKeys(Stores& stores, const PickedKeys& picked, int frameDelta) {
    const KeySelection keys = existingKeys(stores.animation, picked.keys);
    const SlotKeySelection slotKeys = existingSlotKeys(stores.animation, picked.slotKeys);
    if (keys.empty() && slotKeys.empty()) return {};
    // Both kinds move the same distance, the one all of them can go.
    frameDelta = feasibleShift(keys, feasibleShift(slotKeys, frameDelta));
    // The bone key move opens a scope of its own, which joins this one, so both kinds are undone
    // in one go.
    const EditScope step(stores.history, "Move Keys");
    return {moveKeys(stores, keys, frameDelta), moveSlotKeys(stores, slotKeys, frameDelta)};
}

void deletePickedKeys(Stores& stores, const KeySelection& keys, const SlotKeySelection& slotKeys) {
    const EditScope step(stores.history, "Delete Keys");
    deleteKeys(stores, keys);
    removeSlotKeys(stores, slotKeys);
}

KeyClip copyKeys(const AnimationStore& animation, const KeySelection& selection) {
    KeyClip clip;
    const KeySelection keys = existingKeys(animation, selection);
    if (keys.empty()) return clip;
    // One origin for all bones keeps their offsets: keys at frames 12 and 20 are stored as 0 and
    // 8, and pasting at 30 puts them at 30 and 38.
    const int earliest =
        std::min_element(keys.begin(), keys.end(), [](const KeyRef& a, const KeyRef& b) { return a.frame < b.frame; })
            ->frame;
    const KeyframeTable& table = animation.state().keyframes;
    for (const KeyRef& key : keys) {
        clip.keys.emplace_back(KeyRef{key.bone, key.frame - earliest}, table.find(key.bone)->at(key.frame));
    }
    return clip;
}

KeySelection pasteKeys(Stores& stores, const KeyClip& clip, int frame) {
    KeySelection pasted;
    if (clip.empty() || frame < 0) return pasted;
    std::vector<const std::pair<KeyRef, Keyframe>*> landing;
    for (const auto& entry : clip.keys) {
        // Bones removed since the copy are skipped.
        if (!stores.skeleton.findBone(entry.first.bone)) continue;
        // Written as a subtraction because the sum itself could overflow; frame is not negative
        // here.
        if (entry.first.frame > INT_MAX - frame) continue;
        landing.push_back(&entry);
    }
    if (landing.empty()) return pasted;
    const EditScope step(stores.history, "Paste Keys");
    KeyEdits edits;
    for (const auto* entry : landing) {
        const KeyRef target{entry->first.bone, entry->first.frame + frame};
        keysToEdit(edits, stores.animation, target.bone).insert_or_assign(target.frame, entry->second);
        pasted.insert(target);
    }
    commit(stores, std::move(edits));
    return pasted;
}

}  // namespace rigwell
