#pragma once

#include <cmath>

namespace rigwell {

// Equality as the JSON text form sees it: every non-finite number is written
// as null, so two non-finite numbers are equal, and -0 reads as 0.
inline bool jsonEqual(double a, double b) {
    const bool fa = std::isfinite(a), fb = std::isfinite(b);
    if (!fa || !fb) return !fa && !fb;
    return a == b;
}

}  // namespace rigwell
