#include "render/OnionSkin.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace rigwell {

namespace {
constexpr double kLineWidth = 3;
constexpr double kJointRadius = 3.5;
constexpr int kNearestAlpha = 150;
constexpr int kFarthestAlpha = 40;
}  // namespace

QColor onionGhostColour(int distance, int count) {
    const int steps = std::max(1, count);
    const int away = std::clamp(std::abs(distance), 1, steps);
    const int alpha =
        steps == 1 ? kNearestAlpha : kNearestAlpha - (kNearestAlpha - kFarthestAlpha) * (away - 1) / (steps - 1);
    return distance < 0 ? QColor(239, 68, 68, alpha) : QColor(34, 197, 94, alpha);
}

void drawOnionGhost(QPainter& painter, const std::vector<Bone>& bones, const WorldToScreen& worldToScreen,
                    const QColor& colour) {
    // One path for all bones: one stroke and one fill, however many bones.
    QPainterPath lines;
    QPainterPath joints;
    for (const Bone& bone : bones) {
        const Point joint = worldToScreen(bone._wx, bone._wy);
        const Point tipWorld = boneTip(bone);
        const Point tip = worldToScreen(tipWorld.x, tipWorld.y);
        if (!std::isfinite(joint.x) || !std::isfinite(joint.y) || !std::isfinite(tip.x) || !std::isfinite(tip.y)) {
            continue;
        }
        lines.moveTo(joint.x, joint.y);
        lines.lineTo(tip.x, tip.y);
        joints.addEllipse(QPointF(joint.x, joint.y), kJointRadius, kJointRadius);
    }
    // A path is stroked and filled as one region, so the crossings of one
    // ghost's bones do not darken.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(lines);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(joints);
    painter.restore();
}

}  // namespace rigwell
