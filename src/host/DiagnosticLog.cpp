#include "host/DiagnosticLog.h"

#include <cstdio>
#include <string>

namespace rigwell::diag {

namespace {
void writeLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
}  // namespace

void info(std::string_view line) { writeLine(std::string(line)); }

void error(std::string_view prefix, std::string_view detail) {
    std::string text(prefix);
    if (!detail.empty()) {
        text += ' ';
        text += detail;
    }
    writeLine(text);
}

}  // namespace rigwell::diag
