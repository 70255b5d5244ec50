// One replay frame's car work on a 2,000-point oval: the ring's frame
// applied to the player and the eleven rivals, then each car's lap
// progress and track fields rebuilt. Every car lies off the road (inside
// the oval), so each segment search walks all 2,000 quads: the worst case.
// Target: under 1 ms, 3% of the 33.3 ms frame.
#include "bench/bench_stats.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/replay/replay.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

enum { kBenchCars = 12, kRecordedFrames = 64 };

void BM_ReplayFrameCarsOffTheRoad(benchmark::State &state)
{
    TrackOvalSpec spec;
    spec.straightPoints = 488;
    spec.straightLength = 488 * 100;
    spec.arcPoints = 512;
    spec.radius = 16000;
    const TrackOvalBuilt built = TrackOvalBuild(spec);
    if (!InstallTrackPoints(built.road.data(), built.road.size()) || g_TrackPointCount != 2000) {
        state.SkipWithError("the oval was not installed");
        return;
    }
    g_GrandPrixMode = 1;
    ResetReplayWriteCursor();
    for (int32_t n = 0; n < kRecordedFrames; n++) {
        CarState *cars[kBenchCars] = {&g_PlayerCar};
        for (int32_t i = 1; i < kBenchCars; i++) {
            cars[i] = &g_Cars[i - 1];
        }
        for (int32_t i = 0; i < kBenchCars; i++) {
            *cars[i] = CarState{};
            cars[i]->x = 24400 + 100 * i + n;
            cars[i]->z = 10 * i;
            cars[i]->trackPoint = 166 * i;
            cars[i]->route = 0;
            cars[i]->active = 1;
            if (FindTrackSegment(cars[i], 0) >= 0) {
                state.SkipWithError("a car is on the road");
                return;
            }
        }
        RecordReplayFrame();
    }
    BeginReplay();
    std::vector<double> times;
    int32_t cursor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ApplyReplayFrame(cursor, &g_PlayerCar, g_Cars);
        UpdateReplayCars();
        const auto end = std::chrono::steady_clock::now();
        cursor = NextReplayReadCursor(cursor, kRecordedFrames - 2);
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e6);
    }
    state.counters["p50_us"] = zvbench::Percentile(times, 0.50);
    state.counters["p99_us"] = zvbench::Percentile(times, 0.99);
    UninstallTrackData();
    g_GrandPrixMode = 0;
}
BENCHMARK(BM_ReplayFrameCarsOffTheRoad)->UseManualTime();

} // namespace
