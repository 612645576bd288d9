#include "io/SpineExportRules.h"

#include <cmath>

namespace rigwell {

double roundHalfUp(double value) {
    if (!std::isfinite(value)) return value;
    // floor and the difference are exact in double, unlike floor(value + 0.5),
    // which rounds 0.49999999999999994 up.
    const double down = std::floor(value);
    return value - down >= 0.5 ? down + 1 : down;
}

double roundTo2(double value) { return roundHalfUp(value * 100) / 100; }

namespace {

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// ":" separates an atlas field from its value; "\" is a folder separator on
// Windows; control characters (C0, DEL, C1) break the atlas's lines.
std::string replaceUnsafeCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) {
            out += '_';
            ++i;
        } else if (byte < 0x20 || byte == 0x7F || byte == ':' || byte == '\\') {
            out += '_';
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string replaceDotSegments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = text.find('/', start);
        const std::string_view segment = text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        out += (segment == "." || segment == "..") ? std::string_view("_") : segment;
        if (slash == std::string_view::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

}  // namespace

std::string safeEntryName(std::string_view attachmentName) {
    std::string name = replaceDotSegments(replaceUnsafeCharacters(trimSpaces(attachmentName)));
    std::string_view rest = name;
    // Dropping a "/" can uncover spaces, and trimming can uncover a "/".
    while (true) {
        const std::string_view before = rest;
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        rest = trimSpaces(rest);
        if (rest.size() == before.size()) break;
    }
    // An empty line would end the atlas page instead of naming a region.
    if (rest.empty()) return "_";
    return std::string(rest);
}

std::string safeAnimationName(std::string_view name) {
    std::string safe = replaceUnsafeCharacters(trimSpaces(name));
    return safe.empty() ? std::string("animation") : safe;
}

}  // namespace rigwell
