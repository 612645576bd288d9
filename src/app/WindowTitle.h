#pragma once

#include <optional>
#include <string>

namespace rigwell {

// "Untitled - Rigwell", or the project file's base name followed by " - Rigwell", with
// Qt's "[*]" placeholder where the window shows that the document is modified.
std::string windowTitleFor(const std::optional<std::string>& projectPath);

}  // namespace rigwell
