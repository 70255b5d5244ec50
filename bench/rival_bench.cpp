// One race frame of the eleven rivals, bunched behind the line a few frames
// after the start: every rival is within range of the others, so every
// avoidance and contact test runs. Each iteration restores the same field
// (a copy of eleven records) and runs UpdateRaceCars once.
#include "data/track_pack.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <benchmark/benchmark.h>

#include <string.h>

namespace {

void BM_UpdateRaceCarsBunched(benchmark::State &state)
{
    const TrackOvalBuilt built = TrackOvalBuild(TrackOvalRivalRaceSpec());
    if (InstallTrackRuntimeAssetPack(built.pack.bytes.data(), built.pack.bytes.size(), 88, 1) != 1) {
        state.SkipWithError("the oval was not installed");
        return;
    }
    g_SceneId = kRivalRaceEntryScene;
    g_GrandPrixSeries = 0;
    g_DuelEnabled = 0;
    g_RacePhase = 2;
    g_RivalCueFlags = 510;
    memset(&g_PlayerCar, 0, sizeof g_PlayerCar);
    g_PlayerCar.speed = 6000; // out of everyone's range
    BuildStartingGrid();
    for (int32_t frame = 0; frame < 12; frame++) {
        g_AnimTimer = frame;
        UpdateRaceCars();
    }
    CarState field[kRivalCarCount];
    memcpy(field, g_Cars, sizeof field);
    int64_t looked = 0;
    for (auto _ : state) {
        memcpy(g_Cars, field, sizeof field);
        UpdateRaceCars();
        looked += g_Cars[0].rival.carsAhead;
        benchmark::DoNotOptimize(g_Cars);
    }
    state.counters["cars_ahead_of_rival_0"] = (double)looked / (double)(state.iterations() ? state.iterations() : 1);
    UninstallTrackData();
}
BENCHMARK(BM_UpdateRaceCarsBunched);

} // namespace
