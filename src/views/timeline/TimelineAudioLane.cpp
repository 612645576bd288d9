/*
 * Combines the animation's audio settings with the decoded audio into the plain description the
 * strip draws its audio row from.
 */
#include "views/timeline/TimelineAudioLane.h"

#include <algorithm>
#include <cmath>

#include "media/PreviewAudio.h"
#include "model/AnimationStore.h"

namespace rigwell {

AudioLaneInfo audioLaneInfo(const AnimationFields& animation, const PreviewAudio& audio) {
    AudioLaneInfo lane;
    lane.enabled = animation.audioData != nullptr;
    lane.name = animation.audioName;
    lane.offsetFrames = animation.audioOffsetFrames;
    // Seconds times fps, rounded to the nearest frame: 2.52 s at 24 fps is 60.48, so 60 frames.
    lane.audioDurationFrames = std::max(0, static_cast<int>(std::lround(audio.length() * animation.fps)));
    lane.waveformPeaks = audio.peaks();
    return lane;
}

}  // namespace rigwell
