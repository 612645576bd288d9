#pragma once

#include <vector>

#include <QImage>

namespace rigwell {

// The picture, or a copy halved often enough to be drawn at `scale` (device
// pixels per image pixel) without skipping pixels: the nearest half-size level
// that is still at least as large as the drawing. Levels are made on first use
// and kept in `halves` (level k at index k - 1).
const QImage* halvedForScale(const QImage& full, std::vector<QImage>& halves, double scale);

}  // namespace rigwell
