/*
 * Renders the SVG once into a transparent mask, then for each draw tints a copy of that mask and
 * paints it at the box's corner.
 */
#include "views/widgets/LineIcon.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

namespace rigwell {

LineIcon::LineIcon(const QString& name) {
    if (!name.isEmpty()) path_ = QStringLiteral(":/icons/%1.svg").arg(name);
}

void LineIcon::draw(QPainter& painter, const QRectF& box, const QColor& colour) const {
    if (isNull()) return;
    // Device pixels keep the lines sharp: a 12 unit box at ratio 2 gets a 24 pixel mask.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qRound(box.width() * ratio), qRound(box.height() * ratio));
    if (mask_.size() != pixels) {
        mask_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        mask_.fill(Qt::transparent);
        QSvgRenderer renderer(path_);
        QPainter maskPainter(&mask_);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&maskPainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // The tint goes onto a copy, so the cached mask can serve the next colour.
    QImage tinted = mask_;
    QPainter tint(&tinted);
    // SourceIn keeps the mask's alpha and replaces its colour.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), colour);
    tint.end();
    tinted.setDevicePixelRatio(ratio);
    painter.drawImage(box.topLeft(), tinted);
}

}  // namespace rigwell
