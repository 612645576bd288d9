#pragma once

#include <optional>
#include <set>

#include "model/Keyframes.h"
#include "model/Tracks.h"

namespace rigwell {

// Bone keys as whole records (every transform property at once, one curve),
// the form the 1.1 and 1.2 project files hold, and tracks.

// Tracks holding the tables' keys: each bone's rotate, translate and scale
// keys at every frame of its entry with the key's curve, its length keys
// where a key records one, and each slot's image swaps. An empty bone entry
// becomes empty transform tracks.
Tracks tracksFromTables(const KeyframeTable& bones, const SlotKeyTable& slots = {});

// The tables the tracks hold when they fit them: every bone's rotate,
// translate and scale tracks all present with keys at the same frames, the
// keys of a frame sharing one curve over every component, length keys only
// on those frames; no other kind. Nothing when they do not.
struct BoneKeyTables {
    KeyframeTable bones;
    SlotKeyTable slots;
};
std::optional<BoneKeyTables> tablesFromTracks(const Tracks& tracks);

// The whole record of the bone's keys at `frame`: the transform values its
// tracks have there (sampled where a track has no key on that frame), the
// length where one is keyed there, and the curve of the first property keyed
// there. Nothing when no property of the bone is keyed at `frame`.
std::optional<Keyframe> wholeBoneKey(const Tracks& tracks, BoneId bone, int frame);

// Writes a whole record: a key on every transform track of the bone (and on
// its length track when the record carries a length), each with the record's
// curve, replacing keys there. Only the tracks whose key changes are
// replaced; says whether any did.
bool setWholeBoneKey(Tracks& tracks, BoneId bone, int frame, const Keyframe& key);

// Every frame at which any property of the bone is keyed.
std::set<int> boneKeyFrames(const Tracks& tracks, BoneId bone);

// Whether the bone has any property track (also an empty one).
bool hasBoneTracks(const Tracks& tracks, BoneId bone);

// The frames and values of one slot's image swaps, or null.
const TrackKeys* slotAttachmentKeys(const Tracks& tracks, SlotId slot);

// Whether any key carries an ease other than linear.
bool hasEasedKey(const Tracks& tracks);

}  // namespace rigwell
