/*
 * Finds the slot whose mesh lies under a screen point. The draw order is walked from its end, each
 * candidate's vertices are placed in the world with the slot's deform and the pose's bones, and
 * the triangle test then runs in screen space. The first hit ends the search, so costly placing is
 * done only for slots that pass the cheap checks.
 */
#include "model/MeshPicking.h"

#include "model/MeshPose.h"
#include "model/SlotLook.h"

namespace rigwell {

namespace {

// Which side of the line a to b the point p lies on (twice the signed area).
double side(Point a, Point b, Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

}  // namespace

bool pointInMeshTriangles(Point screen, const std::vector<Point>& world,
                          const std::vector<std::array<int, 3>>& triangles, const WorldToScreen& worldToScreen) {
    std::vector<Point> placed;
    placed.reserve(world.size());
    for (const Point& p : world) placed.push_back(worldToScreen(p.x, p.y));
    for (const auto& t : triangles) {
        // A triangle with an index outside the vertices is skipped, not read.
        if (t[0] < 0 || t[1] < 0 || t[2] < 0) continue;
        const auto a = static_cast<std::size_t>(t[0]), b = static_cast<std::size_t>(t[1]),
                   c = static_cast<std::size_t>(t[2]);
        if (a >= placed.size() || b >= placed.size() || c >= placed.size()) continue;
        // For corners (0,0), (4,0), (0,4) the point (1,1) gives 4, 8, 4: inside. The point (5,5)
        // gives 20, -24, 20: outside. Comparing signs with each other makes the winding
        // irrelevant, which matters when the view flips y.
        const double d1 = side(placed[a], placed[b], screen);
        const double d2 = side(placed[b], placed[c], screen);
        const double d3 = side(placed[c], placed[a], screen);
        // Inside (or on an edge) when no two sides disagree; a triangle of
        // no area holds nothing.
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive) && side(placed[a], placed[b], placed[c]) != 0) return true;
    }
    return false;
}

std::optional<SlotId> meshSlotAt(Point screen, const Pose& pose, const std::vector<Attachment>& attachments,
                                 const WorldToScreen& worldToScreen) {
    // Built at the first mesh that needs it, then reused for the slots below.
    std::optional<BoneMatrices> bones;
    for (auto drawn = pose.drawOrder.rbegin(); drawn != pose.drawOrder.rend(); ++drawn) {
        if (drawn->slot >= pose.slots.size() || drawn->bone >= pose.world.size()) continue;
        const Slot& slot = pose.slots[drawn->slot];
        if (!slot.attachmentName || colorByte(slot.tint.a) == 0) continue;
        const Attachment* shown = nullptr;
        for (const Attachment& a : attachments) {
            if (a.slotId == slot.id && a.name == *slot.attachmentName) {
                shown = &a;
                break;
            }
        }
        // Passing over an attachment without image data lets the slots beneath be hit.
        if (!shown || !shown->imageData || shown->imageData->empty()) continue;
        const auto source = meshSource(*shown, attachments);
        if (!source) continue;
        if (!bones) bones.emplace(pose.bones, pose.world);
        // A null deform places the vertices at their undeformed positions.
        const std::vector<Point> world =
            meshWorldVertices(*source->mesh, slot.deform.get(), pose.world[drawn->bone], *bones);
        if (pointInMeshTriangles(screen, world, source->mesh->triangles, worldToScreen)) return slot.id;
    }
    return std::nullopt;
}

}  // namespace rigwell
