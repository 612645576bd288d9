#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rigwell {

using BoneId = int;
using SkinId = int;

// How a bone takes its parent's transform. `Rigwell`, the rule every bone
// follows unless told otherwise: the bone's offset is scaled by its parent's
// own scale, rotations add, and no scale of any ancestor bends an angle or
// reaches the bone's own scale. The others are the Spine runtime's modes,
// with its world maths: `Normal` takes the parent's whole affine transform;
// `OnlyTranslation` only its position; `NoRotationOrReflection` drops the
// parent's rotation and mirroring; `NoScale` drops its scale but keeps a
// mirroring; `NoScaleOrReflection` drops scale and mirroring.
enum class Inherit : std::uint8_t {
    Rigwell,
    Normal,
    OnlyTranslation,
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection,
};

// The animatable values of a bone: setup-pose entries and keyframes. Shear is
// in degrees: shearX turns the bone's x axis, shearY its y axis.
struct BonePose {
    double x = 0;
    double y = 0;
    double rotation = 0;
    double scaleX = 1;
    double scaleY = 1;
    double shearX = 0;
    double shearY = 0;

    bool operator==(const BonePose&) const = default;
};

struct Bone {
    BoneId id = 0;
    Inherit inherit = Inherit::Rigwell;
    std::string name;
    std::optional<BoneId> parentId;
    double x = 0;
    double y = 0;
    double rotation = 0;
    double length = 50;
    double scaleX = 1;
    double scaleY = 1;
    double shearX = 0;
    double shearY = 0;
    SkinId skinId = 0;
    // Cached world values, written in place by computeWorldTransforms.
    double _wx = 0;
    double _wy = 0;
    double _wrot = 0;

    BonePose pose() const { return {x, y, rotation, scaleX, scaleY, shearX, shearY}; }
};

// Partial record for updateBone: only the members that hold a value change.
struct BonePatch {
    std::optional<std::string> name;
    std::optional<std::optional<BoneId>> parentId;
    std::optional<double> x, y, rotation, length, scaleX, scaleY;
    std::optional<SkinId> skinId;
    std::optional<double> shearX, shearY;
    std::optional<Inherit> inherit;

    static BonePatch fromPose(const BonePose& p) {
        BonePatch patch;
        patch.x = p.x;
        patch.y = p.y;
        patch.rotation = p.rotation;
        patch.scaleX = p.scaleX;
        patch.scaleY = p.scaleY;
        patch.shearX = p.shearX;
        patch.shearY = p.shearY;
        return patch;
    }
};

struct Skin {
    SkinId id = 0;
    std::string name;
    std::string color;  // "#rrggbb"

    bool operator==(const Skin&) const = default;
};

}  // namespace rigwell
