#pragma once

#include "base/Result.h"
#include "io/JsonWriter.h"

namespace rigwell {

// Scales a skeleton JSON tree in the Spine 4.1 layout the way SkeletonJson
// scales it while loading: bone positions and lengths, attachment offsets,
// sizes and vertices, translations and their curves, IK softness, the
// offsets of transform constraints and the fixed positions and spacings of
// path constraints. Angles, scales, uvs and mixes keep their values. Refuses
// an attachment or timeline it does not know, naming it, rather than leave
// it at its old size.
Result<void> scaleSpineSkeleton(JsonValue& skeleton, double scale);

}  // namespace rigwell
