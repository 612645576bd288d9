#pragma once

#include <optional>

#include "model/Bone.h"
#include "model/Keyframes.h"

namespace rigwell {

struct Stores;

// Whether K and the gestures in animate mode key shear with the other
// properties: once any bone of the project has a setup shear or any
// animation a shear key. A project that never uses shear keys exactly what
// it keyed before.
bool projectKeysShear(const Stores& stores);

// The key K and the gestures write for a pose: its transform (and `length`
// when given), with its shear when `withShear` (projectKeysShear, asked once
// for all the bones an edit keys).
Keyframe poseKeyframe(bool withShear, const BonePose& pose, std::optional<double> length = std::nullopt);

}  // namespace rigwell
