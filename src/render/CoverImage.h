#pragma once

class QImage;
class QPainter;
class QRectF;
class QSizeF;

namespace rigwell {

// Where a picture of `imageSize` lands when it covers a surface of
// `surfaceSize`: scaled to fill, centred, the overhang cut off.
QRectF coverRect(const QSizeF& imageSize, const QSizeF& surfaceSize);

// Draws the picture covering the surface at `opacity`, then restores opacity.
void drawCoverImage(QPainter& painter, const QImage& image, const QSizeF& surfaceSize, double opacity);

}  // namespace rigwell
