#include "render/OnionSkin.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>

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
    reach &= view;
    if (lines_.empty() || reach.isEmpty()) return;

    // The layer covers whole device pixels, so laying it on copies pixel for pixel.
    const double ratio = painter.device()->devicePixelRatioF();
    const QRect pixels(QPoint(static_cast<int>(std::floor(reach.left() * ratio)),
                              static_cast<int>(std::floor(reach.top() * ratio))),
                       QPoint(static_cast<int>(std::ceil(reach.right() * ratio)) - 1,
                              static_cast<int>(std::ceil(reach.bottom() * ratio)) - 1));
    if (pixels.isEmpty()) return;
    if (layer_.width() < pixels.width() || layer_.height() < pixels.height() || layer_.devicePixelRatio() != ratio) {
        layer_ = QImage(std::max(layer_.width(), pixels.width()), std::max(layer_.height(), pixels.height()),
                        QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
    }
    const QRect used(QPoint(0, 0), pixels.size());
    const QPointF origin(pixels.left() / ratio, pixels.top() / ratio);

    QColor opaque = colour;
    opaque.setAlpha(255);
    const auto layOn = [&](const auto& drawOpaque) {
        {
            QPainter layer(&layer_);
            layer.setCompositionMode(QPainter::CompositionMode_Source);
            layer.fillRect(QRectF(QPointF(0, 0), QSizeF(used.size()) / ratio), Qt::transparent);
            layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
            layer.setRenderHint(QPainter::Antialiasing, true);
            layer.translate(-origin);
            drawOpaque(layer);
        }
        painter.save();
        painter.setOpacity(colour.alphaF());
        painter.drawImage(QRectF(origin, QSizeF(pixels.size()) / ratio), layer_, QRectF(used));
        painter.restore();
    };
    // The lines first, then the joints over them, each as one translucent
    // sheet: a joint shows a shade stronger than its line.
    layOn([&](QPainter& layer) {
        // Flat ends keep the lines on the fast path; the round end at the tip
        // is a dot of the line's width (the one at the joint would lie under
        // the joint's dot).
        layer.setPen(QPen(opaque, kLineWidth, Qt::SolidLine, Qt::FlatCap));
        layer.drawLines(lines_.data(), static_cast<int>(lines_.size()));
        layer.setPen(Qt::NoPen);
        layer.setBrush(opaque);
        for (const QLineF& line : lines_) layer.drawEllipse(line.p2(), kLineWidth / 2, kLineWidth / 2);
    });
    layOn([&](QPainter& layer) {
        layer.setPen(Qt::NoPen);
        layer.setBrush(opaque);
        for (const QLineF& line : lines_) layer.drawEllipse(line.p1(), kJointRadius, kJointRadius);
    });
}

}  // namespace rigwell
