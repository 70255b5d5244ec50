// The settings overlay repaints its whole panel in software whenever the
// model changes (a key press, a hover onto another row): one paint at the
// largest scale must stay well inside a frame.
#include "port/overlay_model.h"
#include "port/overlay_raster.h"

#include <benchmark/benchmark.h>

#include <string.h>

static void BM_OverlayPaint(benchmark::State &state)
{
    PortConfig config;
    PortConfigDefaults(&config);
    PortSessionOptions session;
    memset(&session, 0, sizeof(session));
    OverlayModel model;
    memset(&model, 0, sizeof(model));
    OverlayModelOpen(&model, &config, &session);
    OverlayLayout layout;
    OverlayComputeLayout(OverlayModelRowCount(&model), (int32_t)state.range(0), (int32_t)state.range(1), &layout);
    OverlaySurface surface = {nullptr, 0, 0};
    if (!OverlayFontReady() || !OverlaySurfaceResize(&surface, layout.width, layout.height)) {
        state.SkipWithError("no font or no surface");
        return;
    }
    for (auto _ : state) {
        OverlayPaint(&surface, &model, &layout);
        benchmark::DoNotOptimize(surface.pixels);
    }
    state.counters["pixels"] = (double)layout.width * (double)layout.height;
    OverlaySurfaceRelease(&surface);
}
// Scale 1.25 (1920 x 1080) and the largest, 2.5 (3840 x 2160).
BENCHMARK(BM_OverlayPaint)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
