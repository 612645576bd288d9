#include <benchmark/benchmark.h>

#include <string>

#include "support/StoreAccess.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

constexpr int kBones = 500;
constexpr int kKeysPerBone = 100;
constexpr int kKeySpacing = 2;  // keys on even frames, so odd frames fall between

// A large document: bones in chains of ten, 100 keys each, a 10 MB clip.
void fillLargeDocument(Stores& s, int boneCount = kBones) {
    for (int i = 0; i < boneCount; ++i) {
        Bone b;
        b.name = "bone " + std::to_string(i);
        if (i % 10 != 0) b.parentId = i - 1;
        b.x = i;
        b.rotation = i % 360;
        s.skeleton.addBone(b);
    }
    s.skeleton.saveSetupPose();
    rigwell::StoreAccess::assign(s.animation, [boneCount](AnimationFields& a) {
        KeyframeTable table;
        for (int bone = 0; bone < boneCount; ++bone) {
            BoneKeys keys;
            for (int k = 0; k < kKeysPerBone; ++k)
                keys.emplace(k * kKeySpacing, Keyframe(BonePose{double(k), double(bone), double(k * 3), 1, 1}));
            table.set(bone, std::move(keys));
        }
        a.tracks = tracksFromTables(table);
    });
    s.animation.setAudioTrack(makeSharedText("data:audio/wav;base64," + std::string(10 * 1024 * 1024, 'A')),
                              "clip.wav");
}

// One frame posed: every bone's rotate, translate and scale tracks sampled
// between two keys, and every bone's world values and matrix placed again.
void applyKeyframesOver(benchmark::State& state, int boneCount) {
    Stores s;
    fillLargeDocument(s, boneCount);
    const int frame = kKeysPerBone / 2 * kKeySpacing + 1;
    const auto& bones = s.skeleton.state().bones;
    const auto& slots = s.slots.state().slots;
    const Tracks& tracks = s.animation.state().tracks;
    Pose pose;
    PoseCache cache;
    for (auto _ : state) {
        computePose(bones, slots, &tracks, frame, pose, &cache);
        benchmark::DoNotOptimize(pose.world.data());
    }
    state.counters["ns_per_bone"] = benchmark::Counter(
        static_cast<double>(boneCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const Bone& last = pose.bones.back();
    if (last.x != kKeysPerBone / 2 + 0.5) state.SkipWithError("bones were not posed");
    if (last._wx == last.x && last._wy == last.y) state.SkipWithError("world values were not placed");
}

void BM_ApplyKeyframes(benchmark::State& state) { applyKeyframesOver(state, 1000); }
BENCHMARK(BM_ApplyKeyframes)->Unit(benchmark::kMicrosecond);

// A production-sized rig and beyond: the figure should grow with the bones,
// about sixteen times the one above.
void BM_ApplyKeyframesLarge(benchmark::State& state) { applyKeyframesOver(state, 16000); }
BENCHMARK(BM_ApplyKeyframesLarge)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The setup pose of the same 1000 bones: the world values and matrices
// alone, what every frame pays besides its tracks.
void BM_PoseSetup(benchmark::State& state) {
    Stores s;
    fillLargeDocument(s, 1000);
    Pose pose;
    PoseCache cache;
    for (auto _ : state) {
        computePose(s.skeleton.state().bones, s.slots.state().slots, nullptr, 0, pose, &cache);
        benchmark::DoNotOptimize(pose.world.data());
    }
}
BENCHMARK(BM_PoseSetup)->Unit(benchmark::kMicrosecond);

}  // namespace
