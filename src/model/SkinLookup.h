#pragma once

#include <algorithm>
#include <vector>

#include "model/Bone.h"

namespace rigwell {

// The skin with this id, or none: a bone may name a skin that is gone.
inline const Skin* findSkin(const std::vector<Skin>& skins, SkinId id) {
    const auto it = std::find_if(skins.begin(), skins.end(), [id](const Skin& s) { return s.id == id; });
    return it == skins.end() ? nullptr : &*it;
}

}  // namespace rigwell
