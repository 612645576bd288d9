#include "model/BoneWorld.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace rigwell {

namespace {

constexpr double kRadDeg = 180 / std::numbers::pi;

// As the Rigwell rule's arithmetic has always turned degrees into radians.
double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double cosDeg(double degrees) { return std::cos(radians(degrees)); }
double sinDeg(double degrees) { return std::sin(radians(degrees)); }

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void turnTo(AxisTurn& turn, double angle) {
    if (sameBits(angle, turn.radians)) return;
    turn.radians = angle;
    turn.cos = std::cos(angle);
    turn.sin = std::sin(angle);
}

// The local matrix turned by `rotation` (the bone's own, or a world
// rotation). Where both shears are equal the y axis is the x axis turned a
// quarter, from the same cosine and sine: an unsheared bone's matrix is then
// exactly the Rigwell rule's [cos sx, -sin sy; sin sx, cos sy].
WorldMatrix localMatrix(double rotation, const Bone& bone, AxisTurn& turn) {
    turnTo(turn, radians(bone.shearX == 0 ? rotation : rotation + bone.shearX));
    if (sameBits(bone.shearX, bone.shearY) || bone.shearX == bone.shearY)
        return {turn.cos * bone.scaleX, -turn.sin * bone.scaleY, turn.sin * bone.scaleX, turn.cos * bone.scaleY, 0, 0};
    const double rotationY = rotation + 90 + bone.shearY;
    return {turn.cos * bone.scaleX, cosDeg(rotationY) * bone.scaleY, turn.sin * bone.scaleX,
            sinDeg(rotationY) * bone.scaleY, 0, 0};
}


// The angle _wrot gives a bone in a runtime mode (see the header).
double worldRotationOf(const WorldMatrix& m, const Bone& bone) {
    double turn = std::atan2(m.c, m.a) * kRadDeg - bone.shearX;
    if (bone.scaleX < 0) turn += turn > 0 ? -180 : 180;
    return turn;
}

// The runtime's parent matrix and angle for noRotationOrReflection.
struct Unturned {
    double pa, pb, pc, pd, prx;
};
Unturned unturned(const WorldMatrix& p) {
    Unturned u{p.a, p.b, p.c, p.d, 0};
    double s = u.pa * u.pa + u.pc * u.pc;
    if (s > 0.0001) {
        s = std::abs(u.pa * u.pd - u.pb * u.pc) / s;
        u.pb = u.pc * s;
        u.pd = u.pa * s;
        u.prx = std::atan2(u.pc, u.pa) * kRadDeg;
    } else {
        u.pa = 0;
        u.pc = 0;
        u.prx = 90 - std::atan2(u.pd, u.pb) * kRadDeg;
    }
    return u;
}

// The runtime's unit frame for noScale and noScaleOrReflection: the parent's
// image of the bone's rotation, made unit, and its perpendicular.
struct Frame {
    double za, zb, zc, zd;
};
Frame unscaledFrame(const WorldMatrix& p, double rotation, Inherit mode) {
    const double cos = cosDeg(rotation);
    const double sin = sinDeg(rotation);
    double za = p.a * cos + p.b * sin;
    double zc = p.c * cos + p.d * sin;
    double s = std::sqrt(za * za + zc * zc);
    if (s > 0.00001) s = 1 / s;
    za *= s;
    zc *= s;
    s = std::sqrt(za * za + zc * zc);
    if (mode == Inherit::NoScale && p.a * p.d - p.b * p.c < 0) s = -s;
    const double r = std::numbers::pi / 2 + std::atan2(zc, za);
    return {za, std::cos(r) * s, zc, std::sin(r) * s};
}

WorldMatrix product(double pa, double pb, double pc, double pd, const WorldMatrix& l) {
    return {pa * l.a + pb * l.c, pa * l.b + pb * l.d, pc * l.a + pd * l.c, pc * l.b + pd * l.d, 0, 0};
}

// m⁻¹ n for the linear parts; false where m has no inverse.
bool solve(double a, double b, double c, double d, const WorldMatrix& n, WorldMatrix& out) {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return false;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    out = product(ia, ib, ic, id, n);
    return true;
}

// Rotation, scale and y shear of a linear map whose x axis has no shear,
// with scaleX of the sign asked for.
struct Parts {
    double rotation = 0;
    double scaleX = 1;
    double scaleY = 1;
    double shearY = 0;
};
Parts decompose(const WorldMatrix& m, bool negativeX) {
    Parts parts;
    const double length = std::sqrt(m.a * m.a + m.c * m.c);
    const double det = m.a * m.d - m.b * m.c;
    if (length > 1e-9) {
        parts.scaleX = negativeX ? -length : length;
        const double cos = m.a / parts.scaleX;
        const double sin = m.c / parts.scaleX;
        parts.rotation = std::atan2(sin, cos) * kRadDeg;
        // The y axis in the turned frame is (-sin shearY, cos shearY) scaleY,
        // scaleY of the sign that keeps shearY within a quarter turn.
        const double u = cos * m.b + sin * m.d;
        const double v = -sin * m.b + cos * m.d;
        const double height = std::sqrt(u * u + v * v);
        parts.scaleY = (det < 0) != negativeX ? -height : height;
        if (height > 1e-9) parts.shearY = std::atan2(-u / parts.scaleY, v / parts.scaleY) * kRadDeg;
    } else {
        parts.scaleX = 0;
        parts.scaleY = std::sqrt(m.b * m.b + m.d * m.d);
        parts.rotation = std::atan2(m.d, m.b) * kRadDeg - 90;
    }
    return parts;
}

// The angle equal to `value` modulo a turn nearest `reference`.
double nearestTurn(double value, double reference) {
    return value + 360 * std::round((reference - value) / 360);
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

namespace {

constexpr std::string_view kInheritWords[] = {"rigwell",  "normal",  "onlyTranslation", "noRotationOrReflection",
                                              "noScale", "noScaleOrReflection"};

}  // namespace

std::string_view inheritWord(Inherit mode) { return kInheritWords[static_cast<std::size_t>(mode)]; }

std::optional<Inherit> inheritByWord(std::string_view word) {
    for (std::size_t i = 0; i < std::size(kInheritWords); ++i)
        if (kInheritWords[i] == word) return static_cast<Inherit>(i);
    return std::nullopt;
}

std::span<const std::string_view> inheritWords() { return kInheritWords; }

WorldMatrix keptWorldMatrix(const Bone& bone, AxisTurn& turn) {
    WorldMatrix m = localMatrix(bone._wrot, bone, turn);
    m.x = bone._wx;
    m.y = bone._wy;
    return m;
}

WorldMatrix placeBone(Bone& bone, const Bone* parent, const WorldMatrix& p, const Placing& parentPlacing,
                      Placing& placing) {
    AxisTurn& turn = placing.turn;
    const bool uniform = uniformUnsheared(bone);
    placing.similar = uniform;
    placing.scale = bone.scaleX;
    if (!parent) {
        bone._wx = bone.x;
        bone._wy = bone.y;
        bone._wrot = bone.rotation;
        return keptWorldMatrix(bone, turn);
    }
    if (bone.inherit == Inherit::Rigwell) {
        const double a = radians(parent->_wrot);
        const double c = std::cos(a);
        const double s = std::sin(a);
        const double ax = bone.x * parent->scaleX;
        const double ay = bone.y * parent->scaleY;
        bone._wx = parent->_wx + ax * c - ay * s;
        bone._wy = parent->_wy + ax * s + ay * c;
        bone._wrot = parent->_wrot + bone.rotation;
        return keptWorldMatrix(bone, turn);
    }
    if (bone.inherit == Inherit::Normal && uniform && parentPlacing.similar)
        return placeUniformNormal(bone, *parent, parentPlacing, placing);
    WorldMatrix m;
    switch (bone.inherit) {
        case Inherit::Rigwell:
        case Inherit::Normal: m = product(p.a, p.b, p.c, p.d, localMatrix(bone.rotation, bone, turn)); break;
        case Inherit::OnlyTranslation: m = localMatrix(bone.rotation, bone, turn); break;
        case Inherit::NoRotationOrReflection: {
            const Unturned u = unturned(p);
            const WorldMatrix l = localMatrix(bone.rotation - u.prx, bone, turn);
            m = product(u.pa, -u.pb, u.pc, u.pd, l);
            break;
        }
        case Inherit::NoScale:
        case Inherit::NoScaleOrReflection: {
            const Frame z = unscaledFrame(p, bone.rotation, bone.inherit);
            m = product(z.za, z.zb, z.zc, z.zd, localMatrix(0, bone, turn));
            break;
        }
    }
    m.x = p.a * bone.x + p.b * bone.y + p.x;
    m.y = p.c * bone.x + p.d * bone.y + p.y;
    bone._wx = m.x;
    bone._wy = m.y;
    if (uniform && bone.inherit == Inherit::OnlyTranslation) {
        bone._wrot = bone.rotation;
    } else {
        placing.similar = false;
        bone._wrot = worldRotationOf(m, bone);
    }
    return m;
}

BonePose localForWorld(const Bone& bone, Inherit mode, const Bone* parent, const WorldMatrix& p,
                       const WorldMatrix& world) {
    BonePose local = bone.pose();
    local.shearX = 0;
    double x = world.x;
    double y = world.y;
    WorldMatrix l = world;  // the local matrix, turned as the mode turns it
    double turn = 0;        // what the mode adds to the local rotation found
    bool solved = true;
    if (!parent) {
    } else if (mode == Inherit::Rigwell) {
        const double phi = -parent->_wrot * std::numbers::pi / 180.0;
        const double dx = world.x - parent->_wx;
        const double dy = world.y - parent->_wy;
        x = (dx * std::cos(phi) - dy * std::sin(phi)) / parent->scaleX;
        y = (dx * std::sin(phi) + dy * std::cos(phi)) / parent->scaleY;
        turn = -parent->_wrot;
    } else {
        const double det = p.a * p.d - p.b * p.c;
        const double dx = world.x - p.x;
        const double dy = world.y - p.y;
        x = (dx * p.d - dy * p.b) / det;
        y = (dy * p.a - dx * p.c) / det;
        switch (mode) {
            case Inherit::Rigwell:
            case Inherit::Normal: solved = solve(p.a, p.b, p.c, p.d, world, l); break;
            case Inherit::OnlyTranslation: break;
            case Inherit::NoRotationOrReflection: {
                const Unturned u = unturned(p);
                solved = solve(u.pa, -u.pb, u.pc, u.pd, world, l);
                turn = u.prx;
                break;
            }
            case Inherit::NoScale:
            case Inherit::NoScaleOrReflection: {
                // With no x shear the world x axis is the frame's first axis
                // times scaleX (taken positive); the rotation is the one the
                // parent turns onto that axis.
                const double length = std::sqrt(world.a * world.a + world.c * world.c);
                if (length > 1e-9 && det != 0) {
                    const double ux = world.a / length;
                    const double uy = world.c / length;
                    const double rotation = std::atan2((uy * p.a - ux * p.c) / det, (ux * p.d - uy * p.b) / det) * kRadDeg;
                    const Frame z = unscaledFrame(p, rotation, mode);
                    solved = solve(z.za, z.zb, z.zc, z.zd, world, l);
                    const Parts parts = decompose(l, false);
                    local.rotation = finiteOr(nearestTurn(rotation, bone.rotation), bone.rotation);
                    local.scaleX = finiteOr(parts.scaleX, bone.scaleX);
                    local.scaleY = finiteOr(parts.scaleY, bone.scaleY);
                    local.shearY = finiteOr(parts.shearY, bone.shearY);
                } else {
                    solved = false;
                }
                local.x = finiteOr(x, bone.x);
                local.y = finiteOr(y, bone.y);
                if (!solved) local.shearX = bone.shearX;
                return local;
            }
        }
    }
    local.x = finiteOr(x, bone.x);
    local.y = finiteOr(y, bone.y);
    if (!solved) {
        local.shearX = bone.shearX;
        return local;
    }
    const Parts parts = decompose(l, bone.scaleX < 0);
    local.rotation = finiteOr(nearestTurn(parts.rotation + turn, bone.rotation), bone.rotation);
    local.scaleX = finiteOr(parts.scaleX, bone.scaleX);
    local.scaleY = finiteOr(parts.scaleY, bone.scaleY);
    local.shearY = finiteOr(parts.shearY, bone.shearY);
    return local;
}

}  // namespace rigwell
