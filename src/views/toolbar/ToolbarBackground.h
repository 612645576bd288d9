#pragma once

#include <string>

#include "base/SharedText.h"

namespace rigwell {

struct Stores;

// The background picture, each change its own undo step; both leave a log line.
void setBackgroundFromFile(Stores& stores, const std::string& path, SharedText dataUrl);
void removeBackground(Stores& stores);

}  // namespace rigwell
