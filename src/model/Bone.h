#pragma once

#include <optional>
#include <string>

namespace rigwell {

using BoneId = int;
using SkinId = int;

// The five animatable values of a bone: setup-pose entries and keyframes.
struct BonePose {
    double x = 0;
    double y = 0;
    double rotation = 0;
    double scaleX = 1;
    double scaleY = 1;

    bool operator==(const BonePose&) const = default;
};

struct Bone {
    BoneId id = 0;
    std::string name;
    std::optional<BoneId> parentId;
    double x = 0;
    double y = 0;
    double rotation = 0;
    double length = 50;
    double scaleX = 1;
    double scaleY = 1;
    SkinId skinId = 0;
    // Cached world values, written in place by computeWorldTransforms.
    double _wx = 0;
    double _wy = 0;
    double _wrot = 0;

    BonePose pose() const { return {x, y, rotation, scaleX, scaleY}; }
};

// Partial record for updateBone: only the members that hold a value change.
struct BonePatch {
    std::optional<std::string> name;
    std::optional<std::optional<BoneId>> parentId;
    std::optional<double> x, y, rotation, length, scaleX, scaleY;
    std::optional<SkinId> skinId;

    static BonePatch fromPose(const BonePose& p) {
        BonePatch patch;
        patch.x = p.x;
        patch.y = p.y;
        patch.rotation = p.rotation;
        patch.scaleX = p.scaleX;
        patch.scaleY = p.scaleY;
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
