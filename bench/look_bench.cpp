// What slot colours and draw-order keys cost a frame: posing 1000 slots with
// eased colour tracks and a draw order keyed every 8 frames, and tinting a
// picture for drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QImage>

#include "model/Pose.h"
#include "model/TrackKinds.h"
#include "render/SlotLookDrawing.h"

namespace {

using namespace rigwell;

constexpr int kSlots = 1000;
constexpr int kFrames = 96;

struct LookRig {
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    Tracks tracks;
};

// One bone per slot; `twoColour` keys rgba2 (seven channels) instead of rgba.
LookRig lookRig(bool twoColour) {
    LookRig rig;
    for (int i = 0; i < kSlots; ++i) {
        Bone b;
        b.id = i;
        b.x = i;
        rig.bones.push_back(b);
        Slot s;
        s.id = i + 1;
        s.boneId = i;
        rig.slots.push_back(s);
        Key from, to;
        const int components = twoColour ? 7 : 4;
        for (int c = 0; c < components; ++c) {
            from.value.set(c, 1.0);
            to.value.set(c, (i % 7) / 7.0);
        }
        from.setCurve(KeyCurve::bezier(0.42, 0, 0.58, 1));
        rig.tracks.set({twoColour ? TrackKind::SlotTwoColor : TrackKind::SlotColor, s.id}, {{0, from}, {kFrames, to}});
    }
    TrackKeys orders;
    for (int frame = 0; frame < kFrames; frame += 8) {
        auto list = std::make_shared<KeyMore>();
        for (int i = 0; i < kSlots; ++i) list->numbers.push_back((i * 7 + frame) % kSlots + 1);
        Key key;
        key.value.more = std::move(list);
        orders[frame] = key;
    }
    rig.tracks.set({TrackKind::DrawOrder, 0}, orders);
    return rig;
}

void poseLooks(benchmark::State& state, bool twoColour) {
    const LookRig rig = lookRig(twoColour);
    Pose pose;
    PoseCache cache;
    int frame = 0;
    for (auto _ : state) {
        computePose(rig.bones, rig.slots, &rig.tracks, frame, pose, &cache);
        benchmark::DoNotOptimize(pose.drawOrder.data());
        frame = (frame + 1) % kFrames;
    }
    state.counters["ns_per_slot"] =
        benchmark::Counter(kSlots, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PoseSlotColours(benchmark::State& state) { poseLooks(state, false); }
BENCHMARK(BM_PoseSlotColours)->Unit(benchmark::kMicrosecond);

void BM_PoseSlotTwoColours(benchmark::State& state) { poseLooks(state, true); }
BENCHMARK(BM_PoseSlotTwoColours)->Unit(benchmark::kMicrosecond);

// A 512 x 512 picture tinted with a colour that changes every time, as an
// animated colour does frame after frame (the cache never holds it).
void BM_TintPicture(benchmark::State& state) {
    QImage picture(512, 512, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 120, 40, 255));
    int step = 0;
    for (auto _ : state) {
        const double level = (step++ % 255) / 255.0;
        auto tinted = tintedPicture(picture, Rgba{1, level, 0.5, 0.75}, Rgba{0.1, 0.2, level, 1});
        benchmark::DoNotOptimize(tinted.get());
    }
}
BENCHMARK(BM_TintPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
