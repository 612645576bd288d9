#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "model/AnimationStore.h"
#include "model/BoneKeyTables.h"
#include "model/KeyEditing.h"
#include "model/Tracks.h"

namespace rigwell::testing {

// Key references as the views' tests name them. A bone's mark on its row is
// its rotate, translate and scale keys at that frame (what K and the gestures
// write); a property row's mark is one of them; a slot row's mark is a swap.

inline KeyRef propertyKey(TrackKind kind, BoneId bone, int frame) { return KeyRef{TrackId{kind, bone}, frame}; }

inline KeyRef swapKey(SlotId slot, int frame) { return KeyRef{TrackId{TrackKind::SlotAttachment, slot}, frame}; }

// The whole-record keys of each (bone, frame).
inline KeySelection boneKeys(std::initializer_list<std::pair<BoneId, int>> marks) {
    KeySelection keys;
    for (const auto& [bone, frame] : marks) {
        for (const TrackKind kind : {TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale}) {
            keys.insert(propertyKey(kind, bone, frame));
        }
    }
    return keys;
}

inline KeySelection swapKeys(std::initializer_list<std::pair<SlotId, int>> marks) {
    KeySelection keys;
    for (const auto& [slot, frame] : marks) keys.insert(swapKey(slot, frame));
    return keys;
}

inline KeySelection joined(KeySelection a, const KeySelection& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Whether any property of the bone is keyed at `frame` in the current animation.
inline bool hasBoneKey(const AnimationStore& animation, BoneId bone, int frame) {
    return boneKeyFrames(animation.state().tracks, bone).contains(frame);
}

// The bone's keys at `frame` as one record (see wholeBoneKey).
inline std::optional<Keyframe> boneKeyAt(const AnimationStore& animation, BoneId bone, int frame) {
    return wholeBoneKey(animation.state().tracks, bone, frame);
}

// The key of one track at `frame`, or null.
inline const Key* trackKeyAt(const AnimationStore& animation, TrackId track, int frame) {
    const TrackKeys* keys = animation.state().tracks.find(track);
    if (!keys) return nullptr;
    const auto at = keys->find(frame);
    return at == keys->end() ? nullptr : &at->second;
}

// The slot's image swaps in the current animation (empty for none).
inline SlotKeys swapsOf(const AnimationStore& animation, SlotId slot) {
    SlotKeys swaps;
    if (const TrackKeys* keys = slotAttachmentKeys(animation.state().tracks, slot)) {
        for (const auto& [frame, key] : *keys) swaps.emplace(frame, key.value.name);
    }
    return swaps;
}

}  // namespace rigwell::testing
