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
// Every bone inherits by `mode`.
void fillLargeDocument(Stores& s, int boneCount = kBones, Inherit mode = Inherit::Rigwell) {
    for (int i = 0; i < boneCount; ++i) {
        Bone b;
        b.inherit = mode;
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
void applyKeyframesOver(benchmark::State& state, int boneCount, Inherit mode = Inherit::Rigwell) {
    Stores s;
    fillLargeDocument(s, boneCount, mode);
    const int frame = kKeysPerBone / 2 * kKeySpacing + 1;
    const auto& bones = s.skeleton.state().bones;
    const auto& slots = s.slots.state().slots;
    const Tracks& tracks = s.animation.state().tracks;
    Pose pose;
    PoseCache cache;
    // The first call lays the tracks out for the cache (once per edit of the
    // tracks); the frames after it are what is timed.
    computePose(bones, slots, &tracks, frame, pose, &cache);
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

// The same bones posed frame after frame through the whole animation, as
// playback and the exports pose them: each frame's values differ from the
// last one's, so nothing can be kept from it but where each track stands.
void poseFrameAfterFrame(benchmark::State& state, int boneCount, Inherit mode = Inherit::Rigwell) {
    Stores s;
    fillLargeDocument(s, boneCount, mode);
    const auto& bones = s.skeleton.state().bones;
    const auto& slots = s.slots.state().slots;
    const Tracks& tracks = s.animation.state().tracks;
    Pose pose;
    PoseCache cache;
    computePose(bones, slots, &tracks, 0, pose, &cache);  // lays the tracks out
    int frame = 1;
    for (auto _ : state) {
        computePose(bones, slots, &tracks, frame, pose, &cache);
        benchmark::DoNotOptimize(pose.world.data());
        frame = frame % (kKeysPerBone * kKeySpacing - 3) + 1;
    }
    state.counters["ns_per_bone"] = benchmark::Counter(
        static_cast<double>(boneCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ApplyKeyframes(benchmark::State& state) { applyKeyframesOver(state, 1000); }
BENCHMARK(BM_ApplyKeyframes)->Unit(benchmark::kMicrosecond);

// A production-sized rig and beyond: the figure should grow with the bones,
// about sixteen times the one above.
void BM_ApplyKeyframesLarge(benchmark::State& state) { applyKeyframesOver(state, 16000); }
BENCHMARK(BM_ApplyKeyframesLarge)->Unit(benchmark::kMicrosecond);

void BM_ApplyKeyframesMoving(benchmark::State& state) { poseFrameAfterFrame(state, 1000); }
BENCHMARK(BM_ApplyKeyframesMoving)->Unit(benchmark::kMicrosecond);

void BM_ApplyKeyframesMovingLarge(benchmark::State& state) { poseFrameAfterFrame(state, 16000); }
BENCHMARK(BM_ApplyKeyframesMovingLarge)->Unit(benchmark::kMicrosecond);

// The same rigs with every bone in the runtime's normal mode: the whole
// parent matrix times each bone's own, and its world rotation taken back
// out of the matrix. Compared side by side with the figures above.
void BM_ApplyKeyframesNormal(benchmark::State& state) { applyKeyframesOver(state, 1000, Inherit::Normal); }
BENCHMARK(BM_ApplyKeyframesNormal)->Unit(benchmark::kMicrosecond);

void BM_ApplyKeyframesMovingNormal(benchmark::State& state) { poseFrameAfterFrame(state, 1000, Inherit::Normal); }
BENCHMARK(BM_ApplyKeyframesMovingNormal)->Unit(benchmark::kMicrosecond);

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

// What an edit of the keys costs the next frame: one track replaced, then
// the frame posed, the cache laying out the replaced track alone again.
void BM_PoseAfterKeyEdit(benchmark::State& state) {
    Stores s;
    fillLargeDocument(s, static_cast<int>(state.range(0)));
    const auto& bones = s.skeleton.state().bones;
    Tracks tracks = s.animation.state().tracks;
    const TrackId edited{TrackKind::BoneRotate, 7};
    TrackKeys keys = *tracks.find(edited);
    Pose pose;
    PoseCache cache;
    computePose(bones, {}, &tracks, 101, pose, &cache);
    for (auto _ : state) {
        keys.begin()->second.value.numbers[0] += 1;
        tracks.set(edited, keys);
        computePose(bones, {}, &tracks, 101, pose, &cache);
        benchmark::DoNotOptimize(pose.world.data());
    }
}
BENCHMARK(BM_PoseAfterKeyEdit)->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
