/*
 * Works out where a bone's image and tip lie in the world, and tests screen points against them.
 * Bones that inherit the Rigwell way are placed from their joint, rotation and scale, with an
 * extra matrix applied on top when the world matrix holds more than those; other bones go straight
 * through their world matrix. Corners, hit tests, offset moves and tips all make this same choice.
 * They read both the bone's _w fields and the matrix, so the two must describe the same pose.
 */
#include "model/WorldPlacement.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace rigwell {

namespace {

constexpr double kHitRadius = 10;  // screen pixels at every zoom, as hitTestBone

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

bool allFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// p after q.
WorldMatrix compose(const WorldMatrix& p, const WorldMatrix& q) {
    // q's offset passes through p's linear part before p's own offset is added, so swapping the
    // arguments gives a different placement.
    return {p.a * q.a + p.b * q.c, p.a * q.b + p.b * q.d, p.c * q.a + p.d * q.c,
            p.c * q.b + p.d * q.d, p.a * q.x + p.b * q.y + p.x, p.c * q.x + p.d * q.y + p.y};
}

std::optional<WorldMatrix> inverse(const WorldMatrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    // Written as a negated comparison so that a NaN determinant is refused along with zero, which
    // a scale of 0 produces.
    if (!(std::abs(det) > 0) || !std::isfinite(det)) return std::nullopt;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    // The offset is the inverse linear part applied to m's offset, negated, so that m's origin
    // maps back to 0, 0.
    const WorldMatrix inv{ia, ib, ic, id, -(ia * m.x + ib * m.y), -(ic * m.x + id * m.y)};
    // A tiny but nonzero determinant can still overflow the divisions.
    if (!allFinite({inv.a, inv.b, inv.c, inv.d, inv.x, inv.y})) return std::nullopt;
    return inv;
}

// The Rigwell rule's placement: the frame at the joint turned by the bone's
// and the image's rotation and mirrored where the combined scale is
// negative; in it the image's box, centred on the offset.
WorldMatrix rigwellMap(const Attachment& a, const Bone& bone) {
    const double kx = a.scaleX * bone.scaleX;
    const double ky = a.scaleY * bone.scaleY;
    // Image units to frame units along each side: half size times the scale.
    const double su = std::abs(kx) * 0.5;
    const double sv = std::abs(ky) * 0.5;
    // A 100 wide image at scale 1 has su = 0.5 and covers 50 units, so its left edge is a.x - 25.
    // The bone's scale changes the size but not the offset.
    const double left = a.x - a.width * su / 2;
    const double top = a.y - a.height * sv / 2;
    // The signs multiply left and top too, so a negative scale flips the whole box across the
    // joint, offset included.
    const double mx = kx < 0 ? -1 : 1;
    const double my = ky < 0 ? -1 : 1;
    const double r = radians(bone._wrot + a.rotation);
    const double cosR = std::cos(r);
    const double sinR = std::sin(r);
    return {cosR * mx * su,
            -sinR * my * sv,
            sinR * mx * su,
            cosR * my * sv,
            bone._wx + cosR * mx * left - sinR * my * top,
            bone._wy + sinR * mx * left + cosR * my * top};
}

// The runtime's region: half the image's pixel size times its scale, turned
// by its rotation about its centre, which sits at its offset in the bone's
// own frame; then the bone's world matrix.
WorldMatrix runtimeMap(const Attachment& a, const WorldMatrix& bone) {
    const double r = radians(a.rotation);
    const double cosR = std::cos(r);
    const double sinR = std::sin(r);
    const double sx = a.scaleX * 0.5;
    const double sy = a.scaleY * 0.5;
    WorldMatrix local{cosR * sx, -sinR * sy, sinR * sx, cosR * sy, 0, 0};
    // The centre is measured while the local offset is still zero, then shifted onto a.x, a.y. For
    // width 100, scale 1, no rotation and a.x = 30, centre.x is 25 and local.x becomes 5, so the
    // image spans 5 to 55. The bone's matrix then scales the offset as well, unlike in rigwellMap.
    const Point centre = local.apply(a.width / 2, a.height / 2);
    local.x = a.x - centre.x;
    local.y = a.y - centre.y;
    return compose(bone, local);
}

bool hitPlain(double px, double py, const Attachment& attachment, const Bone& bone,
              const WorldToScreen& worldToScreen, double zoom) {
    const Point origin = worldToScreen(bone._wx, bone._wy);
    const double theta = radians(bone._wrot + attachment.rotation);
    const double c = px - origin.x;
    const double l = py - origin.y;
    // Turning the pointer back about the joint lets the box be compared along its own axes. Only
    // the joint goes through worldToScreen, so the view has to be a shift and an even zoom,
    // without a turn.
    const double cosT = std::cos(-theta);
    const double sinT = std::sin(-theta);
    const double f = (c * cosT - l * sinT) / zoom;
    const double g = (c * sinT + l * cosT) / zoom;
    const double w = attachment.width * std::abs(attachment.scaleX * bone.scaleX) * 0.5;
    const double h = attachment.height * std::abs(attachment.scaleY * bone.scaleY) * 0.5;
    return attachment.x - w / 2 <= f && f <= attachment.x + w / 2 && attachment.y - h / 2 <= g &&
           g <= attachment.y + h / 2;
}

}  // namespace

// Finds what the world matrix does beyond the bone's own turn and scale, such as a shear. Returns
// nothing when there is no such remainder, and also when the turn and scale cannot be inverted, as
// with a scale of 0.
std::optional<WorldMatrix> rigwellExtra(const Bone& bone, const WorldMatrix& world) {
    const double r = radians(bone._wrot);
    const double cosR = std::cos(r);
    const double sinR = std::sin(r);
    const WorldMatrix turned{cosR * bone.scaleX, -sinR * bone.scaleY, sinR * bone.scaleX, cosR * bone.scaleY,
                             bone._wx, bone._wy};
    // Equal up to rounding: the matrix is the turn and scale alone.
    const double size = std::abs(bone.scaleX) + std::abs(bone.scaleY);
    // Only the linear parts are compared; the matrix's offset plays no part, since the joint's
    // position replaces it below.
    const double off = std::max({std::abs(world.a - turned.a), std::abs(world.b - turned.b),
                                 std::abs(world.c - turned.c), std::abs(world.d - turned.d)});
    // The tolerance grows with the scale: for scales 1 and 1 it is 2e-12.
    if (!(off > 1e-12 * size)) return std::nullopt;
    const auto undo = inverse(turned);
    if (!undo) return std::nullopt;
    // Both this matrix and `turned` send 0, 0 to the joint, which is why their combination leaves
    // the joint in place.
    WorldMatrix linear = world;
    linear.x = bone._wx;
    linear.y = bone._wy;
    // world = extra after turned, with the joint kept where it is.
    return compose(linear, *undo);
}

std::optional<RegionPlacement> placeRegion(const Attachment& a, const Bone& bone, const WorldMatrix& world) {
    // A single NaN or infinity refuses the placement: the hit test then misses, and regionCorners
    // falls back to the corners worked out from the bone alone.
    if (!allFinite({bone._wx, bone._wy, bone._wrot, bone.scaleX, bone.scaleY, a.x, a.y, a.rotation, a.scaleX,
                    a.scaleY, a.width, a.height, world.a, world.b, world.c, world.d, world.x, world.y}))
        return std::nullopt;
    if (bone.inherit != Inherit::Rigwell) return RegionPlacement{runtimeMap(a, world), false};
    const WorldMatrix map = rigwellMap(a, bone);
    // The extra is composed on the outside because it acts on points already placed in the world.
    if (const auto extra = rigwellExtra(bone, world)) return RegionPlacement{compose(*extra, map), false};
    return RegionPlacement{map, true};
}

std::array<Point, 4> regionCorners(const Attachment& attachment, const Bone& bone, const WorldMatrix& world) {
    const auto placed = placeRegion(attachment, bone, world);
    // The turned box's corners come from the arithmetic they always came from.
    if (!placed || placed->plain) return regionCorners(attachment, bone);
    // The corners run around the image's outline, so neighbours in the array share an edge.
    const WorldMatrix& m = placed->map;
    return {m.apply(0, 0), m.apply(attachment.width, 0), m.apply(attachment.width, attachment.height),
            m.apply(0, attachment.height)};
}

bool hitTestRegion(double px, double py, const Attachment& attachment, const Bone& bone, const WorldMatrix& world,
                   const WorldToScreen& worldToScreen, double zoom) {
    const auto placed = placeRegion(attachment, bone, world);
    if (!placed) return false;
    if (placed->plain) return hitPlain(px, py, attachment, bone, worldToScreen, zoom);
    // Back from the screen into the image's own rectangle.
    const Point origin = worldToScreen(placed->map.x, placed->map.y);
    // Zoom scales the linear part, while the offset is the map's origin as worldToScreen places
    // it. At zoom 2 an entry of 0.5 becomes 1: one image pixel per screen pixel.
    WorldMatrix onScreen = placed->map;
    onScreen.a *= zoom;
    onScreen.b *= zoom;
    onScreen.c *= zoom;
    onScreen.d *= zoom;
    onScreen.x = origin.x;
    onScreen.y = origin.y;
    const auto back = inverse(onScreen);
    // An image flattened to a line or a point has no inverse and cannot be hit.
    if (!back) return false;
    const Point at = back->apply(px, py);
    const double w = attachment.width;
    const double h = attachment.height;
    // The min and max keep the range in order for a negative size: a width of -40 accepts -40 to
    // 0.
    return std::min(0.0, w) <= at.x && at.x <= std::max(0.0, w) && std::min(0.0, h) <= at.y &&
           at.y <= std::max(0.0, h);
}

std::optional<WorldMatrix> offsetPerWorldMove(const Attachment& attachment, const Bone& bone,
                                              const WorldMatrix& world) {
    if (bone.inherit != Inherit::Rigwell) {
        // Here the offset is in the bone's own frame. A move is a direction, not a point, so the
        // matrix's offset is zeroed before inverting.
        WorldMatrix linear = world;
        linear.x = linear.y = 0;
        return inverse(linear);
    }
    // The Rigwell offset lies in a frame turned by both rotations. With 90 degrees in total, a
    // world move of 0, 5 becomes an offset change of 5, 0.
    const double t = -radians(bone._wrot + attachment.rotation);
    const WorldMatrix turnBack{std::cos(t), -std::sin(t), std::sin(t), std::cos(t), 0, 0};
    const auto extra = rigwellExtra(bone, world);
    if (!extra) return turnBack;
    WorldMatrix linear = *extra;
    linear.x = linear.y = 0;
    const auto undo = inverse(linear);
    if (!undo) return std::nullopt;
    // Placement applies the extra last, so it is undone first, before the turn back.
    return compose(turnBack, *undo);
}

// The tip is the point `length` along the bone's x axis. In the Rigwell case the tip found from
// the bone alone is then carried through the extra, if there is one.
Point boneTip(const Bone& bone, const WorldMatrix& world) {
    if (bone.inherit != Inherit::Rigwell) return world.apply(bone.length, 0);
    const Point tip = boneTip(bone);
    if (const auto extra = rigwellExtra(bone, world)) return extra->apply(tip.x, tip.y);
    return tip;
}

std::optional<std::size_t> hitTestBone(Point screen, const std::vector<Bone>& bones,
                                       const std::vector<WorldMatrix>& world, const WorldToScreen& worldToScreen) {
    // A matrix list of another length cannot be matched to the bones by index, so tips then come
    // from the bones alone.
    const bool matrices = world.size() == bones.size();
    // Runs from the last bone to the first, so the later of two overlapping bones wins. Testing
    // before the decrement keeps the unsigned index from wrapping past 0.
    for (std::size_t i = bones.size(); i-- > 0;) {
        const Bone& bone = bones[i];
        const Point joint = worldToScreen(bone._wx, bone._wy);
        const Point tipWorld = matrices ? boneTip(bone, world[i]) : boneTip(bone);
        const Point tip = worldToScreen(tipWorld.x, tipWorld.y);
        // Distances are taken between screen points, so the reach stays the same at any zoom.
        // Exactly 10 pixels away is a miss.
        if (distance(screen, joint) < kHitRadius || pointSegmentDistance(screen, joint, tip) < kHitRadius) return i;
    }
    return std::nullopt;
}

}  // namespace rigwell
