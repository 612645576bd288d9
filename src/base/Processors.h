#pragma once

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace rigwell {

// The processors this thread may run on: the affinity mask a container, a
// cpuset, a CI runner or `taskset` sets, not the machine's count. Threads
// started from here inherit the same mask, so every thread count (encoder,
// drawers, raster bands, decoders, pools) starts from this number; more
// threads than processors only wait for each other.
inline int usableProcessors() {
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) return std::max(1, CPU_COUNT(&mask));
    // A machine of more than CPU_SETSIZE processors needs a larger set.
    for (int count = 2 * CPU_SETSIZE; count <= 64 * CPU_SETSIZE; count *= 2) {
        cpu_set_t* large = CPU_ALLOC(count);
        if (!large) break;
        const std::size_t size = CPU_ALLOC_SIZE(count);
        CPU_ZERO_S(size, large);
        const bool read = sched_getaffinity(0, size, large) == 0;
        const int usable = read ? CPU_COUNT_S(size, large) : 0;
        CPU_FREE(large);
        if (read) return std::max(1, usable);
    }
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace rigwell
