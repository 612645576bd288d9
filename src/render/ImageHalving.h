#pragma once

#include <vector>

#include <QImage>

namespace rigwell {

// The picture, or a copy halved often enough to be drawn at `scale` (device
// pixels per image pixel) without skipping pixels: the nearest half-size level
// that is still at least as large as the drawing. Levels are made on first use
// and kept in `halves` (level k at index k - 1).
const QImage* halvedForScale(const QImage& full, std::vector<QImage>& halves, double scale);

// A copy of `picture` with a one-pixel transparent frame all round, in
// premultiplied ARGB. Drawn with smooth sampling over a target grown by one
// picture pixel on each side, its edges fade out over about a pixel, the
// antialiased edge of a turned picture without the cost of antialiasing.
QImage framedCopy(const QImage& picture);

// The level halvedForScale picks, framed: framed copies are made on first use
// and kept in `framed` (level k at index k, the picture itself at 0). A level
// whose outer ring of pixels is wholly transparent needs no frame and is
// returned itself.
const QImage* framedForScale(const QImage& full, std::vector<QImage>& halves, std::vector<QImage>& framed,
                             double scale);

}  // namespace rigwell
