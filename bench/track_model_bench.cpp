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

// Installs the oval and puts the cars on the road (spread over the lap, 20
// units off the centre line) or inside the oval, far from every road.
int PlaceCars(benchmark::State &state, CarState cars[kBenchCars], int onRoad)
{
    TrackOvalSpec spec;
    const TrackOvalBuilt &built = LargeOval(&spec);
    if (!InstallTrackPoints(built.road.data(), built.road.size()) || g_TrackPointCount != 4000) {
        state.SkipWithError("the oval was not installed");
        return 0;
    }
    for (int i = 0; i < kBenchCars; i++) {
        cars[i] = CarState{};
        if (!onRoad) {
            cars[i].x = 40000 + 100 * i;
            cars[i].trackPoint = 333 * i;
            continue;
        }
        // Positions wrap at 16 bits in the search, so it starts from the
        // point the distance falls on, as the race does from the car's own.
        const int32_t distance = (int32_t)((int64_t)built.lapLength * i / kBenchCars + 31);
        int32_t point = 0;
        for (int32_t at = 0; at + TrackPointAt(point).segmentLength <= distance; point++) {
            at += TrackPointAt(point).segmentLength;
        }
        TrackOvalPlace place = TrackOvalCentreLine(spec, built, distance);
        cars[i].x = (int32_t)place.x;
        cars[i].z = (int32_t)place.z + 20;
        cars[i].trackPoint = FindTrackSegment(&cars[i], point);
        if (cars[i].trackPoint < point - 1 || cars[i].trackPoint > point + 1) {
            state.SkipWithError("a car is off the road");
            return 0;
        }
    }
    return 1;
}

void BM_TrackModelCarsOnTheRoad(benchmark::State &state)
{
    CarState cars[kBenchCars];
    if (!PlaceCars(state, cars, 1)) {
        return;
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
    CarState cars[kBenchCars];
    if (!PlaceCars(state, cars, 0)) {
        return;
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
