#include <benchmark/benchmark.h>

#include <string>

#include "support/StoreAccess.h"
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
        for (int bone = 0; bone < boneCount; ++bone) {
            BoneKeys keys;
            for (int k = 0; k < kKeysPerBone; ++k)
                keys.emplace(k * kKeySpacing, Keyframe(BonePose{double(k), double(bone), double(k * 3), 1, 1}));
            a.keyframes.set(bone, std::move(keys));
        }
    });
    s.animation.setAudioTrack(makeSharedText("data:audio/wav;base64," + std::string(10 * 1024 * 1024, 'A')),
                              "clip.wav");
}

// One frame change in animate mode: every bone interpolated between two keys,
// and the world values of every bone placed again.
void applyKeyframesOver(benchmark::State& state, int boneCount) {
    Stores s;
    fillLargeDocument(s, boneCount);
    s.animation.setFrame(kKeysPerBone / 2 * kKeySpacing + 1);
    for (auto _ : state) {
        s.animation.applyKeyframes();
        benchmark::DoNotOptimize(s.skeleton.state().bones.data());
    }
    const Bone& last = s.skeleton.state().bones.back();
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
