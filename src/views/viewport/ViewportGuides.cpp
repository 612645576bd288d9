/*
 * Draws the bounding box and point attachments of the shown slots over the scene, edits those on
 * the selected bone by pointer, and paints fading flags for fired events. Drawing and hit testing
 * both start from the same list of shown guides, rebuilt from the pose and slot stores on each
 * call, so neither depends on an earlier paint. A press that hits a handle records a drag, each
 * move turns the pointer into the bone's frame and writes the result to the stores, and release
 * ends the drag. The event marks are separate: they hold names with start times and are filtered
 * by age.
 */
#include "views/viewport/ViewportGuides.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "model/AttachmentKinds.h"
#include "model/GuideEditing.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

const QColor kBoxColor(34, 197, 94);
const QColor kPointColor(250, 204, 21);
constexpr double kHandleRadius = 5;

// Projects p onto the line and clamps to the ends: from (0,0) to (10,0), the point (5,3) gives t =
// 0.5 and distance 3, while (14,3) clamps to t = 1 and gives 5. Coinciding ends would divide by
// zero, so t stays 0 and the distance is to a.
double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

Point ViewportGuides::toScreen(Point world) const { return stores_.camera.worldToScreen(world.x, world.y, surface_); }

// The result holds pointers into the pose and the slot state, so use it before anything changes
// the stores and don't keep it between events.
std::vector<ViewportGuides::Shown> ViewportGuides::shownGuides() const {
    std::vector<Shown> out;
    const Pose& pose = stores_.pose.pose();
    const auto& state = stores_.slots.state();
    for (const DrawnSlot& drawn : pose.drawOrder) {
        const Slot& slot = pose.slots[drawn.slot];
        if (!slot.attachmentName) continue;
        const Attachment* a = skinAttachment(state.attachments, slot.id, *slot.attachmentName, state.shownSkin);
        if (!a || !isGuideAttachment(*a)) continue;
        // The world list may be shorter than the bone list; the matrix then comes from the bone
        // itself.
        const WorldMatrix world = drawn.bone < pose.world.size() ? pose.world[drawn.bone] : worldMatrix(pose.bones[drawn.bone]);
        out.push_back({&slot, &pose.bones[drawn.bone], a, world});
    }
    return out;
}

void ViewportGuides::draw(QPainter& painter) const {
    if (!stores_.editor.state().showGuides) return;
    const auto selected = stores_.editor.state().selectedBoneId;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Shown& shown : shownGuides()) {
        const std::vector<Point> world = attachmentVertices(*shown.attachment, *shown.bone, shown.world);
        if (kindOf(*shown.attachment) == AttachmentKind::BoundingBox) {
            QPolygonF polygon;
            for (const Point& w : world) {
                const Point s = toScreen(w);
                polygon << QPointF(s.x, s.y);
            }
            QColor fill = kBoxColor;
            fill.setAlpha(40);
            painter.setPen(QPen(kBoxColor, 1.5));
            painter.setBrush(fill);
            painter.drawPolygon(polygon);
            // Handles appear just on the selected bone's boxes, matching the ones vertexAt lets
            // the pointer grab.
            if (selected && *selected == shown.bone->id) {
                painter.setBrush(kBoxColor);
                painter.setPen(QPen(Qt::white, 1));
                for (const QPointF& p : polygon) painter.drawEllipse(p, kHandleRadius - 1, kHandleRadius - 1);
            }
        } else if (!world.empty()) {
            // A point: a ring at its place and a tick along its direction.
            const Point at = toScreen(world.front());
            const WorldMatrix& m = shown.world;
            const double r = shown.attachment->rotation * M_PI / 180;
            // The tip is taken through the bone's matrix to get the direction as seen on screen;
            // the length is then reset to 16 pixels, so neither zoom nor bone scale changes the
            // size of the tick.
            const Point tip = toScreen(m.apply(shown.attachment->x + 20 * std::cos(r), shown.attachment->y + 20 * std::sin(r)));
            const double dx = tip.x - at.x, dy = tip.y - at.y;
            const double length = std::hypot(dx, dy);
            const QPointF end = length > 0 ? QPointF(at.x + dx / length * 16, at.y + dy / length * 16) : QPointF(at.x, at.y);
            painter.setPen(QPen(kPointColor, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(at.x, at.y), 5, 5);
            painter.drawLine(QPointF(at.x, at.y), end);
        }
    }
    painter.restore();
}

// Compares in screen pixels, so the grab radius is the same at every zoom. Where handles overlap,
// the first in draw order wins.
std::optional<ViewportGuides::VertexHit> ViewportGuides::vertexAt(Point screen) const {
    const auto selected = stores_.editor.state().selectedBoneId;
    if (!selected || !stores_.editor.state().showGuides) return std::nullopt;
    for (const Shown& shown : shownGuides()) {
        if (shown.bone->id != *selected) continue;
        const bool point = kindOf(*shown.attachment) == AttachmentKind::Point;
        const std::vector<Point> world = attachmentVertices(*shown.attachment, *shown.bone, shown.world);
        for (std::size_t i = 0; i < world.size(); ++i) {
            const Point s = toScreen(world[i]);
            if (std::hypot(s.x - screen.x, s.y - screen.y) <= kHandleRadius + 2)
                return VertexHit{shown.slot->id, shown.attachment->name, point ? kPoint : i};
        }
    }
    return std::nullopt;
}

// The hit's vertex is the index at which the edge starts, not a vertex under the pointer.
std::optional<ViewportGuides::VertexHit> ViewportGuides::edgeAt(Point screen) const {
    const auto selected = stores_.editor.state().selectedBoneId;
    if (!selected || !stores_.editor.state().showGuides) return std::nullopt;
    for (const Shown& shown : shownGuides()) {
        if (shown.bone->id != *selected || kindOf(*shown.attachment) != AttachmentKind::BoundingBox) continue;
        const std::vector<Point> world = attachmentVertices(*shown.attachment, *shown.bone, shown.world);
        for (std::size_t i = 0; i < world.size(); ++i) {
            const Point a = toScreen(world[i]);
            // The modulo closes the outline: with four vertices, edge 3 runs from vertex 3 back to
            // vertex 0.
            const Point b = toScreen(world[(i + 1) % world.size()]);
            if (distanceToSegment(screen, a, b) <= 4) return VertexHit{shown.slot->id, shown.attachment->name, i};
        }
    }
    return std::nullopt;
}

bool ViewportGuides::press(Point screen) {
    drag_ = vertexAt(screen);
    // All moves of one drag pass this same number to the edit calls; a new drag gets a new one.
    if (drag_) ++dragSerial_;
    return drag_.has_value();
}

// Returns whether a drag is held, even if this move could write nothing.
bool ViewportGuides::move(Point screen) {
    if (!drag_) return false;
    // The drag keeps ids and a name rather than pointers, so the guide is looked up afresh after
    // each edit.
    std::optional<WorldMatrix> matrix;
    for (const Shown& shown : shownGuides())
        if (shown.slot->id == drag_->slot && shown.attachment->name == drag_->name) matrix = shown.world;
    if (!matrix) return true;
    // The pointer's world place in the bone's frame.
    const Point world = stores_.camera.screenToWorld(screen.x, screen.y, surface_);
    const WorldMatrix& m = *matrix;
    const double det = m.a * m.d - m.b * m.c;
    // A bone flattened to no area has no inverse, so the guide stays where it is.
    if (std::abs(det) < 1e-12) return true;
    const double wx = world.x - m.x, wy = world.y - m.y;
    // Inverse of the 2x2 part after removing the translation: with a = d = 2, b = c = 0 and origin
    // (10,0), world (14,6) gives local (2,3).
    const Point local{(m.d * wx - m.b * wy) / det, (m.a * wy - m.c * wx) / det};
    if (drag_->vertex == kPoint) dragAttachment(stores_, dragSerial_, drag_->slot, drag_->name, local.x, local.y);
    else dragBoxVertex(stores_, dragSerial_, drag_->slot, drag_->name, drag_->vertex, local);
    return true;
}

bool ViewportGuides::release() {
    const bool was = drag_.has_value();
    drag_.reset();
    return was;
}

bool ViewportGuides::doubleClick(Point screen) {
    // Vertices are tested first because each also lies on its edges, and an edge hit would insert
    // instead of remove.
    if (const auto vertex = vertexAt(screen)) {
        if (vertex->vertex == kPoint) return false;
        return removeBoxVertex(stores_, vertex->slot, vertex->name, vertex->vertex);
    }
    if (const auto edge = edgeAt(screen)) return insertBoxVertex(stores_, edge->slot, edge->name, edge->vertex).has_value();
    return false;
}

void ViewportEventMarks::add(const std::vector<FiredEvent>& events, double now) {
    // Expired marks are erased just here, so the readers below must check the age themselves.
    std::erase_if(marks_, [now](const Mark& m) { return now - m.at > kSeconds; });
    for (const FiredEvent& e : events) marks_.push_back({e.name.empty() ? std::string("(event)") : e.name, now});
}

std::vector<std::string> ViewportEventMarks::alive(double now) const {
    std::vector<std::string> names;
    for (const Mark& m : marks_)
        if (now - m.at <= kSeconds) names.push_back(m.name);
    return names;
}

bool ViewportEventMarks::draw(QPainter& painter, double now) const {
    bool any = false;
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    double y = 56;
    for (const Mark& m : marks_) {
        const double age = now - m.at;
        // Keeps the fade fraction within 0 to 1, and with it the alpha within 0 to 255; a skipped
        // mark takes up no row.
        if (age > kSeconds || age < 0) continue;
        any = true;
        const int alpha = static_cast<int>(255 * (1 - age / kSeconds));
        QColor flag(244, 114, 182, alpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(flag);
        // A flag on a pole, then the event's name.
        painter.drawRect(QRectF(16, y - 12, 2, 16));
        painter.drawPolygon(QPolygonF({QPointF(18, y - 12), QPointF(30, y - 8), QPointF(18, y - 4)}));
        painter.setPen(QColor(255, 255, 255, alpha));
        painter.drawText(QPointF(36, y), QString::fromStdString(m.name));
        y += 22;
    }
    painter.restore();
    return any;
}

}  // namespace rigwell
