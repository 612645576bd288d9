#pragma once

#include <QByteArray>

#include <chrono>

#include "base/Result.h"
#include "model/AnimationStore.h"
#include "model/SkeletonStore.h"
#include "model/SlotStore.h"

namespace rigwell {

struct Stores;

// The package for the Spine 4.1 runtime: a ZIP archive holding, stored
// uncompressed, "skeleton.json", "atlas.atlas" and one "<safe name>.png" per
// image (the image's own bytes, whatever its format). Reads the stores and
// changes nothing. Fails, producing no archive, when an image is not a valid
// Base64 data URL or the frame rate is not positive. `modified` is the
// entries' time stamp.
Result<QByteArray> buildSpinePackage(const SkeletonFields& skeleton, const SlotFields& slots,
                                     const AnimationFields& animation,
                                     std::chrono::system_clock::time_point modified = std::chrono::system_clock::now());
Result<QByteArray> buildSpinePackage(const Stores& stores);

}  // namespace rigwell
