#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rigwell {

// Why a text the JSON parser refused is not a project at all (binary data, an
// empty file, text that does not start as a JSON object or array does), or
// none when it looks like a damaged project, which the parser's own
// message, with its line and column, describes better.
std::optional<std::string> notAProject(std::string_view text);

}  // namespace rigwell
