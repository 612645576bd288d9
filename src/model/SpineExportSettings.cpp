/*
 * Turns the skeleton format into its word and back, and checks export settings against the limits
 * in SpineExportSettings. The check stops at the first setting out of range and returns a message
 * for that one alone.
 */
#include "model/SpineExportSettings.h"

#include <cmath>
#include <sstream>

namespace rigwell {

std::string_view toString(SpineSkeletonFormat format) {
    switch (format) {
        case SpineSkeletonFormat::Json: return "json";
        case SpineSkeletonFormat::Binary: return "binary";
        case SpineSkeletonFormat::Both: return "both";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "json";
}

// Compares with toString's own words, so the two directions cannot drift apart. The match is
// exact: "JSON" gives nullopt.
std::optional<SpineSkeletonFormat> spineSkeletonFormatFromString(std::string_view word) {
    for (SpineSkeletonFormat format : {SpineSkeletonFormat::Json, SpineSkeletonFormat::Binary, SpineSkeletonFormat::Both})
        if (toString(format) == word) return format;
    return std::nullopt;
}

std::optional<std::string> checkSpineExportSettings(const SpineExportSettings& settings) {
    using S = SpineExportSettings;
    if (settings.maxPageSize < S::kMinPageSize || settings.maxPageSize > S::kMaxPageSize)
        return "the largest page size must be from " + std::to_string(S::kMinPageSize) + " to " +
               std::to_string(S::kMaxPageSize) + " pixels, found " + std::to_string(settings.maxPageSize);
    if (settings.padding < 0 || settings.padding > S::kMaxPadding)
        return "the padding must be from 0 to " + std::to_string(S::kMaxPadding) + " pixels, found " +
               std::to_string(settings.padding);
    // NaN compares false with both limits and would pass them, hence isfinite. The stream prints
    // 0.01 where std::to_string would give 0.010000.
    if (!std::isfinite(settings.scale) || settings.scale < S::kMinScale || settings.scale > S::kMaxScale) {
        std::ostringstream out;
        out << "the scale must be from " << S::kMinScale << " to " << S::kMaxScale << ", found " << settings.scale;
        return out.str();
    }
    return std::nullopt;
}

}  // namespace rigwell
