/*
 * Finds, moves, deletes, eases, copies and pastes animation keys. The edits share one path: the
 * selection or clip is narrowed to what applies, keysToEdit makes a working copy of each touched
 * track, and commit gives the finished tracks to the animation store in one call. Until then the
 * store is unchanged, so its keys can still be read while the copies are edited. The undo step is
 * opened once there is known to be something to change, and before commit.
 */
#include "model/MeshPose.h"
#include "model/KeyEditing.h"

#include <map>
#include <optional>

#include "model/BoneKeyTables.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

// The changed tracks' keys, started from what the animation holds.
using KeyEdits = std::map<TrackId, TrackKeys>;

// The first request for a track copies it from the store, or starts it empty; later ones return
// the same copy, so edits add up. The reference stays valid while other tracks are added, as
// std::map does not move its entries.
TrackKeys& keysToEdit(KeyEdits& edits, const AnimationStore& animation, TrackId track) {
    auto found = edits.find(track);
    if (found != edits.end()) return found->second;
    const TrackKeys* keys = animation.state().tracks.find(track);
    return edits.emplace(track, keys ? *keys : TrackKeys{}).first->second;
}

void commit(Stores& stores, KeyEdits edits) {
    std::map<TrackId, std::optional<TrackKeys>> tracks;
    // A track that has lost its last key is still passed on, as an empty set of keys.
    for (auto& [track, keys] : edits) tracks.emplace(track, std::move(keys));
    stores.animation.replaceTracks(std::move(tracks));
}

bool targetExists(const Stores& stores, TrackId track) {
    // The same number can be the id of a bone and of a slot, so the track's kind decides where to
    // look.
    switch (trackKind(track.kind).target) {
        case TrackTarget::Bone: return stores.skeleton.findBone(track.target) != nullptr;
        case TrackTarget::Slot: return stores.slots.findSlot(track.target) != nullptr;
        case TrackTarget::Skeleton: return true;  // the animation's own track
        case TrackTarget::Constraint: return stores.skeleton.findIkConstraint(track.target) != nullptr;
        case TrackTarget::Mesh: return meshExists(stores.slots.state().attachments, track.target);
    }
    return false;
}

}  // namespace

KeySelection existingKeys(const AnimationStore& animation, const KeySelection& selection) {
    KeySelection found;
    const Tracks& tracks = animation.state().tracks;
    for (const KeyRef& key : selection) {
        const TrackKeys* keys = tracks.find(key.track);
        // Selections can outlive their keys. The edits below filter through here first, which is
        // why they use find and at without checking the result.
        if (keys && keys->contains(key.frame)) found.insert(found.end(), key);
    }
    return found;
}

KeySelection keysOfTrack(const AnimationStore& animation, TrackId track) {
    KeySelection found;
    if (const TrackKeys* keys = animation.state().tracks.find(track))
        for (const auto& [frame, key] : *keys) found.insert(found.end(), KeyRef{track, frame});
    return found;
}

KeySelection keysOfBone(const AnimationStore& animation, BoneId bone) {
    KeySelection found;
    // The kinds differ, so no two of these sets share a key and merge leaves nothing behind.
    for (const TrackKind kind : bonePropertyKinds()) found.merge(keysOfTrack(animation, {kind, bone}));
    return found;
}

KeySelection boneKeysAt(const AnimationStore& animation, BoneId bone, int frame) {
    KeySelection found;
    for (const TrackKind kind : bonePropertyKinds()) {
        const TrackKeys* keys = animation.state().tracks.find({kind, bone});
        if (keys && keys->contains(frame)) found.insert(KeyRef{{kind, bone}, frame});
    }
    return found;
}

KeySelection moveKeys(Stores& stores, const KeySelection& selection, int frameDelta) {
    const KeySelection keys = existingKeys(stores.animation, selection);
    if (keys.empty()) return keys;
    // The shift may come back different from the one asked for. If it is 0, the keys are returned
    // as they stand and no undo step is made.
    frameDelta = feasibleShift(keys, frameDelta);
    if (frameDelta == 0) return keys;

    const EditScope step(stores.history, "Move Keys");
    KeyEdits edits;
    std::vector<std::pair<KeyRef, Key>> lifted;
    // All keys are lifted before any lands. Moving 10 and 12 by 2 one at a time would put the
    // first onto 12 and lose the key there; lifted together they end at 12 and 14.
    for (const KeyRef& key : keys) {
        TrackKeys& trackKeys = keysToEdit(edits, stores.animation, key.track);
        const auto found = trackKeys.find(key.frame);
        lifted.emplace_back(key, std::move(found->second));
        trackKeys.erase(found);
    }
    KeySelection moved;
    for (auto& [key, value] : lifted) {
        const KeyRef target{key.track, key.frame + frameDelta};
        // A key outside the selection that already stands on the landing frame is replaced.
        edits[key.track].insert_or_assign(target.frame, std::move(value));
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
    for (const KeyRef& key : keys) keysToEdit(edits, stores.animation, key.track).erase(key.frame);
    commit(stores, std::move(edits));
}

void setKeysEase(Stores& stores, const KeySelection& selection, const KeyCurve& curve) {
    const KeySelection keys = existingKeys(stores.animation, selection);
    KeyEdits edits;
    for (const KeyRef& key : keys) {
        const TrackKindInfo& kind = trackKind(key.track.kind);
        if (!kind.curved) continue;
        // This refers into the store, which holds still until commit below.
        const Key& old = stores.animation.state().tracks.find(key.track)->at(key.frame);
        Key eased = old;
        eased.setCurve(curve);
        // Keys that already have this ease are left out, so applying it again makes no undo step.
        if (jsonEqual(key.track.kind, eased, old)) continue;
        keysToEdit(edits, stores.animation, key.track).insert_or_assign(key.frame, eased);
    }
    if (edits.empty()) return;
    const EditScope step(stores.history, "Set Ease");
    commit(stores, std::move(edits));
}

KeyClip copyKeys(const AnimationStore& animation, const KeySelection& selection) {
    KeyClip clip;
    const KeySelection keys = existingKeys(animation, selection);
    if (keys.empty()) return clip;
    // Frames in a clip count from its earliest key over all tracks: 10, 14 and 20 become 0, 4 and
    // 10. Spacing between tracks is kept.
    const int earliest =
        std::min_element(keys.begin(), keys.end(), [](const KeyRef& a, const KeyRef& b) { return a.frame < b.frame; })
            ->frame;
    const Tracks& tracks = animation.state().tracks;
    for (const KeyRef& key : keys)
        clip.keys.emplace_back(KeyRef{key.track, key.frame - earliest}, tracks.find(key.track)->at(key.frame));
    return clip;
}

KeySelection pasteKeys(Stores& stores, const KeyClip& clip, int frame) {
    KeySelection pasted;
    if (clip.empty() || frame < 0) return pasted;
    // What can land is worked out first, so a clip whose targets are all gone makes no undo step.
    // The pointers refer into clip, which is not changed here.
    std::vector<const std::pair<KeyRef, Key>*> landing;
    for (const auto& entry : clip.keys) {
        if (!targetExists(stores, entry.first.track)) continue;
        // Skips a key whose frame would overflow int. The subtraction itself cannot, since frame
        // is 0 or more by now.
        if (entry.first.frame > INT_MAX - frame) continue;
        landing.push_back(&entry);
    }
    if (landing.empty()) return pasted;
    const EditScope step(stores.history, "Paste Keys");
    KeyEdits edits;
    for (const auto* entry : landing) {
        const KeyRef target{entry->first.track, entry->first.frame + frame};
        // A key already on that frame gives way to the pasted one; other keys of the track stay.
        keysToEdit(edits, stores.animation, target.track).insert_or_assign(target.frame, entry->second);
        pasted.insert(target);
    }
    commit(stores, std::move(edits));
    return pasted;
}

std::vector<TrackId> tracksOfBone(const Tracks& tracks, BoneId bone) {
    std::vector<TrackId> found;
    // The kind is checked along with the id, because a track of a slot or constraint may carry the
    // same number.
    for (const auto& [id, keys] : tracks.entries())
        if (trackKind(id.kind).target == TrackTarget::Bone && id.target == bone) found.push_back(id);
    return found;
}

}  // namespace rigwell
