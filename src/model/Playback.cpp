/*
 * Works out which frame comes next when playing, stepping or jumping between keys, and drives the
 * animation store accordingly. Stopping, stepping and key jumps all set the frame through
 * showFrame.
 */
#include "model/Playback.h"

#include <algorithm>
#include <set>

#include "model/BoneKeyTables.h"
#include "model/Stores.h"

namespace rigwell {

int lastKeyedFrame(const Tracks& tracks) {
    bool any = false;
    int last = 0;
    for (const auto& [track, keys] : tracks.entries()) {
        if (keys->empty()) continue;
        const int frame = keys->rbegin()->first;
        // The first track with keys sets the value outright, so keys at negative frames alone give
        // a negative result, not 0.
        last = any ? std::max(last, frame) : frame;
        any = true;
    }
    return last;
}

// With duration 30, frame 28 leads to 29 and 29 to 0; a duration of 1 or less gives 0.
int nextPlaybackFrame(int duration, int frame) {
    // A frame scrubbed past the end, or before the start, starts again too.
    if (frame < 0 || frame >= duration - 1) return 0;
    return frame + 1;
}

void showFrame(Stores& stores, int frame) {
    stores.animation.setFrame(frame);
}

void togglePlayback(Stores& stores) {
    if (stores.animation.state().playing) {
        stores.animation.stop();
    } else {
        stores.animation.play();
    }
}

void stopPlayback(Stores& stores) {
    stores.animation.stop();
    showFrame(stores, 0);
}

void stepFrame(Stores& stores, KeyStep step) {
    const auto& animation = stores.animation.state();
    // Stepping can reach `duration` itself, one past the last frame playback shows.
    const int next = step == KeyStep::Next ? std::min(animation.duration, animation.frame + 1)
                                           : std::max(0, animation.frame - 1);
    showFrame(stores, next);
}

bool stepToKeyframe(Stores& stores, KeyStep step) {
    const auto selected = stores.editor.state().selectedBoneId;
    // A selection may name a deleted bone whose keys are still in the table.
    if (!selected || !stores.skeleton.findBone(*selected)) return false;
    const std::set<int> keys = boneKeyFrames(stores.animation.state().tracks, *selected);
    if (keys.empty()) return false;
    const int frame = stores.animation.state().frame;
    if (step == KeyStep::Previous) {
        const auto at = keys.lower_bound(frame);  // first key >= frame
        if (at == keys.begin()) return false;
        // Strictly earlier even on a keyed frame: with keys 0, 10 and 20, frame 10 goes to 0 and
        // frame 15 to 10.
        showFrame(stores, *std::prev(at));
    } else {
        // Skips a key on the current frame, which would otherwise hold the step in place.
        const auto after = keys.upper_bound(frame);
        if (after == keys.end()) return false;
        showFrame(stores, *after);
    }
    return true;
}

}  // namespace rigwell
