#include "views/viewport/ViewportBackdrop.h"

#include <cmath>

#include <QColor>
#include <QPainter>
#include <QRadialGradient>

#include "render/RasterBands.h"

namespace rigwell {

namespace {
const QColor kFill(0x08, 0x08, 0x10);
// 0.02 * 255 = 5.1 rounds to an alpha of 5, and the glow's 0.04 to 10.
const QColor kTileLine(255, 255, 255, qRound(0.02 * 255));
const QColor kGlow(124, 58, 237, qRound(0.04 * 255));
constexpr int kTile = 40;
constexpr double kGlowReach = 0.7;  // of the distance from the centre to a corner
}  // namespace

QImage ViewportBackdrop::render(QSize size, qreal devicePixelRatio, int bands) {
    QImage image(size * devicePixelRatio, QImage::Format_RGB32);  // opaque: blits as a copy
    if (image.isNull()) return image;
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(kFill);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    QRadialGradient glow(centre, kGlowReach * std::hypot(centre.x(), centre.y()));
    glow.setColorAt(0, kGlow);
    QColor clear = kGlow;
    clear.setAlpha(0);  // same hue, so the fade does not pass through black
    glow.setColorAt(1, clear);
    // The glow is worked out for every pixel, the bulk of a first paint of
    // the editor: bands of whole rows share it between the processors. Each
    // row is filled by one band from its left end, as a single pass fills it.
    paintInParallelBands(image, bands > 0 ? bands : parallelBandCount(image), [&](QPainter& painter, int, int, int) {
        for (int x = 0; x < size.width(); x += kTile) painter.fillRect(QRect(x, 0, 1, size.height()), kTileLine);
        for (int y = 0; y < size.height(); y += kTile) painter.fillRect(QRect(0, y, size.width(), 1), kTileLine);
        painter.fillRect(QRectF(QPointF(0, 0), size), glow);
    });
    return image;
}

const QImage& ViewportBackdrop::imageFor(QSize size, qreal devicePixelRatio) {
    if (image_.isNull() || image_.size() != size * devicePixelRatio || image_.devicePixelRatio() != devicePixelRatio)
        image_ = render(size, devicePixelRatio);
    return image_;
}

}  // namespace rigwell
