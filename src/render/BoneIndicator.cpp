#include "render/BoneIndicator.h"

#include <cmath>
#include <numbers>

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QString>

namespace rigwell {

namespace {

const QColor kSelected(0x7c, 0x3a, 0xed);
const QColor kHovered(0x06, 0xb6, 0xd4);
const QColor kNoSkin(0xf5, 0x9e, 0x0b);
const QColor kKeyed(0xf5, 0x9e, 0x0b);
const QColor kLabel(255, 255, 255, qRound(0.9 * 255));

constexpr double kRadius = 6;
constexpr double kSelectedRadius = 8;
constexpr double kKeyRingRadius = 12;
constexpr double kKeyDotRadius = 5;
constexpr double kRotateArcRadius = 28;
constexpr double kLabelOffset = 10;

QColor markerColor(const Skin* skin, bool selected, bool hovered) {
    if (selected) return kSelected;
    if (hovered) return kHovered;
    if (!skin || skin->color.empty()) return kNoSkin;
    // An unreadable colour text falls back like a missing skin.
    const QColor color = QColor::fromString(QLatin1String(skin->color.data(), static_cast<qsizetype>(skin->color.size())));
    return color.isValid() ? color : kNoSkin;
}

QPen strokePen(const QColor& color, double width) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QRectF circle(QPointF centre, double radius) {
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

}  // namespace

const QFont& boneLabelFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("JetBrains Mono"));
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(10);
        return f;
    }();
    return font;
}

void drawBoneIndicator(QPainter& painter, const Bone& bone, const Skin* skin, bool selected, bool hovered, Tool tool,
                       EditorMode mode, bool keyed, const WorldToScreen& worldToScreen) {
    if (!std::isfinite(bone._wx) || !std::isfinite(bone._wy)) return;
    const Point at = worldToScreen(bone._wx, bone._wy);
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    const QPointF c(at.x, at.y);
    const QColor color = markerColor(skin, selected, hovered);
    const double r = selected ? kSelectedRadius : kRadius;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.setOpacity(0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(c, r, r);

    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokePen(color, 2));
    painter.drawEllipse(c, r, r);

    if (keyed) {
        painter.setPen(strokePen(kKeyed, 2));
        painter.drawEllipse(c, kKeyRingRadius, kKeyRingRadius);
    }

    if (selected || hovered) {
        painter.setPen(kLabel);
        painter.setFont(boneLabelFont());
        painter.drawText(QPointF(c.x() + kLabelOffset, c.y() - kLabelOffset), QString::fromStdString(bone.name));
    }

    if (tool == Tool::Rotate && selected && std::isfinite(bone._wrot)) {
        // Our angles turn clockwise on screen; Qt's arcs turn counter-clockwise.
        const double theta = bone._wrot * std::numbers::pi / 180;
        const double startDeg = -(theta + 0.5) * 180 / std::numbers::pi;
        painter.setPen(strokePen(kKeyed, 3));
        painter.drawArc(circle(c, kRotateArcRadius), qRound(startDeg * 16), qRound(180 / std::numbers::pi * 16));
    }

    if (mode == EditorMode::Animate && keyed) {
        painter.setPen(strokePen(kKeyed, 2));
        painter.drawEllipse(c, kKeyDotRadius, kKeyDotRadius);
    }
    painter.restore();
}

}  // namespace rigwell
