// Feeds arbitrary text to the project reader. Besides crashes and sanitizer
// reports, it checks that every text the reader accepts is written back in a
// form that reads again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = rigwell::readProjectText(text);
    if (!document.ok()) return 0;
    const std::string written = rigwell::serializeProject(document.value());
    auto again = rigwell::readProjectText(written);
    if (!again.ok()) std::abort();
    if (rigwell::serializeProject(again.value()) != written) std::abort();
    return 0;
}
