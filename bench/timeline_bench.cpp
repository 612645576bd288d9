#include <benchmark/benchmark.h>

#include <QImage>
#include <string>

#include "views/widgets/Theme.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelineLabels.h"
#include "views/timeline/TimelinePainter.h"
#include "views/timeline/TimelineRows.h"
#include "model/BoneKeyTables.h"
#include "support/TestBones.h"

namespace {

using namespace rigwell;

using rigwell::testing::makeBone;

constexpr int kBones = 200;
constexpr int kKeys = 60;
constexpr int kDuration = 60;
constexpr int kWidth = 1600;

// 200 bones keyed on every frame of a 60-frame animation.
struct Scene {
    std::vector<Skin> skins{Skin{0, "default", "#7c3aed"}, Skin{1, "arms", "#22c55e"}};
    std::vector<Bone> bones;
    Tracks tracks;
    std::vector<TimelineRow> rows;
    int boneRows = 0;
    std::vector<BoneId> selection{3, 50, 51};
    AudioLaneInfo audio;
    TimelineGeometry geometry{kWidth, kDuration, false, kBones};

    Scene() {
        KeyframeTable keyframes;
        for (int i = 0; i < kBones; ++i) {
            bones.push_back(makeBone(i, "bone_" + std::to_string(i), 0, i % 2));
            BoneKeys keys;
            for (int k = 0; k < kKeys; ++k) keys[k] = Keyframe{};
            keyframes.set(i, std::move(keys));
        }
        tracks = tracksFromTables(keyframes);
        rows = timelineRows(bones, {}, tracks, {}, &boneRows);
    }
    TimelineScene view() const {
        return {bones,     skins, tracks,    rows,           boneRows, 30, kDuration, 50, selection, audio,
                geometry.width, geometry.surfaceHeight()};
    }
};

// One redraw of a surface `height` pixels tall from the top of the strip. The
// widget keeps the laid-out names between its redraws; so does this.
void redrawStrip(benchmark::State& state, int height) {
    const Scene scene;
    const TimelineScene view = scene.view();
    QImage surface(kWidth, height, QImage::Format_RGB32);
    TimelineLabels labels(theme::monoFont(theme::kFontSmall));
    for (auto _ : state) {
        drawTimelineStrip(surface, QPoint(0, 0), view, {}, &labels);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

// The whole strip: every row and all 12 000 diamonds.
void BM_TimelineRedraw(benchmark::State& state) {
    redrawStrip(state, static_cast<int>(Scene().geometry.surfaceHeight()));
}
BENCHMARK(BM_TimelineRedraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the editor repaints: the strip's 180 px high window onto those rows.
void BM_TimelineRedrawVisible(benchmark::State& state) { redrawStrip(state, 180); }
BENCHMARK(BM_TimelineRedrawVisible)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
