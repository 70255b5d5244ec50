// The track model on the installed track points: which segment holds a
// position, the projection of a car onto its segment (height, pitch, roll,
// lateral offset, push back inside the road edges) and each car's distance
// along the lap. Main thread only; all integer.
#pragma once

#include "game/race/race_state.h" // g_RaceSeries: 0 forward (toward decreasing point indices), 1 reverse

#include <stdint.h>

struct CarState;
struct TrackPoint;

// The road allows lateral offsets from -(negative width + negativeValue) to
// positive width - positiveInset; a push beyond returns the side's code.
struct TrackEdgeMargins {
    int16_t positiveInset;
    int16_t negativeValue;
    int16_t positiveCode;
    int16_t negativeCode;
};

// Rivals on the grid and every frame; scenarios and the autopilot pass the
// per-frame margins.
constexpr TrackEdgeMargins kRivalStartMargins = {20, -20, 0, 0};
constexpr TrackEdgeMargins kRivalFrameMargins = {60, -60, 0, 0};

// One projection's intermediate values; kept module-level for inspection.
struct CarTrackScratch {
    int32_t centerX, centerZ;
    int32_t carAngle, pointAngle, nextAngle; // around the arc centre, 0..4095
    int32_t carRadius, pointRadius, nextRadius;
    int32_t negativeWidth, positiveWidth;
    int32_t pushX, pushZ;
};

// The segment (point index) whose quadrilateral holds the car's x, z,
// searched outward from start: start, +1, -1, +2, -2 ...; -1 when none.
int32_t FindTrackSegment(const CarState *car, int32_t start);
// Projects the car onto segment pointIndex; the push code, 0 without push.
int32_t UpdateCarTrackState(CarState *car, int32_t pointIndex, const TrackEdgeMargins *margins);
// Angles and radii of the car, point and next point around arc arcIndex.
void CarTrackMeasureArc(CarTrackScratch *scratch, int32_t arcIndex, int32_t x, int32_t z, const TrackPoint *point,
                        const TrackPoint *next);

// Lap base from the start line to the car's track point; side is the start
// record's value (forward: non-zero ahead of the line; reverse: 1 ahead).
void SeedCarLapProgress(CarState *car, int32_t side);
// Moves the car's track point to the segment it now occupies and carries
// the lap base along; -1 (and route -1) when the car is off every segment.
int32_t AccumulateLapProgress(CarState *car);
// The track-derived fields of a car whose position and track point come
// from a replay frame; neither moves the car nor sets y or the fractions.
void ReconstructReplayCarTrackState(CarState *car);

// a when n <= 0, else (b x d + a x (n - d)) / n.
int32_t InterpolateCarTrackValue(int32_t a, int32_t b, int32_t d, int32_t n);
int32_t CarTrackFixed12ToInteger(int32_t v); // v / 4096
int32_t ProjectCarTrackAxis(int32_t v); // (v / 4096) >> 2, the shift arithmetic
// From a toward b at d of n the shorter way round; not masked.
int32_t InterpolateCarTrackHeading(int32_t a, int32_t b, int32_t d, int32_t n);

// The scratch of the last projection.
const CarTrackScratch *CarTrackLastScratch(void);

// Clears every installed-track global (points, events, cameras, the
// environment script with its cursor and enabled flag). The loader calls it
// before a load writes over the memory of the installed pack.
void UninstallTrackData(void);
