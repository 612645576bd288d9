#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Keyframes.h"
#include "model/Slot.h"

namespace rigwell {

// The one place that reads keys at a frame: the editor's pose, the video's
// frames and the exports' checks all sample through these functions, so they
// agree with each other and with the Spine 4.1 runtime.

// Progress along an eased segment at linear progress t in [0, 1], evaluated
// the way the Spine 4.1 runtime does: the Bezier is sampled at ten steps by
// forward differencing and read by linear interpolation between samples, not
// solved exactly. Linear returns t, stepped 0.
double easedProgress(const KeyCurve& curve, double t);

struct KeySample {
    BonePose pose;
    // The key whose whole record the frame copies: the frame lies on it or
    // outside the keys (held). Null between keys.
    const Keyframe* wholeKey = nullptr;
    // Before the first key or after the last one.
    bool outside = false;
};

// The pose of a bone with keys `keys` (not empty) at `frame`: held before the
// first and after the last key; between two keys shaped by the earlier key's
// ease. Frames may span the whole int range.
KeySample sampleBoneKeys(const BoneKeys& keys, int frame);

// Remembers where in one bone's keys the last frame fell, so that sampling
// the same frame again or the next ones, as playback and exports do, starts
// there instead of searching the keys from the top. Gives exactly what
// sampleBoneKeys gives. Holds the keys it remembers, so their address cannot
// be reused by other keys while it does.
class KeyCursor {
public:
    // `keys` as for sampleBoneKeys: not null, not empty.
    KeySample sample(const std::shared_ptr<const BoneKeys>& keys, int frame);

private:
    bool fits(int frame) const {
        return (next_ == keys_->end() || frame <= nextFrame_) && (next_ == keys_->begin() || prevFrame_ < frame);
    }
    void moveTo(BoneKeys::const_iterator next);

    std::shared_ptr<const BoneKeys> keys_;
    BoneKeys::const_iterator next_;  // the first key at or after the last frame sampled
    BoneKeys::const_iterator prev_;  // the key before it, unless next_ is the first
    int nextFrame_ = 0;
    int prevFrame_ = 0;
};

// One cursor per place in a bone list, for sampling whole skeletons frame
// after frame. A cursor that meets other keys than it remembers (bones
// reordered, keys edited) simply searches again.
using KeyCursors = std::vector<KeyCursor>;

// The attachment a slot shows at `frame`: the latest key at or before it (a
// name, or nothing for hidden), or `setup` before the first key.
std::optional<std::string> sampleSlotKeys(const SlotKeys* keys, int frame, const std::optional<std::string>& setup);

// The slots as shown at `frame`: each slot's attachment name replaced by the
// one its keys choose.
std::vector<Slot> slotsAtFrame(std::vector<Slot> slots, const SlotKeyTable& keys, int frame);

}  // namespace rigwell
