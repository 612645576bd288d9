#include "render/BoneShape.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

#include "render/Palette.h"
#include "render/SkinColor.h"

namespace rigwell {

namespace {

// The widest point lies this far along the bone, as a share of its length.
constexpr double kWidestAt = 0.18;
constexpr double kMaxWidth = 14;
constexpr double kMinWidth = 3;
// Beyond this many pixels from the surface nothing is drawn: a pixel
// position that large only slows the rasteriser.
constexpr double kFar = 1e6;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool near(Point p) { return std::abs(p.x) < kFar && std::abs(p.y) < kFar; }

QPointF qt(Point p) { return {p.x, p.y}; }

}  // namespace

double boneShapeWidth(double length) { return std::clamp(length * 0.2, kMinWidth, kMaxWidth); }

QColor boneColor(const Skin* skin, bool selected, bool hovered) {
    if (selected) return theme::accent;
    if (hovered) return theme::accent2;
    return skinColor(skin, theme::boneCol);
}

std::optional<BoneShapeOutline> boneShapeOutline(const Bone& bone, const WorldToScreen& worldToScreen) {
    if (!std::isfinite(bone._wx) || !std::isfinite(bone._wy)) return std::nullopt;
    const Point tipWorld = boneTip(bone);
    if (!finite(tipWorld)) return std::nullopt;
    const Point joint = worldToScreen(bone._wx, bone._wy);
    const Point tip = worldToScreen(tipWorld.x, tipWorld.y);
    if (!finite(joint) || !finite(tip) || !near(joint) || !near(tip)) return std::nullopt;
    const double dx = tip.x - joint.x, dy = tip.y - joint.y;
    const double length = std::hypot(dx, dy);
    // Shorter than the joint marker: the marker alone shows the bone.
    if (length < 1) return std::nullopt;
    const double half = boneShapeWidth(length) / 2;
    const double ux = dx / length, uy = dy / length;
    const Point widest{joint.x + dx * kWidestAt, joint.y + dy * kWidestAt};
    return BoneShapeOutline{joint, {widest.x - uy * half, widest.y + ux * half}, tip,
                            {widest.x + uy * half, widest.y - ux * half}};
}

bool boneShapeReaches(const Bone& bone, const Bone* parent, const WorldToScreen& worldToScreen, double width,
                      double height) {
    double left = 0, top = 0, right = -1, bottom = -1;
    const auto take = [&](Point p) {
        if (!finite(p)) return;
        if (right < left) {
            left = right = p.x;
            top = bottom = p.y;
            return;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    if (std::isfinite(bone._wx) && std::isfinite(bone._wy)) take(worldToScreen(bone._wx, bone._wy));
    const Point tip = boneTip(bone);
    if (finite(tip)) take(worldToScreen(tip.x, tip.y));
    if (parent && std::isfinite(parent->_wx) && std::isfinite(parent->_wy))
        take(worldToScreen(parent->_wx, parent->_wy));
    if (right < left) return false;
    const double margin = kMaxWidth;
    return right >= -margin && left <= width + margin && bottom >= -margin && top <= height + margin;
}

void drawBoneShape(QPainter& painter, const Bone& bone, const Bone* parent, const QColor& color, bool emphasised,
                   const WorldToScreen& worldToScreen) {
    const auto outline = boneShapeOutline(bone, worldToScreen);
    std::optional<Point> parentJoint;
    if (parent && std::isfinite(parent->_wx) && std::isfinite(parent->_wy)) {
        const Point p = worldToScreen(parent->_wx, parent->_wy);
        if (finite(p) && near(p)) parentJoint = p;
    }
    const Point joint = worldToScreen(bone._wx, bone._wy);
    const bool jointShown = finite(joint) && near(joint);
    if (!outline && !(parentJoint && jointShown)) return;

    const qreal opacityBefore = painter.opacity();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (parentJoint && jointShown) {
        QPen link(color);
        link.setWidthF(1);
        link.setCapStyle(Qt::RoundCap);
        painter.setOpacity(opacityBefore * 0.55);
        painter.setPen(link);
        painter.drawLine(qt(*parentJoint), qt(joint));
    }
    if (outline) {
        const QPolygonF shape{qt(outline->joint), qt(outline->left), qt(outline->tip), qt(outline->right)};
        QColor fill = color;
        fill.setAlphaF(emphasised ? 0.55f : 0.35f);
        QPen edge(color);
        edge.setWidthF(emphasised ? 1.6 : 1.2);
        edge.setJoinStyle(Qt::RoundJoin);
        painter.setOpacity(opacityBefore);
        painter.setPen(edge);
        painter.setBrush(fill);
        painter.drawPolygon(shape);
    }
    painter.setOpacity(opacityBefore);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

}  // namespace rigwell
