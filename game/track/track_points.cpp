/*
 * Decodes and encodes 24-byte little-endian track points and installs the road that RoadOpen finds
 * in a loaded image. InstallTrackPoints stores pointers into the image itself, so TrackPointGet
 * decodes each point from those bytes. On a rejected image it clears all five globals together.
 * TrackPointAt wraps TrackPointGet and gives an all-zero point for a missing one.
 */
#include "game/track/track_points.h"

#include "data/le_read.h"
#include "data/track_pack.h"

const uint8_t *g_TrackPoints;
int32_t g_TrackPointCount;
const uint8_t *g_TrackArcCenters;
int32_t g_TrackLength;
int16_t g_TrackSectionCount;

// Fields sit at fixed offsets in this order and only flags is unsigned; TrackPointEncode writes
// the same layout back.
void TrackPointDecode(const uint8_t *bytes, TrackPoint *out)
{
    out->x = LeReadS32(bytes);
    out->z = LeReadS32(bytes + 4);
    out->y = LeReadS16(bytes + 8);
    out->heading = LeReadS16(bytes + 10);
    out->grade = LeReadS16(bytes + 12);
    out->bank = LeReadS16(bytes + 14);
    out->negativeWidth = LeReadS16(bytes + 16);
    out->positiveWidth = LeReadS16(bytes + 18);
    out->flags = LeRead16(bytes + 20);
    out->segmentLength = LeReadS16(bytes + 22);
}

void TrackPointEncode(const TrackPoint *point, uint8_t *bytes)
{
    LeWrite32(bytes, (uint32_t)point->x);
    LeWrite32(bytes + 4, (uint32_t)point->z);
    LeWrite16(bytes + 8, (uint16_t)point->y);
    LeWrite16(bytes + 10, (uint16_t)point->heading);
    LeWrite16(bytes + 12, (uint16_t)point->grade);
    LeWrite16(bytes + 14, (uint16_t)point->bank);
    LeWrite16(bytes + 16, (uint16_t)point->negativeWidth);
    LeWrite16(bytes + 18, (uint16_t)point->positiveWidth);
    LeWrite16(bytes + 20, point->flags);
    LeWrite16(bytes + 22, (uint16_t)point->segmentLength);
}

int TrackPointGet(int32_t index, TrackPoint *out)
{
    if (g_TrackPoints == nullptr || index < 0 || index >= g_TrackPointCount) {
        return 0;
    }
    TrackPointDecode(g_TrackPoints + (uint64_t)index * kTrackPointSize, out);
    return 1;
}

TrackPoint TrackPointAt(int32_t index)
{
    TrackPoint point = {};
    TrackPointGet(index, &point);
    return point;
}

int IsValidTrackPointAsset(const uint8_t *image, uint64_t size)
{
    RoadView view;
    return RoadOpen(image, size, &view);
}

int InstallTrackPoints(const uint8_t *image, uint64_t size)
{
    RoadView view;
    if (!RoadOpen(image, size, &view)) {
        g_TrackPoints = nullptr;
        g_TrackPointCount = 0;
        g_TrackArcCenters = nullptr;
        g_TrackLength = 0;
        g_TrackSectionCount = 0;
        return 0;
    }
    g_TrackPoints = view.points;
    g_TrackPointCount = (int32_t)view.pointCount;
    g_TrackArcCenters = view.arcs;
    g_TrackLength = view.length;
    // One section per 256 units of length, plus one: length 1000 gives 3 + 1 = 4, matching lap
    // positions 0..999 shifted right by 8.
    g_TrackSectionCount = (int16_t)((view.length >> 8) + 1);
    return 1;
}
