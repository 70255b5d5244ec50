// One full grand-prix HUD frame queued into a cleared frame context: six
// lap times with their markers, the position, the time remaining, the
// tachometer, the labels and the countdown with a rewrite of this frame's
// dot strip. Target: under 1% of the 16.7 ms frame (167 us).
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/race/race_hud.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tools/asset_builder/car_spec_builder.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>
#include <vector>

namespace {

int QuietPrintf(const char *, ...)
{
    return 0;
}

void BM_GrandPrixHudFrame(benchmark::State &state)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    const std::vector<uint8_t> spec = BuildCarSpec(CarSpecBuilderSpec{});
    memcpy(g_CarSpecRuntime, spec.data(), kCarSpecBytes);
    g_CarSpec = g_CarSpecRuntime;
    g_LapCount = 6;
    g_PlayerCar = CarState{};
    g_PlayerCar.lap = 6;
    g_PlayerCar.racePosition = 4;
    g_PlayerCar.lapPanelMark = 2;
    for (int32_t i = 0; i < 6; i++) {
        g_PlayerCar.lapTimes[i] = 61234 + 517 * i;
    }
    g_PlayerCar.speed = 900;
    g_PlayerCar.player.gear = 3;
    g_RacePaused = 0;
    BuildTileStrips();
    BuildTachoNeedleQuad();
    BuildRaceHudPrims(1);
    int32_t frame = 0;
    for (auto _ : state) {
        FrameContextBegin(frame & 1);
        DrawLapTimes(61234);
        DrawTimeRemaining(12000);
        DrawRacePosition();
        DrawRaceHudLabels(1);
        DrawStartCountdown(140 + (frame & 1));
        DrawTachometer(3000 + 7 * (frame & 1023), frame & 1, 0, 0);
        benchmark::DoNotOptimize(g_RenderState.primWrite);
        frame++;
    }
    state.SetItemsProcessed(state.iterations());
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
    g_CarSpec = nullptr;
}
BENCHMARK(BM_GrandPrixHudFrame)->Unit(benchmark::kMicrosecond);

} // namespace
