#include "model/PoseMath.h"

#include "model/AttachmentKinds.h"
#include "model/BoneWorld.h"
#include "model/MeshPose.h"
#include "model/WorldPlacement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <unordered_map>

namespace rigwell {

namespace {

constexpr int kPasses = 5;
constexpr double kHitRadius = 10;  // screen pixels at every zoom

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

// The bones' ids and parent ids, gathered in one walk down the list into
// compact lists: at thousands of bones the list itself no longer fits the
// processor's caches, and every further walk over it would cost as much as
// placing the bones.
struct Links {
    static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
    std::vector<BoneId> ids;
    std::vector<std::int64_t> parentIds;  // kNone for a root
    BoneId lowest = 0;
    BoneId highest = -1;
};

// Gathers the links and, in the same walk, places the roots at their own values.
Links gatherLinksPlacingRoots(std::vector<Bone>& bones) {
    Links links;
    links.ids.resize(bones.size());
    links.parentIds.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Bone& bone = bones[i];
        links.ids[i] = bone.id;
        links.lowest = std::min(links.lowest, bone.id);
        links.highest = std::max(links.highest, bone.id);
        if (bone.parentId) {
            links.parentIds[i] = *bone.parentId;
        } else {
            links.parentIds[i] = Links::kNone;
            bone._wx = bone.x;
            bone._wy = bone.y;
            bone._wrot = bone.rotation;
        }
    }
    return links;
}

// For every bone, the position of its parent: the first bone in list order
// with the parent's id, or none. Ids come from a counter, so a table indexed
// by id is the usual case; sparse or negative ids fall back to a hash map.
std::vector<std::size_t> parentPositions(const Links& links) {
    const std::size_t count = links.ids.size();
    std::vector<std::size_t> parents(count, kNoParent);
    const BoneId highest = links.highest;
    const bool dense = links.lowest >= 0 && static_cast<std::size_t>(highest) <= 4 * count + 64;
    if (dense) {
        std::vector<std::size_t> byId(static_cast<std::size_t>(highest) + 1, kNoParent);
        for (std::size_t i = count; i-- > 0;) byId[static_cast<std::size_t>(links.ids[i])] = i;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t parentId = links.parentIds[i];
            if (parentId >= 0 && parentId <= highest) parents[i] = byId[static_cast<std::size_t>(parentId)];
        }
    } else {
        std::unordered_map<BoneId, std::size_t> byId;
        byId.reserve(count);
        for (std::size_t i = 0; i < count; ++i) byId.emplace(links.ids[i], i);  // keeps the first
        for (std::size_t i = 0; i < count; ++i) {
            if (links.parentIds[i] == Links::kNone) continue;
            const auto found = byId.find(static_cast<BoneId>(links.parentIds[i]));
            if (found != byId.end()) parents[i] = found->second;
        }
    }
    return parents;
}

// Cuts the parent link of every bone that lies on a parent cycle, so those
// bones keep their values like bones whose parent is gone: going round a
// cycle would add its rotations again on every call. Bones that merely hang
// from a cycle keep their link and follow the cycle's kept values.
void detachCycles(std::vector<std::size_t>& parents) {
    enum : unsigned char { kUnvisited, kOnPath, kDone };
    std::vector<unsigned char> mark(parents.size(), kUnvisited);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < parents.size(); ++start) {
        std::size_t at = start;
        while (at != kNoParent && mark[at] == kUnvisited) {
            mark[at] = kOnPath;
            path.push_back(at);
            at = parents[at];
        }
        if (at != kNoParent && mark[at] == kOnPath) {
            // The walk came back onto itself: `at` and everything after it on
            // the path form the cycle.
            std::size_t member = at;
            do {
                const std::size_t next = parents[member];
                parents[member] = kNoParent;
                member = next;
            } while (member != at);
        }
        for (const std::size_t visited : path) mark[visited] = kDone;
        path.clear();
    }
}

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Places one bone from its parent's cached values; says whether any of its
// own cached values changed.
bool placeFromParent(Bone& bone, const Bone& parent) {
    const double a = radians(parent._wrot);
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double ax = bone.x * parent.scaleX;
    const double ay = bone.y * parent.scaleY;
    const double wx = parent._wx + ax * c - ay * s;
    const double wy = parent._wy + ax * s + ay * c;
    const double wrot = parent._wrot + bone.rotation;
    const bool changed = !sameBits(wx, bone._wx) || !sameBits(wy, bone._wy) || !sameBits(wrot, bone._wrot);
    bone._wx = wx;
    bone._wy = wy;
    bone._wrot = wrot;
    return changed;
}

}  // namespace

namespace {

// Every bone placed with the arithmetic for every mode: the passes of the
// Rigwell rule's placing (below), each placing every bone from its parent's
// values as they stand.
void placeEveryMode(std::vector<Bone>& bones, std::vector<WorldMatrix>& world) {
    const std::size_t count = bones.size();
    std::vector<std::size_t> parents = parentPositions(gatherLinksPlacingRoots(bones));
    bool parentsFirst = true;
    for (std::size_t i = 0; i < count && parentsFirst; ++i) parentsFirst = parents[i] == kNoParent || parents[i] < i;
    if (!parentsFirst) detachCycles(parents);
    world.resize(count);
    std::vector<Placing> placings(count, Placing{AxisTurn{std::numeric_limits<double>::quiet_NaN(), 0, 0}});
    // Roots and bones that keep their values first: a later bone may hang from them.
    for (std::size_t i = 0; i < count; ++i) {
        if (parents[i] != kNoParent) continue;
        world[i] = keptWorldMatrix(bones[i], placings[i].turn);
        placings[i].similar = uniformUnsheared(bones[i]);
        placings[i].scale = bones[i].scaleX;
    }
    for (int pass = 1; pass <= (parentsFirst ? 1 : kPasses); ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t p = parents[i];
            if (p == kNoParent) continue;
            world[i] = placeBone(bones[i], &bones[p], world[p], placings[p], placings[i]);
        }
    }
}

bool anyBeyondRigwellRule(const std::vector<Bone>& bones) {
    return std::any_of(bones.begin(), bones.end(), [](const Bone& b) { return placedBeyondRigwellRule(b); });
}

}  // namespace

void computeWorldTransforms(std::vector<Bone>& bones, std::vector<WorldMatrix>& world) {
    if (anyBeyondRigwellRule(bones)) {
        placeEveryMode(bones, world);
        return;
    }
    computeWorldTransforms(bones);
    world.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) world[i] = worldMatrix(bones[i]);
}

void computeWorldTransforms(std::vector<Bone>& bones) {
    if (anyBeyondRigwellRule(bones)) {
        std::vector<WorldMatrix> world;
        placeEveryMode(bones, world);
        return;
    }
    const std::size_t count = bones.size();
    std::vector<std::size_t> parents = parentPositions(gatherLinksPlacingRoots(bones));
    // Where every parent stands before its children, the usual order, there is
    // no cycle to cut, and one pass places every bone from its parent's final
    // values: a second would change nothing, so the passes end there.
    bool parentsFirst = true;
    for (std::size_t i = 0; i < count && parentsFirst; ++i) parentsFirst = parents[i] == kNoParent || parents[i] < i;
    if (!parentsFirst) detachCycles(parents);
    // Five passes in list order, each reading the parents' values as they are
    // at that moment. Placing a bone again gives the same values unless its
    // parent changed since the bone was last placed, so a pass only places
    // those bones, and the passes stop once one changes nothing: the values
    // are those of five full passes, at the cost of about one.
    //   changedIn[i] is the pass in which bone i last changed (0: not yet).
    std::vector<int> changedIn(count, 0);
    for (int pass = 1; pass <= kPasses; ++pass) {
        bool anyChanged = false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t p = parents[i];
            if (p == kNoParent) continue;  // roots, bones whose parent is gone, bones on a cycle
            // A parent earlier in the list has already had its turn in this
            // pass; a later one was last placed in the previous pass.
            const bool stale = pass == 1 || changedIn[p] == (p < i ? pass : pass - 1);
            if (!stale) continue;
            if (placeFromParent(bones[i], bones[p])) {
                changedIn[i] = pass;
                anyChanged = true;
            }
        }
        if (!anyChanged || parentsFirst) break;
    }
}

Point boneTip(const Bone& bone) {
    const double a = radians(bone._wrot);
    return {bone._wx + std::cos(a) * bone.length * bone.scaleX, bone._wy + std::sin(a) * bone.length * bone.scaleY};
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

double pointSegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length < 1) return distance(p, a);
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

std::optional<std::size_t> hitTestBone(Point screen, const std::vector<Bone>& bones,
                                       const WorldToScreen& worldToScreen) {
    for (std::size_t i = bones.size(); i-- > 0;) {
        const Bone& bone = bones[i];
        const Point joint = worldToScreen(bone._wx, bone._wy);
        const Point tipWorld = boneTip(bone);
        const Point tip = worldToScreen(tipWorld.x, tipWorld.y);
        if (distance(screen, joint) < kHitRadius || pointSegmentDistance(screen, joint, tip) < kHitRadius) return i;
    }
    return std::nullopt;
}

bool hitTestAttachment(double px, double py, const Attachment& attachment, const Bone& bone,
                       const WorldMatrix& world, const WorldToScreen& worldToScreen, double zoom) {
    switch (kindOf(attachment)) {
        case AttachmentKind::Region: return hitTestRegion(px, py, attachment, bone, world, worldToScreen, zoom);
        case AttachmentKind::BoundingBox:
        case AttachmentKind::Point: return false;  // edited by their own handles
        case AttachmentKind::Mesh: {
            // Inside the hull, on screen; a weighted mesh follows bones this test does not see.
            if (!attachment.mesh || attachment.mesh->weighted()) return false;
            const std::vector<Point> placed = meshWorldVertices(*attachment.mesh, nullptr, world, {});
            const std::size_t hull = std::min(placed.size(), static_cast<std::size_t>(attachment.mesh->hull));
            bool inside = false;
            for (std::size_t i = 0, j = hull - 1; i < hull; j = i++) {
                const Point a = worldToScreen(placed[i].x, placed[i].y), b = worldToScreen(placed[j].x, placed[j].y);
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            return inside;
        }
        case AttachmentKind::LinkedMesh: return false;
    }
    return false;
}

bool hitTestAttachment(double px, double py, const Attachment& attachment, const Bone& bone,
                       const WorldToScreen& worldToScreen, double zoom) {
    return hitTestAttachment(px, py, attachment, bone, worldMatrix(bone), worldToScreen, zoom);
}

}  // namespace rigwell
