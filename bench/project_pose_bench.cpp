// Posing a project file's first animation frame after frame, as the video
// export and `rigwell-cli pose` do: the setup data, every track sampled, the
// world values and matrices. Runs only when RIGWELL_BENCH_POSE_PROJECT names
// the project (bench/pose-vs-spine-core.sh does, to time the same rig in the
// Spine runtime beside it).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QByteArray>

#include "io/ProjectFile.h"
#include "media/VideoExport.h"
#include "model/Pose.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

void BM_PoseProjectFrames(benchmark::State& state, const std::string& path) {
    Result<ProjectDocument> document = readProjectFile(path);
    if (!document) {
        state.SkipWithError(document.error().c_str());
        return;
    }
    auto stores = std::make_unique<Stores>();
    loadProjectDocument(*stores, std::move(document).value(), path);
    const VideoExportInputs inputs = videoExportInputs(*stores);
    if (inputs.duration <= 0 || inputs.bones.empty()) {
        state.SkipWithError("the project has no frames or no bones");
        return;
    }
    Pose pose;
    PoseCache cache;
    int frame = 0;
    for (auto _ : state) {
        computePose(inputs.bones, inputs.slots, &inputs.tracks, frame, pose, &cache);
        benchmark::DoNotOptimize(pose.world.data());
        frame = (frame + 1) % inputs.duration;
    }
    state.counters["bones"] = static_cast<double>(inputs.bones.size());
    state.counters["ns_per_bone"] = benchmark::Counter(static_cast<double>(inputs.bones.size()) * 1e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

const bool registered = [] {
    const char* path = std::getenv("RIGWELL_BENCH_POSE_PROJECT");
    if (path && *path)
        benchmark::RegisterBenchmark("BM_PoseProjectFrames", BM_PoseProjectFrames, std::string(path))
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
