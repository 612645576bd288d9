#pragma once

#include <string>

#include "base/Result.h"

namespace rigwell {

// The exports that scale the video's frames keep their 16:9 shape: the width
// is chosen, the height follows.
inline constexpr int kMinimumExportWidth = 16;
inline constexpr int kMaximumExportWidth = 7680;
inline constexpr int kDefaultGifWidth = 480;

// The height of a 16:9 frame `width` wide, rounded to the nearest pixel.
int exportHeightFor(int width);

// Fails, naming the limits, for a width outside them.
Result<void> checkExportWidth(int width);

}  // namespace rigwell
