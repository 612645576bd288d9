/*
 * Derives a file's base name, extension-free name and MIME type from the path text alone, without
 * touching the file system.
 */
#include "io/PathRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace rigwell {

namespace {
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kImageMimeTypes{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"gif", "image/gif"},
    {"svg", "image/svg+xml"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kAudioMimeTypes{{
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/aac"},
    {"webm", "audio/webm"},
}};
}  // namespace

std::string baseName(std::string_view path) {
    const auto cut = path.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return std::string(last.empty() ? path : last);
}

std::string stripExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    // ".png" gives empty text, while "a." and names without a dot come back unchanged.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return std::string(name);
    // A slash after the last dot puts that dot in a folder name, so "v1.2/hero" stays whole.
    if (name.find('/', dot + 1) != std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string mimeTypeForPath(std::string_view path) {
    const auto dot = path.rfind('.');
    // Without a dot the whole path is taken as the extension, so a file named "png" maps to
    // image/png.
    std::string ext(dot == std::string_view::npos ? path : path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    // Both tables need the same array type, size included, for this braced list to compile.
    for (const auto& table : {kImageMimeTypes, kAudioMimeTypes})
        for (const auto& [e, type] : table)
            if (e == ext) return std::string(type);
    return "application/octet-stream";
}

}  // namespace rigwell
