// Feeds arbitrary text to the project reader. Besides crashes and sanitizer
// reports, it checks that the reader takes exactly the JSON texts a
// reference parser takes (within the nesting bound), and that every text the
// reader accepts is written back in a form that reads again to the same text.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/ProjectFile.h"

namespace {

constexpr int kMaxNesting = 256;

// The deepest nesting of arrays and objects, strings skipped.
int nesting(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The reader ends a text at its first NUL byte, as a C string ends; the
    // reference parser is given the same text.
    const std::string_view read = text.substr(0, std::min(text.size(), text.find('\0')));
    const bool isJson = nlohmann::json::accept(read) && nesting(read) <= kMaxNesting;
    auto document = rigwell::readProjectText(text);
    if (!document.ok()) {
        // Valid JSON may only be refused for what its members hold.
        const std::string& error = document.error();
        if (isJson && (startsWith(error, "parse error") || startsWith(error, "number overflow") ||
                       startsWith(error, "the text nests")))
            std::abort();
        return 0;
    }
    if (!isJson) std::abort();
    const std::string written = rigwell::serializeProject(document.value());
    auto again = rigwell::readProjectText(written);
    if (!again.ok()) std::abort();
    if (rigwell::serializeProject(again.value()) != written) std::abort();
    return 0;
}
