// A time-attack race on the builder's rival oval run in process through its
// scenes (11, then 12 frame by frame), the throttle held through the pad
// buffer from the start signal, the eleven rivals wearing the builder's car
// bank. 300 frames past the countdown (fewer when they take over 15 s),
// each drawn on the real GPU backend and ended as the main loop ends a
// frame, unpaced, the GPU's work waited for (bench/scene_frame_kit.h).
// Reports the frame's p50 and p99 against the 16,667 us frame, each phase's
// p50, the player's speed at the end and the GPU backend's work per frame.
#include "bench/bench_stats.h"
#include "bench/oval_bench_kit.h"
#include "bench/scene_frame_kit.h"
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/track_car_builder.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>
#include <time.h>
#include <vector>

namespace {

enum {
    kRaceEntryScene = 11,
    kTimeAttackCourse = 1,
    kWarmDrawnFrames = 20, // drawn before the timing starts
    kTimedFrames = 300,
    kDigitalPadOk = 0x00,
};

int QuietPrintf(const char *, ...)
{
    return 0;
}

// A digital pad holding the accelerate button of preset 0 once the race is
// on (a throttle held through the countdown makes a slow start); the
// buttons are active low, high byte first.
void HoldThrottle(void)
{
    const uint16_t held = g_RacePhase >= kRacePhaseRacing ? g_PadButtonMapping.digital[kPadSlotAccelerate] : 0;
    uint8_t *packet = g_PadBuffers[0];
    packet[0] = kDigitalPadOk;
    packet[1] = kPadTypeDigital;
    packet[2] = (uint8_t)(~held >> 8);
    packet[3] = (uint8_t)~held;
    UpdatePadState();
}

// One race frame queued into the context of this parity; its time in
// microseconds.
double RunRaceFrame(int32_t frame)
{
    FrameContextBegin(frame & 1);
    HoldThrottle();
    const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
    UpdateRaceScene();
    return zvbench::ClockUs(CLOCK_MONOTONIC) - start;
}

void EnterTimeAttackRace(void)
{
    static const std::vector<uint8_t> s_spec = BuildCarSpec(CarSpecBuilderSpec{});
    memcpy(g_CarSpecRuntime, s_spec.data(), kCarSpecBytes);
    g_CarSpec = g_CarSpecRuntime;
    g_GrandPrixMode = 0;
    g_RaceSession.kind = kRaceKindProgress;
    g_CourseIndex = kTimeAttackCourse;
    g_RaceSeries = 0;
    g_CourseProgress = nullptr;
    ResetPadState();
    LoadPadButtonMapping(0, 0);
    g_SceneId = kRaceEntryScene;
    SceneRuntimeReset();
    FrameContextBegin(0);
    EnterRaceScene();
    SetDispMask(1);
}

void BM_RaceFrameGpuUnpaced(benchmark::State &state)
{
    if (!zvbench::SceneFrameStart(state)) {
        return;
    }
    GPU_printf = QuietPrintf;
    ResetGraph(0);
    if (!BenchInstallRivalOval()) {
        state.SkipWithError("the oval was not installed");
        return;
    }
    static const AssetBytes s_bank = TrackBuildCarBank(TrackCarBankDefault(true));
    RegisterModelBank(s_bank.data(), s_bank.size(), kModelBankSlotTrackPrimary, kModelOwnerUnknown);
    EnterTimeAttackRace();
    if (g_SceneId != kSceneRace) {
        state.SkipWithError("the race was not entered");
        return;
    }
    // Through the intro and the countdown undrawn, the last frames before
    // the timing drawn.
    int32_t frame = 1;
    zvbench::SceneFramePhases warm;
    while (g_RacePhase < kRacePhaseRacing && frame < 1000) {
        RunRaceFrame(frame++);
    }
    for (int32_t i = 0; i < kWarmDrawnFrames; i++, frame++) {
        zvbench::SceneFrameEnd(g_FrameContexts[frame & 1], RunRaceFrame(frame), &warm);
    }
    zvbench::SceneFramePhases phases;
    VideoGpuCounters before = {};
    int32_t racing = 0;
    for (auto _ : state) {
        Tesk_VideoGpuCounters(&before);
        for (; zvbench::SceneFramesWanted(phases, kTimedFrames); frame++) {
            const double sceneUs = RunRaceFrame(frame);
            racing += g_RacePhase == kRacePhaseRacing;
            zvbench::SceneFrameEnd(g_FrameContexts[frame & 1], sceneUs, &phases);
        }
    }
    if (racing != (int32_t)phases.frame.size()) {
        state.SkipWithError("the race was not racing through the timed frames");
    } else {
        state.counters["player_speed"] = (double)g_PlayerCar.speed;
        zvbench::SceneFrameReport(state, "race frame (GPU, unpaced)", phases, before);
    }
    ClearModelBank(kModelBankSlotTrackPrimary);
    UninstallTrackData();
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
}
BENCHMARK(BM_RaceFrameGpuUnpaced)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
