#pragma once

#include <optional>
#include <string>
#include <utility>

#include "model/Bone.h"
#include "model/Stores.h"

namespace rigwell::testing {

// A bone with the fields timeline scenes vary; the rest keep their defaults.
inline Bone makeBone(BoneId id, std::string name, double x = 0, SkinId skin = 0) {
    Bone bone;
    bone.id = id;
    bone.name = std::move(name);
    bone.x = x;
    bone.skinId = skin;
    return bone;
}

// A bone added to the skeleton, placed under `parent` as the rig tests lay
// their chains out; its id.
inline BoneId addBone(Stores& stores, const char* name, std::optional<BoneId> parent, double x, double y, double rotation,
                      double length, Inherit mode = Inherit::Normal, double scaleX = 1, double scaleY = 1) {
    Bone bone;
    bone.name = name;
    bone.parentId = parent;
    bone.x = x;
    bone.y = y;
    bone.rotation = rotation;
    bone.length = length;
    bone.inherit = mode;
    bone.scaleX = scaleX;
    bone.scaleY = scaleY;
    return stores.skeleton.addBone(bone).id;
}

}  // namespace rigwell::testing
