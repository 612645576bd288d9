#pragma once

#include <functional>

#include "model/Tracks.h"

namespace rigwell {

// The runtime has no length of its own: an animation ends at its last key.
// These are the tracks of an animation of `duration` frames as the export
// writes them, so that the runtime's animation lasts exactly that long:
// keys after the last frame are left out, a track that ran on past it ends
// with a key there holding the value it has at that frame (an eased segment
// that leads to it written frame by frame), and where no exported track reaches
// the end, the track whose last key is latest holds its last value there.
// The runtime's time starts at 0: keys before frame 0 (a file may hold them)
// are left out of every track, exported or not, a track that ran from before
// 0 starting with a key there that shows what the editor shows at frame 0.
// `exported` says which tracks the export writes; the others are left as
// they are. Nothing is added when none is exported: the caller then marks
// the end some other way.
Tracks spineTracksOfLength(const Tracks& tracks, int duration, const std::function<bool(TrackId)>& exported);

}  // namespace rigwell
