#pragma once

#include <optional>
#include <string>

namespace rigwell {

// "Rigwell", or the project file's base name followed by " - Rigwell".
std::string windowTitleFor(const std::optional<std::string>& projectPath);

}  // namespace rigwell
