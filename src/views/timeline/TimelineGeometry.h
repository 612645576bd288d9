#pragma once

#include <optional>
#include <vector>

#include "model/Bone.h"
#include "model/Keyframes.h"

namespace rigwell {

// Fixed measures of the timeline's drawing surface (px, y downwards).
namespace timeline {
inline constexpr double kLabelWidth = 120;  // frames start here
inline constexpr double kRulerHeight = 20;
inline constexpr double kAudioRowHeight = 36;
inline constexpr double kRowHeight = 28;
inline constexpr double kMinFrameWidth = 8;
inline constexpr double kDiamondSize = 8;
inline constexpr double kKeyHitRadius = 8;
}  // namespace timeline

// A keyframe as the timeline addresses it.
struct KeyframeRef {
    BoneId bone = 0;
    int frame = 0;

    bool operator==(const KeyframeRef&) const = default;
};

// Where frames, rows and keyframes lie on a surface of a given width.
struct TimelineGeometry {
    double width = 0;
    int duration = 60;
    bool audioRow = false;
    int boneCount = 0;

    double audioRowHeight() const { return audioRow ? timeline::kAudioRowHeight : 0; }
    double frameWidth() const;
    double frameX(double frame) const { return timeline::kLabelWidth + frame * frameWidth(); }
    double rowTop(int row) const { return timeline::kRulerHeight + audioRowHeight() + timeline::kRowHeight * row; }
    double rowCentre(int row) const { return rowTop(row) + timeline::kRowHeight / 2; }
    double surfaceHeight() const { return rowTop(boneCount); }

    // The frame nearest to x, within 0..duration.
    int frameAt(double x) const;
    // The row index under y, or none outside the bone rows.
    std::optional<int> rowAt(double y) const;
    bool inAudioRow(double y) const;
};

// The keyframe whose diamond lies under (x, y): the row's keys are tried in
// ascending frame order and the first within the hit radius wins.
std::optional<KeyframeRef> keyframeAt(const TimelineGeometry& geometry, const std::vector<Bone>& bones,
                                      const KeyframeTable& keyframes, double x, double y);

}  // namespace rigwell
