// The track model per race frame: twelve cars on a 4,000-point oval, each
// carried to its segment and projected; and the worst case, twelve cars off
// every segment, each searching all 4,000 quads.
#include "game/car/car_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <benchmark/benchmark.h>

namespace {

enum { kBenchCars = 12 };

// 976 straight and 1024 arc segments per side: 4,000 points.
const TrackOvalBuilt &LargeOval(TrackOvalSpec *specOut)
{
    static TrackOvalSpec s_spec;
    static TrackOvalBuilt s_built;
    if (s_built.pointCount == 0) {
        s_spec.straightPoints = 976;
        s_spec.straightLength = 976 * 100;
        s_spec.arcPoints = 1024;
        s_spec.radius = 32000;
        s_built = TrackOvalBuild(s_spec);
    }
    *specOut = s_spec;
    return s_built;
}

int InstallLargeOval(benchmark::State &state, TrackOvalSpec *spec, const TrackOvalBuilt **built)
{
    *built = &LargeOval(spec);
    if (!InstallTrackPoints((*built)->road.data(), (*built)->road.size()) || g_TrackPointCount != 4000) {
        state.SkipWithError("the oval was not installed");
        return 0;
    }
    return 1;
}

void BM_TrackModelCarsOnTheRoad(benchmark::State &state)
{
    TrackOvalSpec spec;
    const TrackOvalBuilt *built;
    if (!InstallLargeOval(state, &spec, &built)) {
        return;
    }
    CarState cars[kBenchCars];
    for (int i = 0; i < kBenchCars; i++) {
        // Positions wrap at 16 bits in the search, so it starts from the
        // point the distance falls on, as the race does from the car's own.
        const int32_t distance = (int32_t)((int64_t)built->lapLength * i / kBenchCars + 31);
        int32_t point = 0;
        for (int32_t at = 0; at + TrackPointAt(point).segmentLength <= distance; point++) {
            at += TrackPointAt(point).segmentLength;
        }
        TrackOvalPlace place = TrackOvalCentreLine(spec, *built, distance);
        cars[i] = CarState{};
        cars[i].x = (int32_t)place.x;
        cars[i].z = (int32_t)place.z + 20;
        cars[i].trackPoint = FindTrackSegment(&cars[i], point);
        if (cars[i].trackPoint < 0 || cars[i].trackPoint > point + 1 || cars[i].trackPoint < point - 1) {
            state.SkipWithError("a car is off the road");
            return;
        }
    }
    for (auto _ : state) {
        for (CarState &car : cars) {
            AccumulateLapProgress(&car);
            benchmark::DoNotOptimize(UpdateCarTrackState(&car, car.trackPoint, &kRivalFrameMargins));
        }
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kBenchCars);
}
BENCHMARK(BM_TrackModelCarsOnTheRoad);

void BM_TrackModelCarsOffEverySegment(benchmark::State &state)
{
    TrackOvalSpec spec;
    const TrackOvalBuilt *built;
    if (!InstallLargeOval(state, &spec, &built)) {
        return;
    }
    CarState cars[kBenchCars];
    for (int i = 0; i < kBenchCars; i++) {
        cars[i] = CarState{};
        cars[i].x = 40000 + 100 * i; // inside the oval, far from every road
        cars[i].z = 0;
        cars[i].trackPoint = 333 * i;
    }
    for (auto _ : state) {
        for (CarState &car : cars) {
            benchmark::DoNotOptimize(FindTrackSegment(&car, car.trackPoint));
        }
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kBenchCars);
}
BENCHMARK(BM_TrackModelCarsOffEverySegment)->Unit(benchmark::kMicrosecond);

} // namespace
