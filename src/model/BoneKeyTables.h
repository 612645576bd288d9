#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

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

// The tracks of whole records handed over bone by bone, in any order of
// bones: those tracksFromTables makes of a table holding the same records.
class WholeRecordTracks {
public:
    void reserve(std::size_t bones) { bones_.reserve(bones); }
    // A bone's records as (frame, record) pairs, each frame once (quickest
    // when ascending); none for an empty entry. Each bone is added once.
    template <class Records>
    void add(BoneId bone, const Records& records) {
        Added& added = start(bone);
        for (const auto& [frame, record] : records) put(added, frame, record);
    }
    // The tracks of every bone added, and the slots' image swaps.
    Tracks take(const SlotKeyTable& slots = {}) &&;

private:
    struct Added {
        BoneId bone;
        std::array<TrackKeys, 4> keys;  // rotate, translate, scale, length
    };
    Added& start(BoneId bone);
    static void put(Added& added, int frame, const Keyframe& record);
    std::vector<Added> bones_;
};

// The tables the tracks hold when they fit them: every bone's rotate,
// translate and scale tracks all present with keys at the same frames, the
// keys of a frame sharing one curve over every component, length keys only
// on those frames; no other kind. Nothing when they do not.
struct BoneKeyTables {
    KeyframeTable bones;
    SlotKeyTable slots;
};
std::optional<BoneKeyTables> tablesFromTracks(const Tracks& tracks);

// One bone's tracks as a whole record takes them: rotate, translate and
// scale keyed at the same frames, and the length (null when not tracked)
// keyed only on some of those.
struct WholeBoneTracks {
    BoneId bone = 0;
    const TrackKeys* rotate = nullptr;
    const TrackKeys* translate = nullptr;
    const TrackKeys* scale = nullptr;
    const TrackKeys* length = nullptr;
};

// Whether the tracks fit the tables (as tablesFromTracks decides), in one
// walk that copies no key: calls each(bone) for the tracked bones in
// ascending id, each once its own tracks are known to fit, stops at the
// first that does not, and returns whether all fit. When they do not, the
// calls made so far count for nothing. The records are read from the
// tracks with forEachWholeRecord.
bool forEachWholeBone(const Tracks& tracks, const std::function<void(const WholeBoneTracks&)>& each);

// Calls each(frame, record) for the bone's whole records, ascending by frame.
template <class Each>
void forEachWholeRecord(const WholeBoneTracks& tracks, Each&& each) {
    auto t = tracks.translate->begin();
    auto s = tracks.scale->begin();
    auto l = tracks.length ? tracks.length->begin() : TrackKeys::const_iterator{};
    for (auto r = tracks.rotate->begin(); r != tracks.rotate->end(); ++r, ++t, ++s) {
        Keyframe record;
        record.rotation = r->second.value[0];
        record.x = t->second.value[0];
        record.y = t->second.value[1];
        record.scaleX = s->second.value[0];
        record.scaleY = s->second.value[1];
        record.curve = r->second.curve(0);
        if (tracks.length && l != tracks.length->end() && l->first == r->first) {
            record.length = l->second.value[0];
            ++l;
        }
        each(r->first, record);
    }
}

// Whether the tracks hold a slot's image swaps (also an empty track of them).
bool hasSlotTracks(const Tracks& tracks);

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
