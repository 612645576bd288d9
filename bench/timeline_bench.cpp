#include <benchmark/benchmark.h>

#include <QImage>
#include <string>

#include "views/Theme.h"
#include "views/TimelineGeometry.h"
#include "views/TimelineLabels.h"
#include "views/TimelinePainter.h"
#include "support/TestBones.h"

namespace {

using namespace rigwell;

using rigwell::testing::makeBone;

// 200 bones keyed on every frame of a 60-frame animation, on a 1600 px wide
// strip: one whole redraw of the surface, every row and diamond included.
void BM_TimelineRedraw(benchmark::State& state) {
    constexpr int kBones = 200;
    constexpr int kKeys = 60;
    constexpr int kDuration = 60;
    std::vector<Skin> skins{Skin{0, "default", "#7c3aed"}, Skin{1, "arms", "#22c55e"}};
    std::vector<Bone> bones;
    KeyframeTable keyframes;
    for (int i = 0; i < kBones; ++i) {
        bones.push_back(makeBone(i, "bone_" + std::to_string(i), 0, i % 2));
        BoneKeys keys;
        for (int k = 0; k < kKeys; ++k) keys[k] = Keyframe{};
        keyframes.set(i, std::move(keys));
    }
    const std::vector<BoneId> selection{3, 50, 51};
    const AudioLaneInfo audio;
    const TimelineGeometry g{1600, kDuration, false, kBones};
    const TimelineScene scene{bones, skins, keyframes, 30, kDuration, 50, selection, audio, g.width, g.surfaceHeight()};

    QImage surface(1600, static_cast<int>(g.surfaceHeight()), QImage::Format_RGB32);
    // The widget keeps the laid-out names between its redraws; so does this.
    TimelineLabels labels(theme::monoFont(theme::kFontSmall));
    for (auto _ : state) {
        drawTimelineStrip(surface, QPoint(0, 0), scene, {}, &labels);
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_TimelineRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
