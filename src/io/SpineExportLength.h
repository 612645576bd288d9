#pragma once

#include <functional>

#include "model/Tracks.h"

namespace rigwell {

// The runtime has no length of its own: an animation ends at its last key.
// These are the tracks of an animation of `duration` frames as the export
// writes them, so that the runtime's animation lasts exactly that long:
// keys after the last frame are left out, a track that ran on past it ends
// with a key there holding the value it has at that frame (the segment that
// leads to it cut to the same shape), and where no exported track reaches
// the end, the track whose last key is latest holds its last value there.
// `exported` says which tracks the export writes; the others are left as
// they are. Nothing is added when none is exported: the caller then marks
// the end some other way.
Tracks spineTracksOfLength(const Tracks& tracks, int duration, const std::function<bool(TrackId)>& exported);

// Where a Bezier from (0, 0) to (1, 1) through the handles of `curve` is cut
// at the fraction `time` of its length: the part before the cut, as a curve
// of its own from (0, 0) to (1, 1), and the progress (0 at the start, 1 at
// the end of the whole curve) it has reached at the cut.
struct CutCurve {
    KeyCurve before;
    double progress = 0;
};
CutCurve cutBezier(const KeyCurve& curve, double time);

}  // namespace rigwell
