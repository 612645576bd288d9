#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "model/Bone.h"

namespace rigwell {

// Fixed measures of the timeline's drawing surface (px, y downwards).
namespace timeline {
inline constexpr double kLabelWidth = 120;  // the name column's width
// Frame 0 lies this far right of the name column, so its mark shows whole.
inline constexpr double kFrameInset = 8;
inline constexpr double kFramesLeft = kLabelWidth + kFrameInset;
inline constexpr double kRulerHeight = 20;
inline constexpr double kAudioRowHeight = 36;
inline constexpr double kRowHeight = 28;
inline constexpr double kMinFrameWidth = 8;
inline constexpr double kMaxFrameWidth = 96;  // the closest zoom
inline constexpr double kEndMargin = 12;      // room after the last frame for its diamond
inline constexpr double kDiamondSize = 8;
inline constexpr double kKeyHitRadius = 8;
inline constexpr double kExpanderWidth = 16;  // the property rows' control, at the name column's right
}  // namespace timeline

// Where frames, rows and keyframes lie on a surface of a given width. The
// frames scroll sideways under the fixed name column: `scrollX` pixels of
// them lie left of it, out of view. The ruler and the audio row stay at the
// top of the part of the surface in view (`headerTop` down from the
// surface's top) while the rows scroll under them.
struct TimelineGeometry {
    double width = 0;
    int duration = 60;
    bool audioRow = false;
    // Rows of bones and their properties.
    int boneCount = 0;
    // Pixels per frame; 0 fits the duration to the width, down to kMinFrameWidth.
    double zoom = 0;
    double scrollX = 0;
    // Rows of image-swap keys, under the bone rows.
    int slotRowCount = 0;
    // Where the pinned ruler's top lies on the surface.
    double headerTop = 0;

    double audioRowHeight() const { return audioRow ? timeline::kAudioRowHeight : 0; }
    double frameWidth() const;
    double frameX(double frame) const { return timeline::kFramesLeft + frame * frameWidth() - scrollX; }
    // The width the frames area shows, and the width all frames need.
    double visibleFramesWidth() const { return std::max(0.0, width - timeline::kFramesLeft); }
    double framesWidth() const { return std::max(0, duration) * frameWidth() + timeline::kEndMargin; }
    double maxScrollX() const { return std::max(0.0, framesWidth() - visibleFramesWidth()); }
    // The zoom that shows the whole duration in the width, and the zoom range.
    double fitZoom() const;
    double minZoom() const { return std::min(timeline::kMinFrameWidth, fitZoom()); }
    double rowTop(int row) const { return timeline::kRulerHeight + audioRowHeight() + timeline::kRowHeight * row; }
    double rowCentre(int row) const { return rowTop(row) + timeline::kRowHeight / 2; }
    double surfaceHeight() const { return rowTop(boneCount + slotRowCount); }
    // The pinned ruler and audio row: their height, and where they end.
    double headerHeight() const { return timeline::kRulerHeight + audioRowHeight(); }
    double headerBottom() const { return headerTop + headerHeight(); }
    bool inRuler(double y) const { return y <= headerTop + timeline::kRulerHeight; }

    // The frame nearest to x, within 0..duration.
    int frameAt(double x) const;
    // The row index under y (bone and property rows first, then slot rows),
    // or none outside the rows and under the pinned ruler and audio row.
    std::optional<int> rowAt(double y) const;
    bool inAudioRow(double y) const;
};

}  // namespace rigwell
