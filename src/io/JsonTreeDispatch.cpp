// Picks the JSON walk for the running processor. The walks compiled for
// newer instruction sets live in modules that are loaded only once the
// processor is known to run them: no code built for them may reach the
// program itself, or it would stop starting on older processors.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "io/JsonTreeWalk.h"

#if defined(__linux__) && defined(__x86_64__) && defined(RIGWELL_JSON_WALK_MODULES)
#include <cpuid.h>
#include <dlfcn.h>
#define RIGWELL_JSON_WALK_DISPATCH 1
#endif

namespace rigwell {

namespace {

#ifdef RIGWELL_JSON_WALK_DISPATCH

// Lzcnt is told by its own processor flag; compilers disagree on its
// name for __builtin_cpu_supports.
bool hasLzcnt() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 5)) != 0;
}

// Exactly the instruction sets each module is compiled with (see
// src/CMakeLists.txt). The answers include the system's support for the
// wider registers.
bool runs(std::string_view kernel) {
    __builtin_cpu_init();
    const bool westmere = __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul");
    const bool haswell = westmere && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && hasLzcnt();
    if (kernel == "westmere") return westmere;
    if (kernel == "haswell") return haswell;
    if (kernel == "icelake")
        return haswell && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("avx512vbmi2");
    return false;
}

// Where the modules lie: beside the program, and in the library folder
// relative to it, which is where both the build tree and an installation
// keep them.
std::vector<std::filesystem::path> moduleFolders() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    return {folder, folder / RIGWELL_JSON_WALK_MODULE_DIR};
}

const JsonTreeWalk* loadModule(std::string_view kernel, const std::vector<std::filesystem::path>& folders) {
    const std::string file = "json-walk-" + std::string(kernel) + ".so";
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        const std::filesystem::path path = folder / file;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // Never closed: the trees keep texts its parsers own.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) continue;
        using Entry = const JsonTreeWalk* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(module, "rigwell_json_walk"));
        const JsonTreeWalk* walk = entry ? entry() : nullptr;
        if (walk != nullptr && walk->layout == JsonTreeAccess::kLayout && std::string_view(walk->kernel) == kernel)
            return walk;
        dlclose(module);
    }
    return nullptr;
}

const JsonTreeWalk* findKernelWalk(std::string_view kernel) {
    return runs(kernel) ? loadModule(kernel, moduleFolders()) : nullptr;
}

#else

const JsonTreeWalk* findKernelWalk(std::string_view) { return nullptr; }

#endif

constexpr std::string_view kKernels[] = {"westmere", "haswell", "icelake"};  // in rising order

const JsonTreeWalk& startingWalk() {
    const char* forced = std::getenv("RIGWELL_JSON_WALK");
    if (forced != nullptr && std::string_view(forced) == "baseline") return baselineJsonWalk();
    return bestJsonWalk();
}

std::atomic<const JsonTreeWalk*>& current() {
    static std::atomic<const JsonTreeWalk*> walk{&startingWalk()};
    return walk;
}

}  // namespace

const JsonTreeWalk* kernelJsonWalk(std::string_view kernel) {
    // Each module is loaded when first asked for, and only once.
    static std::mutex lock;
    static std::optional<const JsonTreeWalk*> walks[std::size(kKernels)];
    for (std::size_t i = 0; i < std::size(kKernels); ++i) {
        if (kKernels[i] != kernel) continue;
        const std::lock_guard<std::mutex> hold(lock);
        if (!walks[i]) walks[i] = findKernelWalk(kernel);
        return *walks[i];
    }
    return nullptr;
}

const JsonTreeWalk& bestJsonWalk() {
    for (auto kernel = std::rbegin(kKernels); kernel != std::rend(kKernels); ++kernel)
        if (const JsonTreeWalk* walk = kernelJsonWalk(*kernel)) return *walk;
    return baselineJsonWalk();
}

const JsonTreeWalk& currentJsonWalk() { return *current().load(std::memory_order_acquire); }

void setCurrentJsonWalk(const JsonTreeWalk& walk) { current().store(&walk, std::memory_order_release); }

}  // namespace rigwell
