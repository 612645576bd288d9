#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "io/SpineExportImages.h"
#include "io/SpineExportNames.h"
#include "model/Bone.h"
#include "model/BonePropertyEditing.h"

namespace {

using namespace rigwell;

// The Spine export's renaming of repeats: `n` bones of one name, each repeat
// given the first free suffix. (Each run logs its first renames.)
void BM_SpineRepeatedNames(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::string> names(n, "bone");
        makeNamesUnique(names, "bone");
        benchmark::DoNotOptimize(names.data());
        if (names.back() != "bone_" + std::to_string(n)) state.SkipWithError("not renamed as expected");
    }
}
BENCHMARK(BM_SpineRepeatedNames)->Arg(20'000)->Unit(benchmark::kMillisecond);

// The Parent field's candidates for the middle bone of a chain of `n` bones
// listed children before parents (bone k hangs from bone k + 1): what
// selecting a bone costs the properties panel.
void BM_ParentCandidatesChildrenFirst(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<Bone> bones(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        bones[static_cast<std::size_t>(k)].id = k;
        bones[static_cast<std::size_t>(k)].name = "bone " + std::to_string(k);
        if (k + 1 < n) bones[static_cast<std::size_t>(k)].parentId = k + 1;
    }
    for (auto _ : state) {
        const std::vector<BoneId> candidates = parentCandidates(bones, n / 2);
        benchmark::DoNotOptimize(candidates.data());
        // The bone and the n / 2 bones below it are left out.
        if (candidates.size() != static_cast<std::size_t>(n - n / 2 - 1)) state.SkipWithError("wrong candidates");
    }
}
BENCHMARK(BM_ParentCandidatesChildrenFirst)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The package's image names for `n` attachments of one name, each its own
// picture: each repeat given the first free suffix.
void BM_SpineImageNames(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<Attachment> attachments(n);
    for (std::size_t i = 0; i < n; ++i) {
        attachments[i].name = "eye";
        attachments[i].imageData = makeSharedText("data:image/png;base64,AAAA" + std::to_string(i));
    }
    for (auto _ : state) {
        const std::vector<std::string> names = spineImageNames(attachments);
        benchmark::DoNotOptimize(names.data());
        if (names.back() != "eye_" + std::to_string(n)) state.SkipWithError("not renamed as expected");
    }
}
BENCHMARK(BM_SpineImageNames)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
