#include "model/ParentSpace.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "model/BoneWorld.h"

namespace rigwell {

Point worldToParentLocal(const Bone& parent, double wx, double wy) {
    const double phi = -parent._wrot * std::numbers::pi / 180.0;
    const double dx = wx - parent._wx;
    const double dy = wy - parent._wy;
    return {(dx * std::cos(phi) - dy * std::sin(phi)) / parent.scaleX,
            (dx * std::sin(phi) + dy * std::cos(phi)) / parent.scaleY};
}

Point worldToParentSpace(const Bone& child, const Bone& parent, const WorldMatrix& m, double wx, double wy) {
    if (child.inherit == Inherit::Rigwell) return worldToParentLocal(parent, wx, wy);
    const double det = m.a * m.d - m.b * m.c;
    const double dx = wx - m.x;
    const double dy = wy - m.y;
    return {(dx * m.d - dy * m.b) / det, (dy * m.a - dx * m.c) / det};
}

namespace {

constexpr double kRadDeg = 180 / std::numbers::pi;

// The angle of m⁻¹ (cos, sin) of `degrees`, in degrees; not finite where m
// has no inverse.
double angleThrough(double a, double b, double c, double d, double degrees) {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return std::numeric_limits<double>::quiet_NaN();
    const double cos = std::cos(degrees / kRadDeg);
    const double sin = std::sin(degrees / kRadDeg);
    return std::atan2((a * sin - c * cos) / det, (d * cos - b * sin) / det) * kRadDeg;
}

}  // namespace

WorldMatrix placedWithRotation(const Bone& bone, const Bone* parent, const WorldMatrix& parentWorld, double rotation) {
    Bone turned = bone;
    turned.rotation = rotation;
    const AxisTurn fresh{std::numeric_limits<double>::quiet_NaN(), 0, 0};
    const Placing above{fresh};
    Placing placing{fresh};
    return placeBone(turned, parent, parentWorld, above, placing);
}

double worldAxisAngle(const WorldMatrix& world) { return std::atan2(world.c, world.a) * kRadDeg; }

double rotationForWorldAngle(const Bone& bone, const Bone* parent, const WorldMatrix& p, double worldAngle,
                             double near) {
    double rotation = std::numeric_limits<double>::quiet_NaN();
    if (parent && (bone.inherit == Inherit::NoScale || bone.inherit == Inherit::NoScaleOrReflection)) {
        // The bone's frame is the parent's image of its rotation made unit and
        // square: its world x axis lies a fixed turn (its shear, its
        // reflection) from the direction of that image, whatever the rotation.
        const double offset = worldAxisAngle(placedWithRotation(bone, parent, p, 0)) - std::atan2(p.c, p.a) * kRadDeg;
        rotation = angleThrough(p.a, p.b, p.c, p.d, worldAngle - offset);
    } else {
        // Every other mode carries the unit vector of the rotation to the
        // world x axis by one linear map: its columns are the axes at 0 and 90.
        const WorldMatrix at0 = placedWithRotation(bone, parent, p, 0);
        const WorldMatrix at90 = placedWithRotation(bone, parent, p, 90);
        rotation = angleThrough(at0.a, at90.a, at0.c, at90.c, worldAngle);
    }
    if (!std::isfinite(rotation)) return near;
    return rotation + 360 * std::round((near - rotation) / 360);
}

}  // namespace rigwell
