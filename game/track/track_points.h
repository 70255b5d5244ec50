// The installed track's centre line. The points stay in the track image
// where the asset loader put them (at any byte offset) and are read one at
// a time through TrackPointAt.
#pragma once

#include <stdint.h>

enum { kTrackPointBytes = 24 };

// One centre-line point, decoded; the segment of point i runs to point i + 1
// (the last closes the loop to point 0).
struct TrackPoint {
    int32_t x;
    int32_t z;
    int16_t y;             // road height
    int16_t heading;       // 12-bit direction toward the next point, (rcos, rsin) in (x, z)
    int16_t grade;         // road pitch
    int16_t bank;          // cross slope, height per unit of lateral offset in 1/128
    int16_t negativeWidth; // centre line to the edge on the negative lateral side
    int16_t positiveWidth;
    uint16_t flags;        // bits 0-1 kind (0 straight, 1 or 2 arc), bits 4-15 signed arc index
    int16_t length;        // segment length
};

// The first point's bytes (24 each, little-endian) and the point count; null
// and 0 without a track.
extern const uint8_t *g_TrackPoints;
extern int32_t g_TrackPointCount;

// Point index 0..count-1 decoded; a zero point without a track or for an
// index outside it.
TrackPoint TrackPointAt(int32_t index);
