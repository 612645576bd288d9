#include <benchmark/benchmark.h>

#include <string>

#include "support/StoreAccess.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

constexpr int kBones = 500;
constexpr int kKeysPerBone = 100;
constexpr int kKeySpacing = 2;  // keys on even frames, so odd frames fall between

// A large document: 500 bones in a chain of tens, 100 keys each, a 10 MB clip.
void fillLargeDocument(Stores& s) {
    for (int i = 0; i < kBones; ++i) {
        Bone b;
        b.name = "bone " + std::to_string(i);
        if (i % 10 != 0) b.parentId = i - 1;
        b.x = i;
        b.rotation = i % 360;
        s.skeleton.addBone(b);
    }
    s.skeleton.saveSetupPose();
    rigwell::StoreAccess::assign(s.animation, [](AnimationFields& a) {
        for (int bone = 0; bone < kBones; ++bone) {
            BoneKeys keys;
            for (int k = 0; k < kKeysPerBone; ++k)
                keys.emplace(k * kKeySpacing, Keyframe(BonePose{double(k), double(bone), double(k * 3), 1, 1}));
            a.keyframes.set(bone, std::move(keys));
        }
    });
    s.animation.setAudioTrack(makeSharedText("data:audio/wav;base64," + std::string(10 * 1024 * 1024, 'A')),
                              "clip.wav");
}

// One frame change in animate mode: every bone interpolated between two keys.
void BM_ApplyKeyframes(benchmark::State& state) {
    Stores s;
    fillLargeDocument(s);
    s.animation.setFrame(kKeysPerBone / 2 * kKeySpacing + 1);
    for (auto _ : state) {
        s.animation.applyKeyframes();
        benchmark::DoNotOptimize(s.skeleton.state().bones.data());
    }
    if (s.skeleton.state().bones.back().x != kKeysPerBone / 2 + 0.5) state.SkipWithError("bones were not posed");
}
BENCHMARK(BM_ApplyKeyframes)->Unit(benchmark::kMicrosecond);

}  // namespace
