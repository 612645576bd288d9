#pragma once

#include <algorithm>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "model/Bone.h"
#include "model/KeyCurve.h"
#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell {

struct Stores;
class AnimationStore;

// Keys picked in the timeline, ordered by track, then frame. Every edit here
// works on key references of any kind.
using KeySelection = std::set<KeyRef>;

// Copied keys, their frames counted from the earliest of them, so a paste
// keeps their spacing wherever it lands.
struct KeyClip {
    std::vector<std::pair<KeyRef, Key>> keys;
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

// The keys of `selection` that exist in the current animation.
KeySelection existingKeys(const AnimationStore& animation, const KeySelection& selection);

// Every key of one track.
KeySelection keysOfTrack(const AnimationStore& animation, TrackId track);
// Every key of every property track of one bone.
KeySelection keysOfBone(const AnimationStore& animation, BoneId bone);
// The keys of the bone's property tracks at `frame` (the mark of its row).
KeySelection boneKeysAt(const AnimationStore& animation, BoneId bone, int frame);

// The key edits of the timeline. Each is one undo step (none when it changes
// nothing).

// Moves the selected keys `frameDelta` frames, a key landing where its track
// already has one replacing it. A move that would take a key below frame 0
// is shortened to stop there. Returns the moved keys where they are now.
KeySelection moveKeys(Stores& stores, const KeySelection& selection, int frameDelta);

// Removes the selected keys.
void deleteKeys(Stores& stores, const KeySelection& selection);

// Sets the ease of the segments the selected keys start (every component);
// kinds without curves are left as they are.
void setKeysEase(Stores& stores, const KeySelection& selection, const KeyCurve& curve);

// The selected keys as a clip (no change, no undo step).
KeyClip copyKeys(const AnimationStore& animation, const KeySelection& selection);

// Puts the clip's keys onto their tracks with the earliest at `frame`,
// replacing keys there; tracks whose bone or slot no longer exists are
// skipped. Returns the pasted keys.
KeySelection pasteKeys(Stores& stores, const KeyClip& clip, int frame);

// Every track of the bone (its own kinds, not its slots'). For the cascades
// of duplicating and deleting.
std::vector<TrackId> tracksOfBone(const Tracks& tracks, BoneId bone);

}  // namespace rigwell
