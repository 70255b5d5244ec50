// The main menu's frame on the real GPU backend: the title scene's frame
// (UpdateFrontend) with the main menu fully open and the extra series
// shown, over the asset builder's front-end image, its seven labels drawn
// from the font as runs of 1-pixel tiles (about 2,760 a frame). 600 frames
// (fewer when they take over 15 s), each ended as the main loop ends a
// frame, unpaced, the GPU's work waited for (bench/scene_frame_kit.h).
// Reports the frame's p50 and p99 against the 16,667 us frame, each phase's
// p50, the bytes of packets a frame queues and the GPU backend's work per
// frame.
#include "bench/bench_stats.h"
#include "bench/title_menu_kit.h"
#include "bench/scene_frame_kit.h"
#include "data/asset_install.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <time.h>

namespace {

enum {
    kFrontendImageEntry = 1,
    kTitleFrames = 600,
    kWarmFrames = 20,
};

int QuietPrintf(const char *, ...)
{
    return 0;
}

// One title frame queued into the context of this parity; its time in
// microseconds.
double RunTitleFrame(int32_t frame)
{
    zvbench::HoldTitleMenuOpen();
    FrameContextBegin(frame & 1);
    const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
    UpdateFrontend();
    return zvbench::ClockUs(CLOCK_MONOTONIC) - start;
}

void BM_MainMenuFrameGpuUnpaced(benchmark::State &state)
{
    if (!zvbench::SceneFrameStart(state)) {
        return;
    }
    GPU_printf = QuietPrintf;
    ResetGraph(0);
    const AssetBytes image = AssetBuildArchiveEntry(kFrontendImageEntry);
    if (UploadImageAsset(image.data(), image.size()) != 1) {
        state.SkipWithError("the front-end image was refused");
        return;
    }
    SetupDisplay240(0, 0, 0);
    SetDispMask(1);
    *MenuFrontend() = FrontendMenuState{};
    g_SceneId = kSceneFrontend;
    int32_t frame = 0;
    zvbench::SceneFramePhases warm, phases;
    for (; frame < kWarmFrames; frame++) {
        zvbench::SceneFrameEnd(g_FrameContexts[frame & 1], RunTitleFrame(frame), &warm);
    }
    VideoGpuCounters before = {};
    int64_t queued = 0;
    for (auto _ : state) {
        Tesk_VideoGpuCounters(&before);
        for (; zvbench::SceneFramesWanted(phases, kTitleFrames); frame++) {
            const double sceneUs = RunTitleFrame(frame);
            queued = g_RenderState.primWrite - g_DrawBuffer->primitives;
            zvbench::SceneFrameEnd(g_FrameContexts[frame & 1], sceneUs, &phases);
        }
    }
    state.counters["queued_bytes"] = (double)queued;
    zvbench::SceneFrameReport(state, "main menu frame (GPU, unpaced)", phases, before);
    *MenuFrontend() = FrontendMenuState{};
    g_ExtraGrandPrixUnlocked = 0;
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
}
BENCHMARK(BM_MainMenuFrameGpuUnpaced)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
