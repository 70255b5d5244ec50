// One grand-prix race frame on the builder's rival oval: UpdateRaceScene
// with the eleven rivals bunched round the player a few seconds after the
// start, the HUD, the scenery and the rear-view mirror pass, everything
// queued into the frame context and nothing drawn (no DrawOTag, no GPU).
// Each iteration restores the same moment of the race. Reports the frame's
// p50 and p99 and the primitive buffer's high-water mark; the target is
// under 2 ms, 12% of a 60 Hz frame.
#include "bench/bench_stats.h"
#include "bench/oval_bench_kit.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdint.h>
#include <vector>

namespace {

enum {
    kBunchedFrame = 260, // racing, the field still round the player
    kMirrorShownY = 18,
};

// The moment each iteration starts from.
struct RaceMoment {
    CarState player;
    CarState rivals[kRivalCarCount];
    RaceSceneState state;
    GameCamera camera;
    int32_t sceneTimer;
    int16_t phase;
};

RaceMoment TakeMoment(void)
{
    RaceMoment m;
    m.player = g_PlayerCar;
    std::copy(g_Cars, g_Cars + kRivalCarCount, m.rivals);
    m.state = *SceneRuntimeRace();
    m.camera = g_Camera;
    m.sceneTimer = g_SceneTimer;
    m.phase = g_RacePhase;
    return m;
}

void RestoreMoment(const RaceMoment &m)
{
    g_PlayerCar = m.player;
    std::copy(m.rivals, m.rivals + kRivalCarCount, g_Cars);
    *SceneRuntimeRace() = m.state;
    g_Camera = m.camera;
    g_SceneTimer = m.sceneTimer;
    g_RacePhase = m.phase;
    g_MirrorUnlocked = 1;
    g_MirrorPanelY = kMirrorShownY;
    g_RenderState.mirrorVisible = 1;
}

void BM_UpdateRaceSceneGrandPrix(benchmark::State &state)
{
    if (!BenchStartOvalRace(kBunchedFrame - 1)) {
        state.SkipWithError("the oval was not installed");
        return;
    }
    const RaceMoment moment = TakeMoment();
    std::vector<double> times;
    int64_t highWater = 0;
    int32_t parity = 0;
    for (auto _ : state) {
        RestoreMoment(moment);
        parity ^= 1;
        FrameContextBegin(parity);
        const auto start = std::chrono::steady_clock::now();
        UpdateRaceScene();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
        highWater = std::max<int64_t>(highWater, g_RenderState.primWrite - g_DrawBuffer->primitives);
    }
    state.counters["p50_us"] = zvbench::Percentile(times, 0.50);
    state.counters["p99_us"] = zvbench::Percentile(times, 0.99);
    state.counters["prim_high_water_bytes"] = (double)highWater;
    BenchEndOvalRace();
}
BENCHMARK(BM_UpdateRaceSceneGrandPrix)->UseManualTime();

} // namespace
