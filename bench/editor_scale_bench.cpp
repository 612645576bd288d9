// The whole editor window on a rig-scale project: opening it until the window
// is drawn, scrolling the bone list and the timeline, and stepping a frame in
// animate mode, each until what changed has been painted. The project is the
// one bench/rig/make-rig-project writes; bench/editor-scale.sh makes it and
// names it in RIGWELL_RIG_PROJECT.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/DocumentFlows.h"
#include "app/EditorRoot.h"
#include "app/MainWindow.h"
#include "model/AnimationStore.h"
#include "model/Playback.h"
#include "model/Stores.h"
#include "views/panels/BonesPanel.h"
#include "views/timeline/Timeline.h"

namespace {

using namespace rigwell;

std::optional<std::string> rigProject() {
    const QByteArray path = qgetenv("RIGWELL_RIG_PROJECT");
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

// Runs the event loop until nothing is left to do: posted updates painted.
void settle() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// A window of the size the editor opens at, with the rig open.
struct OpenEditor {
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    bool opened = false;

    explicit OpenEditor(const std::string& path) {
        window->show();
        settle();
        bool done = false;
        openProjectAt(window->stores(), window->host(), path, [&](std::optional<std::string> result) {
            opened = result.has_value();
            done = true;
        });
        while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }

    BonesPanel* bonesPanel() const { return window->editorRoot()->bonesPanelArea()->findChild<BonesPanel*>(); }
};

// From nothing to the drawn window: a new window, the file read and taken
// in, every view built and painted.
void BM_EditorOpenRig(benchmark::State& state) {
    const auto path = rigProject();
    if (!path) return state.SkipWithError("RIGWELL_RIG_PROJECT names no project");
    for (auto _ : state) {
        OpenEditor editor(*path);
        if (!editor.opened) return state.SkipWithError("the project did not open");
        editor.window->repaint();
        state.PauseTiming();
        editor.window.reset();
        settle();
        state.ResumeTiming();
    }
}

// Pages down a scroll bar and back up once it reaches the end.
void pageThrough(benchmark::State& state, QScrollBar* bar, QWidget* painted) {
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        settle();
        benchmark::DoNotOptimize(painted);
    }
    state.counters["rows_px"] = bar->maximum() + bar->pageStep();
}

void BM_EditorScrollBoneList(benchmark::State& state) {
    const auto path = rigProject();
    if (!path) return state.SkipWithError("RIGWELL_RIG_PROJECT names no project");
    OpenEditor editor(*path);
    BonesPanel* panel = editor.bonesPanel();
    pageThrough(state, panel->list()->verticalScrollBar(), panel);
    state.counters["row_widgets"] = panel->rowWidgetCount();
}

void BM_EditorScrollTimeline(benchmark::State& state) {
    const auto path = rigProject();
    if (!path) return state.SkipWithError("RIGWELL_RIG_PROJECT names no project");
    OpenEditor editor(*path);
    Timeline* timeline = editor.window->editorRoot()->timeline();
    pageThrough(state, timeline->stripArea()->verticalScrollBar(), timeline);
}

// Choosing a bone, as a click in the viewport does: the list scrolls to it,
// the properties show it with the bones it may hang from.
void BM_EditorSelectBone(benchmark::State& state) {
    const auto path = rigProject();
    if (!path) return state.SkipWithError("RIGWELL_RIG_PROJECT names no project");
    OpenEditor editor(*path);
    Stores& stores = editor.window->stores();
    const auto& bones = stores.skeleton.state().bones;
    std::size_t next = 0;
    for (auto _ : state) {
        stores.editor.selectBone(bones[next].id);
        next = (next + bones.size() / 7 + 1) % bones.size();
        settle();
    }
}

// Every bone chosen (Select All), then none: every marker carries its name.
void BM_EditorSelectAll(benchmark::State& state) {
    const auto path = rigProject();
    if (!path) return state.SkipWithError("RIGWELL_RIG_PROJECT names no project");
    OpenEditor editor(*path);
    Stores& stores = editor.window->stores();
    std::vector<BoneId> all;
    for (const Bone& bone : stores.skeleton.state().bones) all.push_back(bone.id);
    bool select = true;
    for (auto _ : state) {
        stores.editor.selectBones(select ? all : std::vector<BoneId>{});
        select = !select;
        settle();
    }
}

// One frame on in animate mode, a bone selected: the pose, the viewport, the
// timeline's playhead and every panel that follows the frame.
void BM_EditorStepFrameAnimate(benchmark::State& state) {
    const auto path = rigProject();
    if (!path) return state.SkipWithError("RIGWELL_RIG_PROJECT names no project");
    OpenEditor editor(*path);
    Stores& stores = editor.window->stores();
    stores.editor.selectBone(stores.skeleton.state().bones[stores.skeleton.state().bones.size() / 2].id);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    settle();
    for (auto _ : state) {
        if (stores.animation.state().frame >= stores.animation.state().duration) {
            stores.animation.setFrame(0);
        }
        stepFrame(stores, KeyStep::Next);
        settle();
    }
}

BENCHMARK(BM_EditorOpenRig)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EditorScrollBoneList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorScrollTimeline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorSelectBone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorSelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorStepFrameAnimate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
