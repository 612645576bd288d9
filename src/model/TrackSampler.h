#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "model/TrackKinds.h"
#include "model/Tracks.h"

namespace rigwell {

// The one place that reads a track at a frame: the editor's pose, the
// video's frames, the command line's pose and the export's checks all sample
// through here, so they agree with each other and with the Spine 4.1 runtime.

// The value of the track `keys` (of kind `kind`) at `frame`, or nothing
// where the track leaves its bone or slot at the setup value (no keys, or
// before the first key of a kind that shows the setup value there). Frames
// may span the whole int range.
std::optional<KeyValue> sampleTrack(const TrackKindInfo& kind, const TrackKeys& keys, int frame);

// Remembers where in one track the last frame fell, so that sampling the
// same frame again or the next ones, as playback and exports do, starts
// there instead of searching from the top. Gives exactly what sampleTrack
// gives. Holds the keys it remembers, so their address cannot be reused by
// other keys while it does.
class TrackCursor {
public:
    std::optional<KeyValue> sample(const TrackKindInfo& kind, const std::shared_ptr<const TrackKeys>& keys, int frame);

private:
    bool fits(int frame) const {
        return (next_ == keys_->end() || frame <= nextFrame_) && (next_ == keys_->begin() || prevFrame_ < frame);
    }
    void moveTo(TrackKeys::const_iterator next);

    std::shared_ptr<const TrackKeys> keys_;
    TrackKeys::const_iterator next_;  // the first key at or after the last frame sampled
    TrackKeys::const_iterator prev_;  // the key before it, unless next_ is the first
    int nextFrame_ = 0;
    int prevFrame_ = 0;
};

// One cursor per track, in the order of an animation's tracks, for sampling
// whole animations frame after frame. A cursor that meets other keys than it
// remembers (keys edited, another animation) simply searches again.
using TrackCursors = std::vector<TrackCursor>;

}  // namespace rigwell
