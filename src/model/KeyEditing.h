#pragma once

#include <algorithm>
#include <climits>
#include <compare>
#include <set>
#include <utility>
#include <vector>

#include "model/Bone.h"
#include "model/Keyframes.h"

namespace rigwell {

struct Stores;
class AnimationStore;

// One key of the current animation: a bone and a frame.
struct KeyRef {
    BoneId bone = 0;
    int frame = 0;

    auto operator<=>(const KeyRef&) const = default;
};

// Keys picked in the timeline, ordered by bone, then frame.
using KeySelection = std::set<KeyRef>;

// One image-swap key of the current animation: a slot and a frame.
struct SlotKeyRef {
    SlotId slot = 0;
    int frame = 0;

    auto operator<=>(const SlotKeyRef&) const = default;
};

// Image-swap keys picked in the timeline, ordered by slot, then frame.
using SlotKeySelection = std::set<SlotKeyRef>;

// Copied keys, their frames counted from the earliest of them, so a paste
// keeps their spacing wherever it lands.
struct KeyClip {
    std::vector<std::pair<KeyRef, Keyframe>> keys;
    bool empty() const { return keys.empty(); }
};

// The part of `frameDelta` that keys (anything with a `frame`) can move:
// never below frame 0, never past int's range.
template <class Keys>
int feasibleShift(const Keys& keys, int frameDelta) {
    if (keys.empty()) return frameDelta;
    int lowest = INT_MAX;
    int highest = 0;
    for (const auto& key : keys) {
        lowest = std::min(lowest, key.frame);
        highest = std::max(highest, key.frame);
    }
    frameDelta = std::max(frameDelta, -lowest);
    return frameDelta > 0 ? std::min(frameDelta, INT_MAX - highest) : frameDelta;
}

// The keys of `selection` that exist in the animation.
KeySelection existingKeys(const AnimationStore& animation, const KeySelection& selection);

// Every key of one bone.
KeySelection keysOfBone(const AnimationStore& animation, BoneId bone);

// The keys editing the timeline does. Each is one undo step (none when it
// changes nothing), and in animate mode the bones are posed again for the
// current frame, since the keys under it may have changed.

// Moves the selected keys `frameDelta` frames, a key landing where its bone
// already has one replacing it. A move that would take a key below frame 0
// is shortened to stop there. Returns the moved keys where they are now.
KeySelection moveKeys(Stores& stores, const KeySelection& selection, int frameDelta);

// Removes the selected keys.
void deleteKeys(Stores& stores, const KeySelection& selection);

// Picked bone keys and image-swap keys together.
struct PickedKeys {
    KeySelection keys;
    SlotKeySelection slotKeys;
};

// Moves the picked bone keys and image swaps together as one undo step, as
// moveKeys does; the earliest of either kind stops at frame 0. Returns them
// where they are now.
PickedKeys movePickedKeys(Stores& stores, const PickedKeys& picked, int frameDelta);

// Removes the selected bone keys and image-swap keys as one undo step.
void deletePickedKeys(Stores& stores, const KeySelection& keys, const SlotKeySelection& slotKeys);

// The selected keys as a clip (no change, no undo step).
KeyClip copyKeys(const AnimationStore& animation, const KeySelection& selection);

// Puts the clip's keys onto their bones with the earliest at `frame`,
// replacing keys there; bones that no longer exist are skipped. Returns the
// pasted keys.
KeySelection pasteKeys(Stores& stores, const KeyClip& clip, int frame);

}  // namespace rigwell
