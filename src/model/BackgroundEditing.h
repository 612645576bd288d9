#pragma once

#include "base/SharedText.h"

namespace rigwell {

struct Stores;

// The background picture behind the viewport: each change is one undo step.
void setBackgroundPicture(Stores& stores, SharedText dataUrl);
void removeBackgroundPicture(Stores& stores);

}  // namespace rigwell
