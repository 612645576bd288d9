/*
 * Marks IK constraints over the current pose, taking the chains from the skeleton store and the
 * joint positions from the pose. Each chain is gathered joint by joint into one path in screen
 * coordinates, carried on to the last bone's tip, and a dashed line then ties that tip to the
 * target. The stores are only read.
 */
#include "views/viewport/ViewportIk.h"

#include <QPainterPath>
#include <QPen>

#include "model/Stores.h"

namespace rigwell {

namespace {

const QColor kChain(245, 158, 11, 120);
const QColor kTarget(245, 158, 11, 230);
// In screen pixels, so the ring keeps its size at any zoom; the cross arms reach 4 further, to 13.
constexpr double kTargetRadius = 9;

QPointF screenAt(const WorldToScreen& toScreen, double x, double y) {
    const Point p = toScreen(x, y);
    return {p.x, p.y};
}

}  // namespace

void drawIkMarks(QPainter& painter, const Stores& stores, const WorldToScreen& toScreen) {
    const auto& constraints = stores.skeleton.state().ikConstraints;
    if (constraints.empty()) return;
    const Pose& pose = stores.pose.pose();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const IkConstraint& c : constraints) {
        if (ikRuleBroken(c, pose.bones)) continue;
        const Bone* target = pose.findBone(c.target);
        if (!target) continue;
        QPainterPath chain;
        const Bone* last = nullptr;
        for (const BoneId id : c.bones) {
            const Bone* bone = pose.findBone(id);
            if (!bone) continue;
            const QPointF joint = screenAt(toScreen, bone->_wx, bone->_wy);
            // Bones missing from the pose were skipped above, so the first one found starts the
            // path, whatever its place in the chain.
            if (chain.elementCount() == 0) chain.moveTo(joint);
            else chain.lineTo(joint);
            last = bone;
        }
        // With no bone of the chain in the pose there is no tip to draw from.
        if (!last) continue;
        const Point tip = boneTip(*last);
        const QPointF tipAt = screenAt(toScreen, tip.x, tip.y);
        chain.lineTo(tipAt);
        painter.setPen(QPen(kChain, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chain);
        const QPointF targetAt = screenAt(toScreen, target->_wx, target->_wy);
        painter.setPen(QPen(kTarget, 1.5, Qt::DashLine));
        painter.drawLine(tipAt, targetAt);
        painter.setPen(QPen(kTarget, 2.5));
        painter.drawEllipse(targetAt, kTargetRadius, kTargetRadius);
        painter.drawLine(targetAt - QPointF(kTargetRadius + 4, 0), targetAt + QPointF(kTargetRadius + 4, 0));
        painter.drawLine(targetAt - QPointF(0, kTargetRadius + 4), targetAt + QPointF(0, kTargetRadius + 4));
    }
    painter.restore();
}

}  // namespace rigwell
