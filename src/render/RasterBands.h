#pragma once

#include <functional>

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

// The first row of the grid of serial bands below device row `row`: drawing
// cut on this grid comes out the same however a surface is split between
// threads, as long as the split falls on it too.
int gridRowAfter(int row);

// fillRect in horizontal bands; `rect` is in the painter's current frame,
// which must not rotate (the grid and the strips are axis-aligned).
void fillRectInBands(QPainter& painter, const QRectF& rect, const QColor& colour);

// drawImage into `target` (in the painter's current frame, which may rotate)
// in bands of device rows on the grid, each clipped to whole rows. The raster
// engine may take or leave a corner pixel of a slanted edge differently
// depending on where a clip starts; on the grid it starts in the same places.
void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image);

// How many bands paintInParallelBands cuts `image` into: two per processor,
// none thinner than two serial bands, and one alone on one processor or when
// the image's pixel ratio is not whole (a band's edge would not fall on a
// device row).
int parallelBandCount(const QImage& image);

// Paints `image` in `bands` horizontal bands of device rows, which the
// calling thread and one worker thread per other processor take in turn, and
// returns when all are done. Each call of `paint` gets its own painter on the
// image, clipped to its band, the band's device rows [first, end) and the
// number of the thread running it (below `bands`, for scratch space of its
// own); it must only read what it shares with the other bands. With one band
// the painter is not clipped. An exception thrown by a band is thrown again
// here once all bands are done.
void paintInParallelBands(QImage& image, int bands,
                          const std::function<void(QPainter& painter, int worker, int first, int end)>& paint);

}  // namespace rigwell
