#pragma once

#include <QColor>
#include <QRectF>

class QImage;
class QPainter;

namespace rigwell {

// Qt's raster engine hands any fill of more than about a hundred scanlines to
// its thread pool. For thin or small shapes waking those threads costs far
// more than the pixels: a one-pixel grid line down a 750-pixel surface took
// 0.19 ms that way and 0.01 ms in bands. These draw in bands of fewer device
// rows, so that each fill stays on the calling thread; every pixel is still
// touched exactly once.
inline constexpr int kSerialFillRows = 80;

// fillRect in horizontal bands; `rect` is in the painter's current frame,
// which must not rotate (the grid and the strips are axis-aligned).
void fillRectInBands(QPainter& painter, const QRectF& rect, const QColor& colour);

// drawImage into `target` (in the painter's current frame, which may rotate)
// in bands of device rows, each clipped to whole rows.
void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image);

}  // namespace rigwell
