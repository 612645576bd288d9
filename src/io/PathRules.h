#pragma once

#include <string>
#include <string_view>

namespace rigwell {

// The text after the last "/" or "\"; the whole path when that text is empty.
std::string baseName(std::string_view path);

// Drops a final ".ext" whose characters include no "." or "/".
std::string stripExtension(std::string_view name);

// From the extension alone (case ignored): image types, then audio types,
// else "application/octet-stream".
std::string mimeTypeForPath(std::string_view path);

}  // namespace rigwell
