#include "model/PoseMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rigwell {

namespace {

constexpr int kPasses = 5;
constexpr double kHitRadius = 10;  // screen pixels at every zoom

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

// The first bone in list order with the id, as every lookup of a parent does.
std::size_t findFirst(const std::vector<Bone>& bones, BoneId id) {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].id == id) return i;
    }
    return kNoParent;
}

}  // namespace

void computeWorldTransforms(std::vector<Bone>& bones) {
    const std::size_t count = bones.size();
    // The list does not change during the passes, so each parent is looked up
    // once per call rather than once per pass; the results are the same.
    std::vector<std::size_t> parents(count, kNoParent);
    for (std::size_t i = 0; i < count; ++i) {
        auto& bone = bones[i];
        if (bone.parentId) {
            parents[i] = findFirst(bones, *bone.parentId);
        } else {
            bone._wx = bone.x;
            bone._wy = bone.y;
            bone._wrot = bone.rotation;
        }
    }
    // A fixed number of passes: a parent cycle or a chain against the list
    // order cannot make this loop forever; it settles over later calls.
    for (int pass = 0; pass < kPasses; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            if (parents[i] == kNoParent) continue;  // roots, and bones whose parent is gone
            auto& bone = bones[i];
            const Bone& parent = bones[parents[i]];
            const double a = radians(parent._wrot);
            const double c = std::cos(a);
            const double s = std::sin(a);
            const double ax = bone.x * parent.scaleX;
            const double ay = bone.y * parent.scaleY;
            bone._wx = parent._wx + ax * c - ay * s;
            bone._wy = parent._wy + ax * s + ay * c;
            bone._wrot = parent._wrot + bone.rotation;
        }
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
                       const WorldToScreen& worldToScreen, double zoom) {
    const Point origin = worldToScreen(bone._wx, bone._wy);
    const double theta = radians(bone._wrot + attachment.rotation);
    const double c = px - origin.x;
    const double l = py - origin.y;
    const double cosT = std::cos(-theta);
    const double sinT = std::sin(-theta);
    const double f = (c * cosT - l * sinT) / zoom;
    const double g = (c * sinT + l * cosT) / zoom;
    const double w = attachment.width * std::abs(attachment.scaleX * bone.scaleX) * 0.5;
    const double h = attachment.height * std::abs(attachment.scaleY * bone.scaleY) * 0.5;
    return attachment.x - w / 2 <= f && f <= attachment.x + w / 2 && attachment.y - h / 2 <= g &&
           g <= attachment.y + h / 2;
}

}  // namespace rigwell
