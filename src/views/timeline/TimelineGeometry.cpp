/*
 * Turns pixel positions on the timeline surface into frames, rows and keyframes, and works out the
 * frame width and the zoom that fits. Everything is computed from the geometry's fields at the
 * time of the call, so a result holds only for the size, scroll and zoom they describe.
 */
#include "views/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace rigwell {

double TimelineGeometry::frameWidth() const {
    if (zoom > 0) return zoom;
    // A document may carry a duration of 0 or less; keep the minimum width
    // rather than dividing by it.
    if (duration <= 0) return timeline::kMinFrameWidth;
    // At width 1080, 60 frames get 960 / 60 = 16 px each; 240 frames would get 4, so they take the
    // minimum of 8 and run past the edge.
    return std::max(timeline::kMinFrameWidth, (width - timeline::kLabelWidth) / duration);
}

double TimelineGeometry::fitZoom() const {
    if (duration <= 0) return timeline::kMinFrameWidth;
    // Unlike the automatic width, this reserves the end margin and may go below 8 px. The tiny
    // lower bound keeps the result above 0, which as a zoom would mean automatic fitting.
    const double room = visibleFramesWidth() - timeline::kEndMargin;
    return std::clamp(room / duration, 1e-6, timeline::kMaxFrameWidth);
}

int TimelineGeometry::frameAt(double x) const {
    const double last = std::max(0, duration);
    double value = (x - timeline::kLabelWidth + scrollX) / frameWidth();
    value = value > 0 ? std::min(value, last) : 0.0;  // NaN falls to 0 too
    double whole = std::floor(value);
    if (value - whole >= 0.5) whole += 1;  // halves upwards
    return static_cast<int>(whole);
}

std::optional<int> TimelineGeometry::rowAt(double y) const {
    const double index = std::floor((y - timeline::kRulerHeight - audioRowHeight()) / timeline::kRowHeight);
    // The negated test also rejects NaN, and the range is checked before the conversion to int.
    if (!(index >= 0) || index >= boneCount + slotRowCount) return std::nullopt;
    return static_cast<int>(index);
}

bool TimelineGeometry::inAudioRow(double y) const {
    return audioRow && y >= timeline::kRulerHeight && y <= timeline::kRulerHeight + timeline::kAudioRowHeight;
}

std::optional<KeyframeRef> keyframeAt(const TimelineGeometry& geometry, const std::vector<Bone>& bones,
                                      const KeyframeTable& keyframes, double x, double y) {
    if (x < timeline::kLabelWidth) return std::nullopt;
    const auto row = geometry.rowAt(y);
    // Slot rows follow the bone rows and have no entry in bones, so they yield no keyframe here.
    if (!row || *row >= static_cast<int>(bones.size())) return std::nullopt;
    const BoneId bone = bones[static_cast<std::size_t>(*row)].id;
    const BoneKeys* keys = keyframes.find(bone);
    if (!keys) return std::nullopt;
    const double cy = geometry.rowCentre(*row);
    for (const auto& [frame, key] : *keys) {
        if (std::hypot(x - geometry.frameX(frame), y - cy) < timeline::kKeyHitRadius) return KeyframeRef{bone, frame};
    }
    return std::nullopt;
}

}  // namespace rigwell
