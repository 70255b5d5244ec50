// The installed track's road: its points, arc centres and lap length.
#pragma once

#include <stdint.h>

// One centre-line point, decoded from its 24 bytes in the road block.
struct TrackPoint {
    int32_t x;
    int32_t z;
    int16_t y; // road height at the point
    int16_t heading; // 12-bit direction toward the next point
    int16_t grade; // 64 taken as full
    int16_t bank;
    int16_t negativeWidth;
    int16_t positiveWidth;
    uint16_t flags; // low two bits: 0 straight, 1 or 2 arc; bits 4-15 arc centre
    int16_t segmentLength;
};

enum {
    kTrackPointSize = 24,
    kTrackArcCenterSize = 12,
};

// All zero or null while no valid road is installed. The points and arc
// centres stay where the loader put them and may sit at any byte offset, so
// they are kept as bytes and read through TrackPointGet.
extern const uint8_t *g_TrackPoints;
extern int32_t g_TrackPointCount;
extern const uint8_t *g_TrackArcCenters;
extern int32_t g_TrackLength;
extern int16_t g_TrackSectionCount;

// Decodes point index (0..count-1) of the installed road; 0 when out of range.
int TrackPointGet(int32_t index, TrackPoint *out);
// The same point as a value: all zero without a track or for an index
// outside it.
TrackPoint TrackPointAt(int32_t index);
void TrackPointDecode(const uint8_t *bytes, TrackPoint *out);
void TrackPointEncode(const TrackPoint *point, uint8_t *bytes);

// The road block: u32 point count, the points, then the arc centres.
int IsValidTrackPointAsset(const uint8_t *image, uint64_t size);
int InstallTrackPoints(const uint8_t *image, uint64_t size);
