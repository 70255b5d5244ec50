// A cursor on the track's closed centre line, moved at a fixed speed: the
// route the debug autopilot drives. Pure: the points come through a reader.
#pragma once

#include <stdint.h>

struct DebugRoute {
    int32_t pointIndex;   // the point the cursor last passed
    int32_t offset;       // distance from that point toward the next, 0..65535
    int32_t remainder;    // carry of the speed division, below the divisor
    int32_t pointsPassed; // in this lap, below the point count
    int32_t laps;         // completed laps
    uint64_t distance;    // distance travelled
};

struct DebugRoutePoint {
    int32_t x;
    int32_t z;
    int32_t heading;       // 12-bit
    int32_t segmentLength; // to the next point in index order, as unsigned 16 bits
};

struct DebugRoutePose {
    int32_t x;
    int32_t z;
    int32_t heading; // 12-bit, for the car's heading fields
};

typedef void (*DebugRoutePointReader)(const void *data, int32_t index, DebugRoutePoint *out);

// Advances the cursor by speed / divisor (the remainder carried) along
// direction +1 or -1 over pointCount points; 1 with the new pose, 0 for
// invalid input.
int DebugRouteAdvance(DebugRoute *route, int32_t pointCount, int32_t direction, int32_t speed, int32_t divisor,
                      DebugRoutePointReader reader, const void *data, DebugRoutePose *pose);
