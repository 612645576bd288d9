#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rigwell {

// A colour with alpha, each channel from 0 to 1.
struct Rgba {
    double r = 1;
    double g = 1;
    double b = 1;
    double a = 1;

    bool operator==(const Rgba&) const = default;
};

// How a slot's image is laid over what is behind it, as the Spine runtime
// names the four ways.
enum class BlendMode : std::uint8_t { Normal, Additive, Multiply, Screen };

// "normal", "additive", "multiply", "screen".
std::string_view blendWord(BlendMode mode);
std::optional<BlendMode> blendByWord(std::string_view word);

// The channel as a byte, rounded and clamped.
int colorByte(double channel);
// "rrggbbaa" (lower case), or "rrggbb" without alpha.
std::string hexColor(const Rgba& color, bool withAlpha = true);
// Reads "rrggbb" (alpha 1) or "rrggbbaa", with or without a leading '#';
// nothing for any other text.
std::optional<Rgba> parseHexColor(std::string_view text);

}  // namespace rigwell
