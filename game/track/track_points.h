// The installed track's road points.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct TrackPoint {
    int32_t x;
    int32_t z;
    int16_t heading;
    int16_t grade; // 64 taken as full
    int32_t leftExtent;
    int32_t rightExtent;
    uint16_t flags; // low two bits: 0 straight, 1 or 2 arc; bits 4-15 arc centre
    int16_t segmentLength;
};
static_assert(sizeof(TrackPoint) == 24, "a road point is 24 bytes");
static_assert(offsetof(TrackPoint, flags) == 20, "flags at byte 20");

extern const TrackPoint *g_TrackPoints;
extern int32_t g_TrackPointCount;
