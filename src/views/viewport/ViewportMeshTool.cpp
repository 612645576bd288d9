/*
 * Turns presses, moves and releases in the viewport into edits of the mesh the session names, and
 * draws that mesh with the edit in progress. Setup edits are made at once in press(), while a
 * vertex drag or a weight stroke is held in the members and written to the stores only by
 * release(). In between, draw() works the pending result out from the same members. active() gates
 * both press() and draw(), which rely on it for a target that exists.
 */
#include "views/viewport/ViewportMeshTool.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>

#include "model/AttachmentSkins.h"
#include "model/MeshEditing.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include "render/MeshDrawing.h"

namespace rigwell {

namespace {

constexpr double kVertexHitRadius = 7;
// How far outside the hull, on screen, a click still adds a hull vertex.
constexpr double kHullReach = 40;

// Null when the session names no mesh; press() and draw() dereference the result only after
// active() has passed.
const Attachment* target(const Stores& stores) {
    const auto& t = stores.meshSession.state().target;
    if (!t) return nullptr;
    // The shown skin's, as the mesh editing finds it.
    return skinAttachment(stores.slots.state().attachments, t->first, t->second, stores.slots.state().shownSkin);
}

// The weight colour: blue for none, through green, to red for all.
QColor weightColour(double w) {
    // Full weight is hue 0 (red) and none is 240 degrees (blue): 0.5 gives 0.5 * 240 = 120
    // degrees, green. The clamp keeps the hue in that range.
    w = std::clamp(w, 0.0, 1.0);
    return QColor::fromHsvF(static_cast<float>((1 - w) * 240.0 / 360.0), 0.9f, 0.95f, 0.55f);
}

// A vertex lists only some bones, so a bone without an entry weighs 0.
double weightOf(const std::vector<WeightEntry>& entries, BoneId bone) {
    for (const WeightEntry& e : entries)
        if (e.bone == bone) return e.weight;
    return 0;
}

}  // namespace

// The posed slot must be showing this very attachment; while it shows another or none, presses go
// to the other tools and nothing is drawn.
bool ViewportMeshTool::active() const {
    const Attachment* a = target(stores_);
    if (!a || !a->mesh) return false;
    const Slot* slot = stores_.pose.pose().findSlot(a->slotId);
    return slot && slot->attachmentName == a->name;
}

std::vector<Point> ViewportMeshTool::vertices() const {
    const auto& t = stores_.meshSession.state().target;
    return t ? currentMeshVertices(stores_, t->first, t->second) : std::vector<Point>{};
}

std::optional<int> ViewportMeshTool::vertexAt(Point screen, SurfaceSize surface) const {
    const auto world = vertices();
    std::optional<int> found;
    double best = kVertexHitRadius;
    for (std::size_t i = 0; i < world.size(); ++i) {
        const Point s = stores_.camera.worldToScreen(world[i].x, world[i].y, surface);
        const double d = distance(s, screen);
        // Each hit lowers the limit for the next, so the nearest vertex wins; at equal distance
        // the later one does, being drawn no farther away.
        if (d <= best) best = d, found = static_cast<int>(i);
    }
    return found;
}

bool ViewportMeshTool::press(Point screen, Qt::KeyboardModifiers modifiers, SurfaceSize surface) {
    if (!active()) return false;
    const auto& session = stores_.meshSession.state();
    // Copies, so slot and name stay valid through the store edits below.
    const auto [slot, name] = *session.target;
    const Point world = stores_.camera.screenToWorld(screen.x, screen.y, surface);
    // Both points start equal, so a press released without a move counts as no movement.
    pressWorld_ = nowWorld_ = world;
    const bool animating = stores_.editor.state().mode == EditorMode::Animate;
    if (session.mode == MeshSessionFields::Mode::Weights) {
        const Attachment* a = target(stores_);
        const Slot* s = stores_.slots.findSlot(slot);
        // Without a selected bone there is nothing to paint, yet the press is still taken and no
        // drag starts.
        if (!s || !stores_.editor.state().selectedBoneId) return true;
        painted_ = weightEntries(*a->mesh, s->boneId);
        dragging_ = true;
        // Lays the first dab, so a click alone paints; move() needs dragging_ and painted_ set
        // before it.
        move(screen, surface);
        return true;
    }
    const auto hit = vertexAt(screen, surface);
    if (animating) {
        if (!hit) return true;
        // Pressing a vertex of the selection drags all of it; pressing any other makes that one
        // the selection.
        draggedVertices_ = session.selected;
        if (std::find(draggedVertices_.begin(), draggedVertices_.end(), *hit) == draggedVertices_.end())
            draggedVertices_ = {*hit};
        stores_.meshSession.select(draggedVertices_);
        dragging_ = true;
        return true;
    }
    // Alt is tested first, so it wins when Shift is held too.
    if (hit && (modifiers & Qt::AltModifier)) {
        removeMeshVertex(stores_, slot, name, *hit);
        stores_.meshSession.select({});
    } else if (hit && (modifiers & Qt::ShiftModifier) && session.selected.size() == 1 && session.selected[0] != *hit) {
        addMeshEdge(stores_, slot, name, session.selected[0], *hit);
        stores_.meshSession.select({*hit});
    } else if (hit) {
        stores_.meshSession.select({*hit});
    } else {
        // Inside the hull or near its outline: a vertex; farther out the press
        // is the other tools' (picking a bone, panning).
        const auto placed = vertices();
        // The outline is the first `hull` vertices, capped at those placed. With none the loop is
        // skipped, nearest stays 1e300 and the press is passed on.
        const auto hull = static_cast<std::size_t>(std::min<int>(target(stores_)->mesh->hull, static_cast<int>(placed.size())));
        bool inside = false;
        double nearest = 1e300;
        for (std::size_t i = 0, j = hull - 1; i < hull; j = i++) {
            const Point a = stores_.camera.worldToScreen(placed[i].x, placed[i].y, surface);
            const Point b = stores_.camera.worldToScreen(placed[j].x, placed[j].y, surface);
            // Counts the edges crossed by a ray going right from the point; an odd count means
            // inside. With a (10, 0), b (10, 20) and the point (4, 5), the edge is met at x = 10,
            // and 4 < 10 flips the flag. The first test also rules out level edges, which would
            // divide by zero.
            if ((a.y > screen.y) != (b.y > screen.y) && screen.x < (b.x - a.x) * (screen.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
            nearest = std::min(nearest, pointSegmentDistance(screen, a, b));
        }
        if (!inside && nearest > kHullReach) return false;
        int added = -1;
        // Only a result that tests false selects the added vertex; otherwise the selection stays,
        // and the press is taken all the same.
        if (!addMeshVertex(stores_, slot, name, world, &added)) stores_.meshSession.select({added});
    }
    return true;
}

bool ViewportMeshTool::move(Point screen, SurfaceSize surface) {
    // The brush follows the pointer also between strokes.
    nowWorld_ = stores_.camera.screenToWorld(screen.x, screen.y, surface);
    if (!dragging_) return false;
    if (painted_) {
        const auto& session = stores_.meshSession.state();
        const auto world = vertices();
        // The radius is on screen; the dab works in the world.
        const double radius = session.brushRadius / std::max(1e-9, stores_.camera.state().zoom);
        // Each move brushes over the result of the one before, so weight builds up along the
        // stroke. A strength of 0.4 passes 0.2 per dab, and a 30 px radius at zoom 2 covers 15
        // world units.
        painted_ = brushWeights(*painted_, world, nowWorld_, radius, *stores_.editor.state().selectedBoneId,
                                session.brush, session.brushStrength * 0.5);
    }
    return true;
}

bool ViewportMeshTool::release(SurfaceSize) {
    if (!dragging_) return false;
    dragging_ = false;
    const auto& session = stores_.meshSession.state();
    if (!session.target) return true;
    const auto [slot, name] = *session.target;
    if (painted_) {
        // The whole stroke is written in one call, since the dabs so far changed only painted_.
        setMeshWeights(stores_, slot, name, *painted_);
        painted_.reset();
        return true;
    }
    const Point move{nowWorld_.x - pressWorld_.x, nowWorld_.y - pressWorld_.y};
    // A click that did not move writes nothing and only leaves its vertex selected.
    if (move.x != 0 || move.y != 0) dragMeshVertices(stores_, slot, name, draggedVertices_, move, session.falloffRadius);
    draggedVertices_.clear();
    return true;
}

void ViewportMeshTool::draw(QPainter& painter, SurfaceSize surface) const {
    if (!active()) return;
    const Attachment* a = target(stores_);
    const auto source = meshSource(*a, stores_.slots.state().attachments);
    if (!source) return;
    const auto& session = stores_.meshSession.state();
    std::vector<Point> world = vertices();
    // A drag in progress shows where it will leave the vertices.
    if (dragging_ && !painted_) {
        const Point move{nowWorld_.x - pressWorld_.x, nowWorld_.y - pressWorld_.y};
        // Distances are measured on this untouched copy; on `world` itself, vertices already
        // shifted would change the falloff of later ones.
        const auto before = world;
        for (std::size_t v = 0; v < world.size(); ++v) {
            double nearest = 1e300;
            for (int d : draggedVertices_)
                if (d >= 0 && static_cast<std::size_t>(d) < before.size())
                    nearest = std::min(nearest, distance(before[v], before[static_cast<std::size_t>(d)]));
            // A share of 0.25 moves a vertex 2 units when the drag is 8.
            const double share = softFalloff(nearest, session.falloffRadius);
            world[v].x += move.x * share;
            world[v].y += move.y * share;
        }
    }
    std::vector<QPointF> points;
    for (const Point& p : world) {
        const Point s = stores_.camera.worldToScreen(p.x, p.y, surface);
        points.emplace_back(s.x, s.y);
    }
    const MeshData& mesh = *source->mesh;
    if (session.mode == MeshSessionFields::Mode::Weights && stores_.editor.state().selectedBoneId) {
        const BoneId bone = *stores_.editor.state().selectedBoneId;
        const Slot* slot = stores_.slots.findSlot(a->slotId);
        // A stroke in progress shows its pending weights in place of the stored ones.
        const auto weights = painted_ ? *painted_ : weightEntries(mesh, slot ? slot->boneId : 0);
        painter.save();
        painter.setPen(Qt::NoPen);
        for (const auto& t : mesh.triangles) {
            const auto at = [&](int i) { return static_cast<std::size_t>(i); };
            // A negative index turns into a huge unsigned one, so this one comparison per corner
            // covers both ends.
            if (at(t[0]) >= points.size() || at(t[1]) >= points.size() || at(t[2]) >= points.size()) continue;
            const double w = (weightOf(weights[at(t[0])], bone) + weightOf(weights[at(t[1])], bone) +
                              weightOf(weights[at(t[2])], bone)) / 3;
            painter.setBrush(weightColour(w));
            const QPointF corners[3] = {points[at(t[0])], points[at(t[1])], points[at(t[2])]};
            painter.drawPolygon(corners, 3);
        }
        const Point s = stores_.camera.worldToScreen(nowWorld_.x, nowWorld_.y, surface);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5, Qt::DashLine));
        // The brush radius is in pixels, so the circle ignores the zoom that move() divides by.
        painter.drawEllipse(QPointF(s.x, s.y), session.brushRadius, session.brushRadius);
        painter.restore();
    }
    drawMeshWireframe(painter, points, mesh.triangles, mesh.hull, session.selected);
}

}  // namespace rigwell
