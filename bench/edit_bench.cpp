#include <benchmark/benchmark.h>

#include <string>

#include "LargeProject.h"
#include "model/BonePropertyEditing.h"
#include "model/Playback.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

// One named edit, its undo and its redo: what a keystroke in a property
// field and Ctrl+Z, Ctrl+Shift+Z cost. Argument 1: the 50 MB project (images
// and a clip), 0: the same skeleton and keys alone (about 1 MB).
void BM_EditUndoRedo(benchmark::State& state) {
    Stores s;
    bench::fillLargeProject(s, state.range(0) != 0);
    s.changes.markClean();
    const BoneId bone = 100;
    double x = 0;
    for (auto _ : state) {
        editBoneNumber(s, bone, BoneNumberField::X, x += 1);
        s.history.undo();
        s.history.redo();
    }
    if (s.skeleton.findBone(bone)->x != x) state.SkipWithError("the edit did not stay");
    if (!s.changes.isModified()) state.SkipWithError("the document should be unsaved");
}
BENCHMARK(BM_EditUndoRedo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame change in animate mode on 1000 bones, every bone between two keys,
// with every subscriber the model registers (undo history, unsaved changes),
// and the pose the editor shows computed for it.
void playbackFrame(benchmark::State& state, Inherit mode) {
    constexpr int kBones = 1000;
    Stores s;
    for (int i = 0; i < kBones; ++i) {
        Bone b;
        b.inherit = mode;
        b.name = "bone " + std::to_string(i);
        if (i % 10 != 0) b.parentId = i - 1;
        b.x = i;
        s.skeleton.addBone(b);
    }
    enterAnimateMode(s.skeleton, s.animation, s.editor);
    for (int frame : {0, 100}) {
        s.animation.setFrame(frame);
        for (int i = 0; i < kBones; ++i)
            s.animation.insertKeyframe(i, Keyframe(BonePose{double(i + frame), double(frame), double(frame), 1, 1}));
    }
    s.changes.markClean();
    int frame = 1;
    for (auto _ : state) {
        showFrame(s, frame);
        benchmark::DoNotOptimize(s.pose.pose().world.data());
        frame = frame % 98 + 1;
    }
    const Bone& last = s.pose.bones().back();
    if (last.x == s.skeleton.state().bones.back().x) state.SkipWithError("the bones were not posed");
    if (s.changes.isModified()) state.SkipWithError("playing changed the document");
}

void BM_PlaybackFrame(benchmark::State& state) { playbackFrame(state, Inherit::Rigwell); }
BENCHMARK(BM_PlaybackFrame)->Unit(benchmark::kMicrosecond);

// The same with every bone in the runtime's normal mode.
void BM_PlaybackFrameNormal(benchmark::State& state) { playbackFrame(state, Inherit::Normal); }
BENCHMARK(BM_PlaybackFrameNormal)->Unit(benchmark::kMicrosecond);

}  // namespace
