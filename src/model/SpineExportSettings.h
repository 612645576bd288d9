#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rigwell {

// Which skeleton files the Spine package holds.
enum class SpineSkeletonFormat { Json, Binary, Both };

std::string_view toString(SpineSkeletonFormat format);
std::optional<SpineSkeletonFormat> spineSkeletonFormatFromString(std::string_view word);

// How the Spine package is laid out: the images packed into texture pages of
// at most maxPageSize pixels a side, `padding` pixels apart, page sides
// powers of two, each image cut to its opaque part, turned a quarter where
// that packs tighter, premultiplied by its alpha, and the whole package
// (skeleton and images together) scaled by `scale`.
struct SpineExportSettings {
    static constexpr int kMinPageSize = 64;
    static constexpr int kMaxPageSize = 16384;
    static constexpr int kMaxPadding = 64;
    static constexpr double kMinScale = 0.01;
    static constexpr double kMaxScale = 4;

    int maxPageSize = 2048;
    int padding = 2;
    bool powerOfTwo = true;
    bool stripWhitespace = true;
    bool rotate = true;
    bool premultipliedAlpha = false;
    double scale = 1;
    SpineSkeletonFormat format = SpineSkeletonFormat::Json;

    bool operator==(const SpineExportSettings&) const = default;
};

// Why the settings cannot be used ("the padding must be from 0 to 64, found
// 70"), or none when they can.
std::optional<std::string> checkSpineExportSettings(const SpineExportSettings& settings);

}  // namespace rigwell
