#include "game/track/track_points.h"

#include "data/le_read.h"

const uint8_t *g_TrackPoints;
int32_t g_TrackPointCount;

TrackPoint TrackPointAt(int32_t index)
{
    TrackPoint point = {};
    if (g_TrackPoints == nullptr || index < 0 || index >= g_TrackPointCount) {
        return point;
    }
    const uint8_t *p = g_TrackPoints + (uint64_t)index * kTrackPointBytes;
    point.x = LeReadS32(p + 0);
    point.z = LeReadS32(p + 4);
    point.y = LeReadS16(p + 8);
    point.heading = LeReadS16(p + 10);
    point.grade = LeReadS16(p + 12);
    point.bank = LeReadS16(p + 14);
    point.negativeWidth = LeReadS16(p + 16);
    point.positiveWidth = LeReadS16(p + 18);
    point.flags = LeRead16(p + 20);
    point.length = LeReadS16(p + 22);
    return point;
}
