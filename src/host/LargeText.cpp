#include "host/LargeText.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rigwell {

void reserveLargeText(std::string& text, std::size_t capacity) {
    text.reserve(capacity);
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (capacity < kHugePage) return;
    // Only whole huge pages inside the buffer can be advised.
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
#endif
}

}  // namespace rigwell
