// The oval's race data for the rivals: start records, AI rows, speed keys
// and racing-line hints of both directions.
#include "data/le_read.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <math.h>
#include <stddef.h>

namespace {

// The segment holding distance d (0 .. lap) from point 0 toward increasing
// indices.
int32_t SegmentAt(const TrackOvalBuilt &built, double d)
{
    // Walks the segment lengths, each a signed 16-bit value at byte 22 of a point's 24-byte record
    // behind the 4-byte count, and returns the first segment whose end lies past d. With lengths
    // of 100, d = 250 gives segment 2; a d at or past the summed lengths falls to the last
    // segment.
    double start = 0;
    for (int32_t j = 0; j < built.pointCount; j++) {
        const double length = LeReadS16(built.road.data() + 4 + 24 * (size_t)j + 22);
        if (d < start + length) {
            return j;
        }
        start += length;
    }
    return built.pointCount - 1;
}

// Sums the lengths of the segments before index, so point 0 is at 0; it costs one pass over those
// records per call.
double DistanceOfPoint(const TrackOvalBuilt &built, int32_t index)
{
    double d = 0;
    for (int32_t j = 0; j < index; j++) {
        d += LeReadS16(built.road.data() + 4 + 24 * (size_t)j + 22);
    }
    return d;
}

void PutStart(const TrackOvalSpec &spec, TrackOvalBuilt &built, size_t at, int reverse, int32_t back, int32_t lateral)
{
    const double lap = built.lapLength;
    const double line = DistanceOfPoint(built, (spec.startIndex + 1) % built.pointCount);
    double d = fmod(reverse ? line - back : line + back, lap);
    if (d < 0) {
        d += lap;
    }
    const TrackOvalPlace place = TrackOvalCentreLine(spec, built, d);
    // Headings run 4096 to a full turn.
    const double h = place.heading * 2.0 * 3.14159265358979323846 / 4096.0;
    AssetPut32(built.events, at, (int32_t)lround(place.x - sin(h) * lateral));
    AssetPut32(built.events, at + 4, (int32_t)lround(place.z + cos(h) * lateral));
    AssetPut16(built.events, at + 8, SegmentAt(built, d));
    AssetPut16(built.events, at + 10, 0); // behind the line
}

} // namespace

// Writes 12 start records per direction. With playerAtBack, record 0 is the far back slot and
// record 11 the front slot; otherwise both records 0 and 11 take the front distance on opposite
// sides. Records 1 to 10 step back by kOvalRivalGridStep, odd ones on the +lane side.
void TrackOvalPutRivalEvents(const TrackOvalSpec &spec, TrackOvalBuilt &built)
{
    // A negativeWidth of 600 gives lanes 200 either side of the centre line.
    const int32_t lane = spec.negativeWidth / 3;
    built.startRecordCount = 12;
    for (int reverse = 0; reverse < 2; reverse++) {
        const size_t table = reverse ? kOvalEventStartReverse : kOvalEventStartForward;
        const int32_t back = kOvalRivalGridFront + kOvalRivalGridStep * 11;
        if (spec.playerAtBack != 0) {
            PutStart(spec, built, table, reverse, back, lane);
            PutStart(spec, built, table + 12 * 11, reverse, kOvalRivalGridFront, -lane);
        } else {
            PutStart(spec, built, table, reverse, kOvalRivalGridFront, -lane);
            PutStart(spec, built, table + 12 * 11, reverse, kOvalRivalGridFront, lane);
        }
        for (int32_t r = 1; r <= 10; r++) {
            PutStart(spec, built, table + 12 * (size_t)r, reverse, kOvalRivalGridFront + kOvalRivalGridStep * r,
                     r % 2 == 1 ? lane : -lane);
        }
    }
    // 24 AI rows of 16 bytes, five 16-bit fields each; the first field runs 150 to 205 in steps of
    // 5 and repeats every 12 rows.
    for (int32_t row = 0; row < 24; row++) {
        const size_t at = kOvalEventAiRows + 16 * (size_t)row;
        const int32_t values[5] = {150 + 5 * (row % 12), 12, 5, 30, 4};
        for (size_t f = 0; f < 5; f++) {
            AssetPut16(built.events, at + 2 * f, values[f]);
        }
    }
    // Key k sits at k twelfths of the lap and the last at lap - 1, stored in units of 16: lap
    // 9600, k = 3 gives 2400, stored as 150. A -1 ends each table.
    for (size_t table : {(size_t)kOvalEventKeysForward, (size_t)kOvalEventKeysReverse}) {
        for (int32_t k = 0; k < kOvalRivalKeyCount; k++) {
            const size_t at = table + 12 * (size_t)k;
            const int32_t position = k == kOvalRivalKeyCount - 1 ? built.lapLength - 1 : k * built.lapLength / 12;
            AssetPut16(built.events, at, position / 16);
            AssetPut16(built.events, at + 2, k % 4 == 1 ? 40 : 0);
            for (int32_t column = 0; column < 4; column++) {
                AssetPut16(built.events, at + 4 + 2 * (size_t)column, 180 + 4 * column + 8 * (k % 3));
            }
        }
        AssetPut16(built.events, table + 12 * kOvalRivalKeyCount, -1);
    }
    // Both directions get the same three hints, their distances in the same units of 16 (p = lap /
    // 16), each with a zero sixth field and a -1 after them.
    for (size_t table : {(size_t)kOvalEventHintsForward, (size_t)kOvalEventHintsReverse}) {
        const int32_t p = built.lapLength / 16;
        const int32_t hints[kOvalRivalHintCount][5] = {
            {p / 10, p / 5, -150, 150, 4},
            {p * 2 / 5, p / 2, -120, 120, -4},
            {p * 7 / 10, p * 4 / 5, -100, 100, 6},
        };
        for (size_t r = 0; r < kOvalRivalHintCount; r++) {
            for (size_t f = 0; f < 5; f++) {
                AssetPut16(built.events, table + 12 * r + 2 * f, hints[r][f]);
            }
            AssetPut16(built.events, table + 12 * r + 10, 0);
        }
        AssetPut16(built.events, table + 12 * kOvalRivalHintCount, -1);
    }
}

TrackOvalSpec TrackOvalRivalRaceSpec(void)
{
    TrackOvalSpec spec;
    spec.straightLength = 4000;
    spec.straightPoints = 8;
    spec.radius = 2048;
    spec.arcPoints = 64;
    spec.rivalGrid = 1;
    return spec;
}
