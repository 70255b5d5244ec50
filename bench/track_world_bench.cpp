// One frame of the track world behind the attract demo, the music select
// and the prologue (UpdateAndDrawAttractWorld) on the builder's rival oval
// with its eleven computer cars, everything queued into the frame context
// and nothing drawn. Each iteration restores the same moment. Reports the
// frame's p50 and p99, its share of the 33.3 ms a frame has at the 384
// threshold (target: under 10%), and the share spent outside the drawers
// (the cars, the camera and the environment).
#include "bench/bench_stats.h"
#include "bench/oval_bench_kit.h"
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/scene/track_world_scenes.h"
#include "game/scenery/scenery.h"
#include "game/track/environment.h"
#include "game/track/track_model.h"
#include "tesk/src/tesk/libgte.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdint.h>
#include <vector>

namespace {

enum {
    kWarmFrames = 300, // the cars spread out along the lap
};
constexpr double kFrameBudgetUs = 1e6 / 30.0; // 384: one logic frame per two display frames

struct WorldMoment {
    CarState cars[kRivalCarCount];
    GameCamera camera;
    int32_t sceneTimer, animTimer;
};

WorldMoment TakeMoment(void)
{
    WorldMoment m;
    std::copy(g_Cars, g_Cars + kRivalCarCount, m.cars);
    m.camera = g_Camera;
    m.sceneTimer = g_SceneTimer;
    m.animTimer = g_AnimTimer;
    return m;
}

void RestoreMoment(const WorldMoment &m)
{
    std::copy(m.cars, m.cars + kRivalCarCount, g_Cars);
    g_Camera = m.camera;
    g_SceneTimer = m.sceneTimer;
    g_AnimTimer = m.animTimer;
}

double Microseconds(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count() * 1e6;
}

void BM_AttractWorldFrame(benchmark::State &state)
{
    if (!BenchInstallRivalOval()) {
        state.SkipWithError("the oval was not installed");
        return;
    }
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = 1;
    g_SceneId = kSceneAttractDemoFrame;
    SceneRuntimeReset();
    g_CameraCarIndex = 0;
    InitTrackScene();
    for (int32_t frame = 1; frame < kWarmFrames; frame++) {
        FrameContextBegin(frame & 1);
        g_AnimTimer++;
        UpdateAndDrawAttractWorld();
    }
    const WorldMoment moment = TakeMoment();
    std::vector<double> frames, updates;
    int32_t parity = 0;
    for (auto _ : state) {
        RestoreMoment(moment);
        parity ^= 1;
        FrameContextBegin(parity);
        auto start = std::chrono::steady_clock::now();
        StepTrackWorldCamera();
        UpdateEnvironment();
        updates.push_back(Microseconds(start, std::chrono::steady_clock::now()));
        RestoreMoment(moment);
        FrameContextBegin(parity);
        start = std::chrono::steady_clock::now();
        UpdateAndDrawAttractWorld();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        frames.push_back(Microseconds(start, end));
    }
    const double p50 = zvbench::Percentile(frames, 0.50);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = zvbench::Percentile(frames, 0.99);
    state.counters["frame_budget_pct"] = 100.0 * p50 / kFrameBudgetUs;
    state.counters["outside_drawers_pct"] = p50 > 0 ? 100.0 * zvbench::Percentile(updates, 0.50) / p50 : 0.0;
    UninstallTrackData();
}
BENCHMARK(BM_AttractWorldFrame)->UseManualTime();

} // namespace
