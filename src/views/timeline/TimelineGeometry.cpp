/*
 * Converts surface pixels to frames and rows. frameAt() undoes frameX() by dividing by the same
 * frameWidth(), while the vertical tests first account for the pinned header.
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
    return std::max(timeline::kMinFrameWidth, (width - timeline::kFramesLeft) / duration);
}

double TimelineGeometry::fitZoom() const {
    if (duration <= 0) return timeline::kMinFrameWidth;
    const double room = visibleFramesWidth() - timeline::kEndMargin;
    // A room of 0 or less would give a zoom that frameWidth() takes as "fit", so the result stays
    // above 0.
    return std::clamp(room / duration, 1e-6, timeline::kMaxFrameWidth);
}

int TimelineGeometry::frameAt(double x) const {
    const double last = std::max(0, duration);
    double value = (x - timeline::kFramesLeft + scrollX) / frameWidth();
    value = value > 0 ? std::min(value, last) : 0.0;  // NaN falls to 0 too
    double whole = std::floor(value);
    if (value - whole >= 0.5) whole += 1;  // halves upwards
    return static_cast<int>(whole);
}

std::optional<int> TimelineGeometry::rowAt(double y) const {
    if (y < headerBottom()) return std::nullopt;
    // Rows do not move with headerTop: with the audio row on, y = 90 gives floor(34 / 28), row 1.
    const double index = std::floor((y - timeline::kRulerHeight - audioRowHeight()) / timeline::kRowHeight);
    if (!(index >= 0) || index >= boneCount + slotRowCount) return std::nullopt;
    return static_cast<int>(index);
}

bool TimelineGeometry::inAudioRow(double y) const {
    const double top = headerTop + timeline::kRulerHeight;
    // Both edges count, so y on the lower edge can also satisfy rowAt().
    return audioRow && y >= top && y <= top + timeline::kAudioRowHeight;
}

}  // namespace rigwell
