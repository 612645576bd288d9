/*
 * Converts blend modes and colours to text and back. The two blend functions share one word table,
 * and colours pass through whole bytes, so a hex colour that is parsed and written again keeps its
 * digits, in lower case.
 */
#include "model/SlotLook.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rigwell {

namespace {

// Indexed by the BlendMode value, so the words must stay in the order of the enum.
constexpr std::array<std::string_view, 4> kBlendWords{"normal", "additive", "multiply", "screen"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string_view blendWord(BlendMode mode) { return kBlendWords[static_cast<std::size_t>(mode)]; }

std::optional<BlendMode> blendByWord(std::string_view word) {
    for (std::size_t i = 0; i < kBlendWords.size(); ++i)
        if (kBlendWords[i] == word) return static_cast<BlendMode>(i);
    return std::nullopt;
}

int colorByte(double channel) {
    if (!(channel > 0)) return 0;  // NaN too
    // A channel of 0.5 gives 127.5, rounds to 128 and is written as "80".
    return static_cast<int>(std::lround(std::min(channel, 1.0) * 255));
}

std::string hexColor(const Rgba& color, bool withAlpha) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const double channel : {color.r, color.g, color.b, color.a}) {
        // Six digits are out once red, green and blue are written, so only alpha is left to skip.
        if (out.size() == 6 && !withAlpha) break;
        const int byte = colorByte(channel);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::optional<Rgba> parseHexColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Six digits fill just the first three entries, which leaves alpha at 1.
    std::array<double, 4> channels{1, 1, 1, 1};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i] = (high * 16 + low) / 255.0;
    }
    return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace rigwell
