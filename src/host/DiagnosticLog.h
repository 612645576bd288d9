#pragma once

#include <string>
#include <string_view>

namespace rigwell::diag {

// The diagnostic log: the system's fixed progress texts and failures, on
// standard error. Failures are the fixed prefix followed by the error.
void info(std::string_view line);
void error(std::string_view prefix, std::string_view detail);

// What a message box shows for a failure: "<what>: <the reason's first line>",
// the reason being the detail the log gets in full.
std::string failureMessage(std::string_view what, std::string_view detail);

}  // namespace rigwell::diag
