#include "render/OnionSkin.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "render/RasterBands.h"

namespace rigwell {

namespace {
constexpr double kLineWidth = 3;
constexpr double kJointRadius = 3.5;
constexpr int kNearestAlpha = 150;
constexpr int kFarthestAlpha = 40;
// Beyond the widest mark (a joint dot), for antialiased edge pixels.
constexpr double kMargin = kJointRadius + 1;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

QRectF boundsOf(const QLineF& line) { return QRectF(line.p1(), line.p2()).normalized(); }

// The part of the painter's surface that ghosts may reach, in its frame.
QRectF surfaceRect(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const double ratio = device->devicePixelRatioF();
    const QRectF deviceRect(0, 0, device->width() / ratio, device->height() / ratio);
    return painter.worldTransform().inverted().mapRect(deviceRect);
}
}  // namespace

QColor onionGhostColour(int distance, int count) {
    const int steps = std::max(1, count);
    const int away = std::clamp(std::abs(distance), 1, steps);
    const int alpha =
        steps == 1 ? kNearestAlpha : kNearestAlpha - (kNearestAlpha - kFarthestAlpha) * (away - 1) / (steps - 1);
    return distance < 0 ? QColor(239, 68, 68, alpha) : QColor(34, 197, 94, alpha);
}

void OnionGhostPainter::draw(QPainter& painter, const std::vector<Bone>& bones, const WorldToScreen& worldToScreen,
                             const QColor& colour) {
    const QRectF view = surfaceRect(painter).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    lines_.clear();
    QRectF reach;
    for (const Bone& bone : bones) {
        const Point joint = worldToScreen(bone._wx, bone._wy);
        const Point tipWorld = boneTip(bone);
        const Point tip = worldToScreen(tipWorld.x, tipWorld.y);
        if (!finite(joint) || !finite(tip)) continue;
        const QLineF line(joint.x, joint.y, tip.x, tip.y);
        // Bones wholly off the surface cost nothing.
        const QRectF box = boundsOf(line).adjusted(-kMargin, -kMargin, kMargin, kMargin);
        if (!box.intersects(view)) continue;
        lines_.push_back(line);
        reach |= box;
    }
    reach &= surfaceRect(painter);
    if (lines_.empty() || reach.isEmpty()) return;

    // The layer covers whole device pixels, so laying it on copies pixel for pixel.
    const double ratio = painter.device()->devicePixelRatioF();
    const QRect pixels(QPoint(static_cast<int>(std::floor(reach.left() * ratio)),
                              static_cast<int>(std::floor(reach.top() * ratio))),
                       QPoint(static_cast<int>(std::ceil(reach.right() * ratio)) - 1,
                              static_cast<int>(std::ceil(reach.bottom() * ratio)) - 1));
    if (pixels.isEmpty()) return;
    // Under a clip (a band of a surface painted in parallel) only the clipped
    // part of the layer is worked on; the layer keeps its place, so each
    // pixel comes out as without the clip.
    QRect work = pixels;
    if (painter.hasClipping()) {
        const QRectF clip = painter.worldTransform().mapRect(painter.clipBoundingRect());
        work &= QRectF(clip.topLeft() * ratio, clip.size() * ratio).toAlignedRect();
    }
    if (work.isEmpty()) return;
    if (layer_.width() < pixels.width() || layer_.height() < pixels.height() || layer_.devicePixelRatio() != ratio) {
        layer_ = QImage(std::max(layer_.width(), pixels.width()), std::max(layer_.height(), pixels.height()),
                        QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
    }
    const QRect used = work.translated(-pixels.topLeft());
    const QPointF origin(pixels.left() / ratio, pixels.top() / ratio);
    const QRectF usedLogical(QPointF(used.topLeft()) / ratio, QSizeF(used.size()) / ratio);

    QColor opaque = colour;
    opaque.setAlpha(255);
    // Draws `marks(layer, top, bottom)` opaque into the layer, then lays the
    // layer on translucent. The marks are cut on the surface's grid of serial
    // bands, as pictures are (drawImageInBands): each piece is clipped alike
    // however the surface is split between threads, so the rows come out the
    // same; `marks` may leave out what lies wholly outside [top, bottom].
    const auto layOn = [&](const auto& marks) {
        {
            QPainter layer(&layer_);
            layer.setCompositionMode(QPainter::CompositionMode_Source);
            layer.fillRect(usedLogical, Qt::transparent);
            layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
            layer.setRenderHint(QPainter::Antialiasing, true);
            for (int row = work.top(); row <= work.bottom(); row = gridRowAfter(row)) {
                const int end = std::min(gridRowAfter(row), work.bottom() + 1);
                layer.setClipRect(QRectF(usedLogical.left(), (row - pixels.top()) / ratio, usedLogical.width(),
                                         (end - row) / ratio));
                layer.translate(-origin);
                marks(layer, row / ratio - kMargin, end / ratio + kMargin);
                layer.translate(origin);
            }
        }
        painter.save();
        painter.setOpacity(colour.alphaF());
        painter.drawImage(usedLogical.translated(origin), layer_, QRectF(used));
        painter.restore();
    };
    const auto within = [](const QLineF& line, double top, double bottom) {
        return std::max(line.y1(), line.y2()) >= top && std::min(line.y1(), line.y2()) <= bottom;
    };
    // The lines first, then the joints over them, each as one translucent
    // sheet: a joint shows a shade stronger than its line.
    layOn([&](QPainter& layer, double top, double bottom) {
        // Flat ends keep the lines on the fast path; the round end at the tip
        // is a dot of the line's width (the one at the joint would lie under
        // the joint's dot).
        layer.setPen(QPen(opaque, kLineWidth, Qt::SolidLine, Qt::FlatCap));
        for (const QLineF& line : lines_)
            if (within(line, top, bottom)) layer.drawLine(line);
        layer.setPen(Qt::NoPen);
        layer.setBrush(opaque);
        for (const QLineF& line : lines_)
            if (within(line, top, bottom)) layer.drawEllipse(line.p2(), kLineWidth / 2, kLineWidth / 2);
    });
    layOn([&](QPainter& layer, double top, double bottom) {
        layer.setPen(Qt::NoPen);
        layer.setBrush(opaque);
        for (const QLineF& line : lines_)
            if (line.y1() >= top && line.y1() <= bottom) layer.drawEllipse(line.p1(), kJointRadius, kJointRadius);
    });
}

}  // namespace rigwell
