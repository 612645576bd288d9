#pragma once

#include <string>
#include <utility>

#include "model/Bone.h"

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

}  // namespace rigwell::testing
