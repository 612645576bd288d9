/*
 * Writes log lines to standard error and shortens a failure's detail for a message box.
 */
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

std::string failureMessage(std::string_view what, std::string_view detail) {
    std::string text(what);
    // Without a newline the whole detail is kept; "disk full\nwrite aborted" gives "disk full".
    const std::string_view firstLine = detail.substr(0, detail.find('\n'));
    // A detail that starts with a newline also ends up here.
    if (firstLine.empty()) return text + '.';
    text += ": ";
    text += firstLine;
    return text;
}

}  // namespace rigwell::diag
