#include "host/LargeText.h"

#include <cstdint>

#include "base/HugePages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rigwell {

namespace {
// Below this a text is not worth a system call.
constexpr std::size_t kPopulateFrom = 256 * 1024;
}  // namespace

void reserveLargeText(std::string& text, std::size_t capacity) {
    text.reserve(capacity);
    if (capacity >= kHugePageBytes) adviseHugePages(text.data(), text.capacity());
#if defined(__linux__)
    // The buffer is filled right away: mapping its pages in one call is far
    // cheaper than taking a fault for every 4 KB page the first copy touches.
    // Only the pages wholly inside the buffer are asked for.
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, Linux 5.14; older kernels refuse it
    if (capacity >= kPopulateFrom) {
        constexpr std::uintptr_t kPage = 4096;
        const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
        const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
        const std::uintptr_t last = (begin + text.capacity()) & ~(kPage - 1);
        if (last > first) madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
    }
#endif
}

}  // namespace rigwell
