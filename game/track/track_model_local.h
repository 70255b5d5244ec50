// Shared by the track model's files only.
#pragma once

#include "game/track/track_points.h"

#include <stdint.h>

struct CarState;

// One segment as the projection sees a car on it: the two points, the
// length n (1 when not positive), the heading h (interpolated on arcs), the
// car's distance t along h from the point and its lateral offset v.
struct TrackSegmentFrame {
    TrackPoint p, q;
    int32_t n;
    int32_t h;
    int arc;
    int32_t arcLateral;
    int32_t t, v;
};

int TrackModelHasTrack(void);
// Point index taken modulo the count, made non-negative; needs a track.
TrackPoint TrackModelPoint(int64_t index);
int TrackModelSegmentFrame(const CarState *car, int32_t index, TrackSegmentFrame *out);
// The bank angle across a road of the given width, at g of the segment.
int32_t TrackModelBankAngle(const TrackSegmentFrame *f, int32_t width, int32_t g);
void TrackModelPitchRoll(int32_t heading, int32_t h, int32_t grade, int32_t bankAngle, int32_t *pitch, int32_t *roll);
// Segment travel, lap position (previous first) and section at g of n.
void TrackModelLapFields(CarState *car, int32_t g, int32_t n);
