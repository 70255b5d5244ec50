// One race frame of the player's car on the oval builder's course with the
// eleven rivals close behind the player in lap distance and lane, so every
// rival reaches the footprint test (placed beside the road, none hits); and
// the same frame with no rival in the race, for comparison.
#include "data/track_pack.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/track/track_model.h"
#include "tools/asset_builder/car_spec_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <benchmark/benchmark.h>

#include <string.h>
#include <vector>

namespace {

void BM_UpdatePlayerCar(benchmark::State &state)
{
    static TrackOvalBuilt s_built = TrackOvalBuild(TrackOvalSpec{});
    static std::vector<uint8_t> s_spec = BuildCarSpec(CarSpecBuilderSpec{});
    UninstallTrackData();
    if (!InstallTrackRuntimeAssetPack(s_built.pack.bytes.data(), s_built.pack.bytes.size(), 88, 1)) {
        state.SkipWithError("the oval was not installed");
        return;
    }
    memcpy(g_CarSpecRuntime, s_spec.data(), kCarSpecBytes);
    g_CarSpec = g_CarSpecRuntime;
    ResetPadState();
    LoadPadButtonMapping(0, 0);
    g_GrandPrixSeries = 0;
    g_GrandPrixMode = 1;
    InitPlayerCar(&g_PlayerCar);
    g_PadType = kPadTypeDigital;
    g_PadHeld = kPadCross;
    g_PlayerAutoSteer = 1;
    for (int i = 0; i < 60; i++) {
        UpdatePlayerCar(&g_PlayerCar);
    }
    const CarState start = g_PlayerCar;
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState &r = g_Cars[i];
        r = CarState{};
        r.route = state.range(0) != 0 ? 0 : -1;
        r.x = start.x + 1000 + 10 * i;
        r.z = start.z;
        r.y = start.y;
        r.heading = start.heading;
        r.lateralOffset = start.lateralOffset + 5 * i;
        r.lapPosition = (start.lapPosition + s_built.lapLength - 20 - 10 * i) % s_built.lapLength;
    }
    for (auto _ : state) {
        g_PlayerCar = start;
        UpdatePlayerCar(&g_PlayerCar);
        benchmark::DoNotOptimize(g_PlayerCar);
    }
    for (CarState &r : g_Cars) {
        r = CarState{};
    }
    g_PlayerCar = CarState{};
    g_CarSpec = nullptr;
    g_GrandPrixMode = 0;
    g_RacePhase = 0;
    g_PlayerAutoSteer = 0;
    ResetPadState();
    UninstallTrackData();
}
BENCHMARK(BM_UpdatePlayerCar)->ArgName("close_rivals")->Arg(11)->Arg(0);

} // namespace
