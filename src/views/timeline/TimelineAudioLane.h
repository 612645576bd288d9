#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace rigwell {

struct AnimationFields;
struct TimelineGeometry;
class PreviewAudio;

// What the preview-audio track hands to the strip for its row. `enabled` is
// false while no audio is loaded; the strip then has no audio row at all.
struct AudioLaneInfo {
    bool enabled = false;
    std::optional<std::string> name;
    int offsetFrames = 0;
    int audioDurationFrames = 0;
    std::vector<double> waveformPeaks;  // each 0..1

    bool operator==(const AudioLaneInfo&) const = default;
};

// The row of the document's preview audio as decoded by `audio`.
AudioLaneInfo audioLaneInfo(const AnimationFields& animation, const PreviewAudio& audio);

// Draws the audio row (y 20..56) into the strip; supplied by the audio track.
using AudioRowPainter = std::function<void(QPainter&, const AudioLaneInfo&, const TimelineGeometry&)>;

}  // namespace rigwell
