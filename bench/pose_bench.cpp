#include <benchmark/benchmark.h>

#include <vector>

#include "model/CameraStore.h"
#include "model/PoseMath.h"

namespace {

using rigwell::Bone;

// A chain of 1000 bones listed children before parents: the worst order for
// the passes, and the one where every parent search walks far.
std::vector<Bone> reversedChain(int count) {
    std::vector<Bone> bones;
    bones.reserve(count);
    for (int id = count - 1; id >= 0; --id) {
        Bone b;
        b.id = id;
        if (id > 0) b.parentId = id - 1;
        b.x = 12;
        b.rotation = 1.5;
        b.length = 10;
        bones.push_back(b);
    }
    return bones;
}

void BM_WorldTransforms(benchmark::State& state) {
    auto bones = reversedChain(1000);
    for (auto _ : state) {
        rigwell::computeWorldTransforms(bones);
        benchmark::DoNotOptimize(bones.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WorldTransforms)->Unit(benchmark::kMicrosecond);

// One pointer event over 1000 bones: a miss, so every bone is tested.
void BM_HitTest(benchmark::State& state) {
    auto bones = reversedChain(1000);
    rigwell::computeWorldTransforms(bones);
    rigwell::CameraStore camera;
    const rigwell::WorldToScreen toScreen = [&](double x, double y) {
        return camera.worldToScreen(x, y, rigwell::SurfaceSize{});
    };
    for (auto _ : state) {
        auto hit = rigwell::hitTestBone({-5000, -5000}, bones, toScreen);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
