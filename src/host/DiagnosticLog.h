#pragma once

#include <string_view>

namespace rigwell::diag {

// The diagnostic log: the system's fixed progress texts and failures, on
// standard error. Failures are the fixed prefix followed by the error.
void info(std::string_view line);
void error(std::string_view prefix, std::string_view detail);

}  // namespace rigwell::diag
