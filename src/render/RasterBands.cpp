#include "render/RasterBands.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

namespace rigwell {

namespace {

double devicePixelRatioOf(const QPainter& painter) {
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Rows this far out cannot be on any surface; a far zoom must not turn into
// millions of bands.
bool reasonable(double top, double bottom) {
    return std::isfinite(top) && std::isfinite(bottom) && std::abs(top) < 1e6 && std::abs(bottom) < 1e6;
}

}  // namespace

void fillRectInBands(QPainter& painter, const QRectF& rect, const QColor& colour) {
    const double ratio = devicePixelRatioOf(painter) * std::abs(painter.worldTransform().m22());
    const double rows = rect.height() * ratio;
    if (!(rows > kSerialFillRows) || !(ratio > 0) || !reasonable(rect.top() * ratio, rect.bottom() * ratio)) {
        painter.fillRect(rect, colour);
        return;
    }
    // Neighbouring bands share their edge exactly, so no row is filled twice.
    const double step = kSerialFillRows / ratio;
    for (double top = rect.top(); top < rect.bottom(); top += step) {
        const double bottom = std::min(top + step, rect.bottom());
        painter.fillRect(QRectF(rect.left(), top, rect.width(), bottom - top), colour);
    }
}

void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image) {
    const QTransform frame = painter.worldTransform();
    const QRectF logical = frame.mapRect(target);
    const double ratio = devicePixelRatioOf(painter);
    if (!(logical.height() * ratio > kSerialFillRows) ||
        !reasonable(logical.top() * ratio, logical.bottom() * ratio)) {
        painter.drawImage(target, image);
        return;
    }
    // Bands are cut on device rows, and only on the rows the device has. The
    // clip is given in logical units, which map back onto those same rows.
    const QRect view = painter.viewport();
    const int first = std::max(static_cast<int>(std::floor(logical.top() * ratio)),
                               static_cast<int>(std::floor(view.top() * ratio)));
    const int end = std::min(static_cast<int>(std::ceil(logical.bottom() * ratio)),
                             static_cast<int>(std::ceil((view.bottom() + 1) * ratio)));
    const double left = std::floor(logical.left()) - 1;
    const double width = std::ceil(logical.right()) + 1 - left;
    for (int row = first; row < end; row += kSerialFillRows) {
        const int bandEnd = std::min(row + kSerialFillRows, end);
        painter.save();  // brings back the caller's clip after each band
        painter.setWorldTransform(QTransform());
        painter.setClipRect(QRectF(left, row / ratio, width, (bandEnd - row) / ratio), Qt::IntersectClip);
        painter.setWorldTransform(frame);
        painter.drawImage(target, image);
        painter.restore();
    }
}

}  // namespace rigwell
