/*
 * Times a point's trip from world to screen and back, through a camera panned and zoomed away from
 * its starting view.
 */
#include <benchmark/benchmark.h>

#include "model/CameraStore.h"

namespace {

// Every drawn joint, tip and attachment corner goes through this conversion.
void BM_WorldToScreenRoundTrip(benchmark::State& state) {
    rigwell::CameraStore camera;
    const rigwell::SurfaceSize surface{1400, 750};
    camera.pan(120, -40);
    camera.zoomBy(1.7);
    double wx = 0;
    for (auto _ : state) {
        const auto s = camera.worldToScreen(wx, wx * 0.5, surface);
        const auto w = camera.screenToWorld(s.x, s.y, surface);
        benchmark::DoNotOptimize(w);
        // Moves the point, so no pass repeats the last one's input.
        wx += 0.25;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldToScreenRoundTrip);

}  // namespace
