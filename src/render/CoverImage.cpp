/*
 * Fits an image over a surface by one uniform scale; the resulting rectangle may start at negative
 * coordinates, and nothing here clips it.
 */
#include "render/CoverImage.h"

#include <algorithm>

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace rigwell {

QRectF coverRect(const QSizeF& imageSize, const QSizeF& surfaceSize) {
    if (imageSize.isEmpty()) return {};
    // The larger ratio wins so neither side falls short: 100 x 50 on 200 x 200 gives max(2, 4) =
    // 4, hence 400 x 200 at x = -100.
    const double scale = std::max(surfaceSize.width() / imageSize.width(), surfaceSize.height() / imageSize.height());
    const double w = imageSize.width() * scale;
    const double h = imageSize.height() * scale;
    return {(surfaceSize.width() - w) / 2, (surfaceSize.height() - h) / 2, w, h};
}

void drawCoverImage(QPainter& painter, const QImage& image, const QSizeF& surfaceSize, double opacity) {
    if (image.isNull()) return;
    const double previous = painter.opacity();
    painter.setOpacity(opacity);
    painter.drawImage(coverRect(image.size(), surfaceSize), image);
    painter.setOpacity(previous);
}

}  // namespace rigwell
