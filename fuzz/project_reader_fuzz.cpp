// Feeds arbitrary text to the project reader. Besides crashes and sanitizer
// reports, it checks that the reader takes exactly the JSON texts a
// reference parser takes (within the nesting bound), and that every text the
// reader accepts is written back in a form that reads again to the same text,
// and that the JSON walk built for each newer processor this one runs reads
// every text exactly as the baseline walk does.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "io/JsonTreeWalk.h"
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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The reference parser refuses a number beyond the largest double, which the
// reader takes where no member it reads holds it. The reference is given the
// text with such numbers cut short, which keeps it JSON or not JSON as it
// was: outside strings, an exponent's digits become 0 and an integer part of
// over 300 digits becomes 1 (00 when it began with a zero, staying refused).
std::string withoutOverflow(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString || c == '"' || !isDigit(c)) {
            if (inString && c == '\\' && i + 1 < text.size()) {
                out += text.substr(i, 2);
                i += 2;
                continue;
            }
            if (c == '"') inString = !inString;
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isDigit(text[end])) ++end;
        const std::string_view run = text.substr(i, end - i);
        const std::size_t n = out.size();
        const bool exponent = n > 0 && (out[n - 1] == 'e' || out[n - 1] == 'E' ||
                                        (n > 1 && (out[n - 1] == '+' || out[n - 1] == '-') &&
                                         (out[n - 2] == 'e' || out[n - 2] == 'E')));
        const bool fraction = n > 0 && out[n - 1] == '.';
        if (exponent) out += '0';
        else if (!fraction && run.size() > 300) out += run.front() == '0' ? "00" : "1";
        else out += run;
        i = end;
    }
    return out;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::vector<const rigwell::JsonTreeWalk*> kernelWalks;

// The reader's answer with one walk: its error, or the project written out.
std::string readWith(const rigwell::JsonTreeWalk& walk, std::string_view text) {
    rigwell::setCurrentJsonWalk(walk);
    auto document = rigwell::readProjectText(text);
    rigwell::setCurrentJsonWalk(rigwell::bestJsonWalk());
    return document.ok() ? "read: " + rigwell::serializeProject(document.value()) : "error: " + document.error();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* kernel : {"westmere", "haswell", "icelake"})
        if (const rigwell::JsonTreeWalk* walk = rigwell::kernelJsonWalk(kernel)) kernelWalks.push_back(walk);
    std::fprintf(stderr, "JSON walks against the baseline:");
    for (const rigwell::JsonTreeWalk* walk : kernelWalks) std::fprintf(stderr, " %s", walk->kernel);
    std::fprintf(stderr, "%s; the reader's own: %s\n", kernelWalks.empty() ? " none" : "",
                 rigwell::currentJsonWalk().kernel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The reader ends a text at its first NUL byte, as a C string ends; the
    // reference parser is given the same text.
    const std::string_view read = text.substr(0, std::min(text.size(), text.find('\0')));
    const bool isJson = nlohmann::json::accept(withoutOverflow(read)) && nesting(read) <= kMaxNesting;
    if (!kernelWalks.empty()) {
        const std::string baseline = readWith(rigwell::baselineJsonWalk(), text);
        for (const rigwell::JsonTreeWalk* walk : kernelWalks)
            if (readWith(*walk, text) != baseline) std::abort();
    }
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
