/*
 * Decides whether keys should carry shear, and builds keys with or without it.
 */
#include "model/ShearKeying.h"

#include <algorithm>

#include "model/Stores.h"

namespace rigwell {

namespace {

bool hasShearKeys(const Tracks& tracks) {
    return tracks.beginOf(TrackKind::BoneShear) != tracks.endOf(TrackKind::BoneShear);
}

}  // namespace

// Looks at the bones' current shear first, then at the tracks, stopping at the first find.
bool projectKeysShear(const Stores& stores) {
    const auto& bones = stores.skeleton.state().bones;
    if (std::any_of(bones.begin(), bones.end(), [](const Bone& b) { return b.shearX != 0 || b.shearY != 0; }))
        return true;
    const AnimationFields& animation = stores.animation.state();
    if (hasShearKeys(animation.tracks)) return true;
    // The entry at `current` is skipped, since animation.tracks was checked in its place.
    for (std::size_t i = 0; i < animation.animations.size(); ++i)
        if (static_cast<int>(i) != animation.current && hasShearKeys(animation.animations[i].tracks)) return true;
    return false;
}

Keyframe poseKeyframe(bool withShear, const BonePose& pose, std::optional<double> length) {
    Keyframe key(pose, length);
    if (withShear) key.shear = std::array<double, 2>{pose.shearX, pose.shearY};
    return key;
}

}  // namespace rigwell
