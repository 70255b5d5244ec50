/*
 * Builds an oval track in code. TrackOvalBuild first derives segment lengths, lap length and
 * section count from the spec, then lists the unmirrored points and writes the road, the event
 * image, the cameras and the environment, and passes the blocks in a fixed order to
 * TrackPackAssemble. Order matters: start records and the intro camera read point positions back
 * from the finished road, and the rivals' data goes in after the plain event image. Mirroring for
 * turn 1 and the origin are applied when the road is written. TrackOvalCentreLine gives the ideal
 * curve for the same spec and built lengths.
 */
#include "tools/asset_builder/track_oval_builder.h"

#include "data/le_read.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/showroom_builder.h"
#include "tools/asset_builder/track_environment_builder.h"
#include "tools/asset_builder/track_oval_cameras.h"
#include "tools/asset_builder/track_oval_road.h"
#include "tools/asset_builder/track_oval_scenery.h"

#include <math.h>
#include <stddef.h>

namespace {

const double kPi = 3.14159265358979323846;
// Offset in the event image where the motion region begins. The intro camera block lies
// kOvalCameraBlock bytes past it.
const size_t kTrackEventMotionRegionAt = 2916;

double Radians(double angle)
{
    // 4096 units make a full turn, so 1024 is a quarter turn, π/2.
    return angle * 2.0 * kPi / 4096.0;
}

// One point of the left-turning oval before mirroring.
struct OvalPoint {
    double x, z;
    int32_t heading;
    // Kind is side + 1 on arcs, so 1 is the arc round (L, 0) and 2 is the arc round (0, 0).
    int32_t kind; // 0 straight, else arc 0 or 1 + 1
    int32_t length;
};

int32_t ArcStep(const TrackOvalSpec &spec)
{
    // 2048 units are a half circle. The default 8 points give 256 (22.5°) and 64 points give 32.
    // When arcPoints does not divide 2048, the remainder is dropped and the arc stops short of a
    // half turn.
    return 2048 / spec.arcPoints;
}

// Bottom straight along +x at z = -R, the arc round (L, 0), the top straight
// back along -x at z = R, the arc round (0, 0); before the origin is added.
std::vector<OvalPoint> OvalPoints(const TrackOvalSpec &spec, const TrackOvalBuilt &built)
{
    // Points come in the order: bottom straight, first arc, top straight, second arc. With the
    // defaults that is 0..3, 4..11, 12..15 and 16..23, so n = 24.
    std::vector<OvalPoint> points;
    const double r = spec.radius;
    // Integer division, so the straight is only whole when straightLength is a multiple of
    // straightPoints (default 500).
    const int32_t step = spec.straightLength / spec.straightPoints;
    for (int side = 0; side < 2; side++) {
        for (int32_t k = 0; k < spec.straightPoints; k++) {
            double along = (double)k * step;
            OvalPoint p;
            p.x = side == 0 ? along : spec.straightLength - along;
            p.z = side == 0 ? -r : r;
            p.heading = side == 0 ? 0 : 2048;
            p.kind = 0;
            p.length = step;
            points.push_back(p);
        }
        for (int32_t k = 0; k < spec.arcPoints; k++) {
            // phi starts at -1024, the bottom of the circle, on side 0 and at 1024, the top, on
            // side 1. The tangent heading is phi + 1024. Example: side 0, k = 0 gives (L, -r) with
            // heading 0, continuing the straight.
            int32_t phi = (side == 0 ? -1024 : 1024) + k * ArcStep(spec);
            OvalPoint p;
            p.x = (side == 0 ? spec.straightLength : 0) + r * cos(Radians(phi));
            p.z = r * sin(Radians(phi));
            p.heading = (phi + 1024) & 0xFFF;
            p.kind = 1 + side;
            p.length = built.arcSegmentLength;
            points.push_back(p);
        }
    }
    return points;
}

// Lap position of point j in a forward race (toward decreasing indices)
// from the line at point s + 1.
int32_t ForwardLapAt(const std::vector<OvalPoint> &points, int32_t s, int32_t j)
{
    const int32_t n = (int32_t)points.size();
    int32_t position = 0;
    // Walks from s + 1 down to j, adding the length of the point just below each k. Example with
    // the defaults, s = 2 and j = 14: points 2, 1, 0 and 23..14 give 1500 + 8 × 392 + 1000 = 5636.
    // When j = s + 1 the result is 0.
    for (int32_t k = (s + 1) % n; k != j; k = (k + n - 1) % n) {
        position += points[(size_t)((k + n - 1) % n)].length;
    }
    return position;
}

std::vector<uint8_t> BuildRoad(const TrackOvalSpec &spec, TrackOvalBuilt &built, const std::vector<OvalPoint> &points)
{
    const size_t n = points.size();
    // A 4-byte count, 24 bytes per point, then two 12-byte arc-centre records whose last 4 bytes
    // stay zero: 604 bytes with the defaults.
    std::vector<uint8_t> road(4 + 24 * n + 24);
    AssetPut32(road, 0, (int32_t)n);
    for (size_t i = 0; i < n; i++) {
        const OvalPoint &p = points[i];
        const size_t at = 4 + 24 * i;
        // Turn 1 mirrors z and the heading. Headings 0 and 2048 are unchanged by (4096 - h) &
        // 0xFFF.
        const double z = spec.turn == 0 ? p.z : -p.z;
        AssetPut32(road, at, (int32_t)lround(p.x) + spec.originX);
        AssetPut32(road, at + 4, (int32_t)lround(z) + spec.originZ);
        // Only the crest point gets a non-zero value, the negated crest height.
        AssetPut16(road, at + 8, (int32_t)i == built.crestPoint ? -spec.crest : 0);
        AssetPut16(road, at + 10, spec.turn == 0 ? p.heading : (4096 - p.heading) & 0xFFF);
        AssetPut16(road, at + 12, spec.grade);
        AssetPut16(road, at + 14, spec.bank);
        AssetPut16(road, at + 16, spec.negativeWidth);
        AssetPut16(road, at + 18, spec.positiveWidth);
        int32_t flags = 0;
        if (p.kind != 0) {
            // The low bits hold the turn direction (2 for turn 0, 1 for turn 1) and bit 4 up holds
            // the arc index. Example: turn 0's second arc gives 2 | 1 << 4 = 0x12.
            flags = (spec.turn == 0 ? 2 : 1) | ((p.kind - 1) << 4);
        }
        AssetPut16(road, at + 20, flags);
        AssetPut16(road, at + 22, p.length);
    }
    for (int arc = 0; arc < 2; arc++) {
        const size_t at = 4 + 24 * n + 12 * (size_t)arc;
        AssetPut32(road, at, built.arcCenterX[arc]);
        AssetPut32(road, at + 4, built.arcCenterZ[arc]);
    }
    return road;
}

// A start record on segment j, a quarter of the way from point j + 1 back
// toward j in a forward race (from j toward j + 1 in reverse), shifted
// sideways by lateral.
void PutStartRecord(std::vector<uint8_t> &events, size_t at, const std::vector<uint8_t> &road, int32_t n, int32_t j,
                    int reverse, int32_t lateral, int32_t side)
{
    // Positions are read back from the road block, so the origin and mirroring are already in
    // them.
    const uint8_t *p = road.data() + 4 + 24 * (size_t)j;
    const uint8_t *q = road.data() + 4 + 24 * (size_t)((j + 1) % n);
    const double px = LeReadS32(p), pz = LeReadS32(p + 4);
    const double qx = LeReadS32(q), qz = LeReadS32(q + 4);
    // Forward takes 0.75 of the way from j to j + 1, a quarter back from j + 1. Reverse takes 0.25
    // from j.
    const double f = reverse ? 0.25 : 0.75;
    const double h = Radians(LeReadS16(p + 10));
    // The lateral offset runs along (-sin h, cos h) of point j's heading. At heading 0, a positive
    // lateral adds to z.
    const double x = px + (qx - px) * f - sin(h) * lateral;
    const double z = pz + (qz - pz) * f + cos(h) * lateral;
    AssetPut32(events, at, (int32_t)lround(x));
    AssetPut32(events, at + 4, (int32_t)lround(z));
    AssetPut16(events, at + 8, j);
    AssetPut16(events, at + 10, side);
}

void PutIntroCamera(std::vector<uint8_t> &events, TrackOvalBuilt &built, int32_t s)
{
    // The point count comes from the road's first word, which BuildRoad wrote.
    const int32_t n = LeReadS32(built.road.data());
    const uint8_t *line = built.road.data() + 4 + 24 * (size_t)((s + 1) % n);
    const int32_t x = LeReadS32(line), z = LeReadS32(line + 4), r = kOvalIntroReach;
    const OvalIntroKey keys[kOvalIntroKeyCount] = {
        {x - r, -400, z - r, 0, 30, 30},
        {x + r, -300, z - r, 0, 60, 30},
        {x + r, -200, z + r, 0, 80, 20},
        {x, -100, z, 1, 0, 10},
    };
    // The block opens with two zero 16-bit words, and the 20-byte key records follow from offset
    // 4.
    const size_t block = kTrackEventMotionRegionAt + kOvalCameraBlock;
    AssetPut16(events, block, 0);
    AssetPut16(events, block + 2, 0);
    for (size_t k = 0; k < kOvalIntroKeyCount; k++) {
        const OvalIntroKey &key = keys[k];
        const size_t at = block + 4 + 20 * k;
        AssetPut32(events, at, (uint32_t)key.x);
        AssetPut32(events, at + 4, (uint32_t)key.y);
        AssetPut32(events, at + 8, (uint32_t)key.z);
        AssetPut32(events, at + 12, (uint32_t)key.mode);
        AssetPut16(events, at + 16, (uint16_t)key.frame);
        AssetPut16(events, at + 18, (uint16_t)key.duration);
        // A copy is kept in built so tests can compare against the keys written.
        built.introKeys[k] = key;
    }
}

std::vector<uint8_t> BuildEvents(const TrackOvalSpec &spec, TrackOvalBuilt &built, const std::vector<OvalPoint> &points)
{
    std::vector<uint8_t> events = TrackBuildEvents(); // the minimal motion region
    const int32_t n = (int32_t)points.size();
    const int32_t s = spec.startIndex;
    // Offset 0 holds startIndex itself; the line lies at point s + 1.
    AssetPut32(events, 0, s);
    // Crests in forward lap positions, both tables; -1 ends.
    for (size_t table : {(size_t)kOvalEventCrestForward, (size_t)kOvalEventCrestBackward}) {
        size_t at = table;
        // When there is a crest, an 8-byte record of its forward lap position and 24 comes first.
        // -1 then goes in the second word of the next record, whose first word is left untouched.
        if (built.crestPoint >= 0) {
            AssetPut32(events, at, ForwardLapAt(points, s, built.crestPoint));
            AssetPut32(events, at + 4, 24);
            at += 8;
        }
        AssetPut32(events, at + 4, -1);
    }
    // Hints: two records, the third's start -1.
    for (size_t table : {(size_t)kOvalEventHintsForward, (size_t)kOvalEventHintsReverse}) {
        // Records are 12 bytes apart, but five 16-bit values fill only 10 of them, so bytes 10-11
        // are left as they are.
        const int16_t k_Hint[2][5] = {{40, 120, -150, 150, 8}, {200, 300, -100, 100, -8}};
        for (size_t r = 0; r < 2; r++) {
            for (size_t f = 0; f < 5; f++) {
                AssetPut16(events, table + 12 * r + 2 * f, k_Hint[r][f]);
            }
        }
        AssetPut16(events, table + 24, -1);
    }
    // Start records: six cars per direction behind the line, two abreast.
    built.startRecordCount = 6;
    for (int reverse = 0; reverse < 2; reverse++) {
        const size_t table = reverse ? kOvalEventStartReverse : kOvalEventStartForward;
        for (int32_t r = 0; r < 12; r++) {
            const size_t at = table + 12 * (size_t)r;
            if (r >= built.startRecordCount) {
                AssetPut16(events, at + 10, -1);
                continue;
            }
            const int32_t row = r / 2;
            // Rows go behind the line. Forward, they run up from s + 1, since forward racing goes
            // toward lower indices. Reverse, they run down from s, wrapping. Example: s = 2, n =
            // 24 gives forward 3, 4, 5 and reverse 2, 1, 0.
            const int32_t j = reverse ? ((s - row) % n + n) % n : (s + 1 + row) % n;
            // Even records sit a third of the negative width to one side and odd records to the
            // other. The default 200 gives ±66.
            const int32_t lateral = (r % 2 == 0 ? -1 : 1) * spec.negativeWidth / 3;
            PutStartRecord(events, at, built.road, n, j, reverse, lateral, 0);
        }
    }
    // Speed keys: three keys, then -1.
    for (size_t table : {(size_t)kOvalEventKeysForward, (size_t)kOvalEventKeysReverse}) {
        for (int32_t k = 0; k < 3; k++) {
            const size_t at = table + 12 * (size_t)k;
            // Keys sit at thirds of the lap in units of 16, evaluated left to right. With lap
            // 10272 this gives 0, 214 and 428.
            AssetPut16(events, at, k * built.lapLength / 3 / 16);
            AssetPut16(events, at + 2, k == 1 ? 40 : 0);
            for (int32_t rival = 0; rival < 4; rival++) {
                // Each key's four rival values are 150 + 10 × key + rival. Example: key 1, rival 3
                // gives 163.
                AssetPut16(events, at + 4 + 2 * (size_t)rival, 150 + 10 * k + rival);
            }
        }
        AssetPut16(events, table + 36, -1);
    }
    // AI rows: 2 directions x 12 slots x 16 bytes.
    for (int32_t row = 0; row < 24; row++) {
        const size_t at = kOvalEventAiRows + 16 * (size_t)row;
        const int16_t k_Values[5] = {(int16_t)(160 + row), 12, 5, 30, 4};
        for (size_t f = 0; f < 5; f++) {
            AssetPut16(events, at + 2 * f, k_Values[f]);
        }
    }
    // Environment records are written first with course-relative positions. The loop below then
    // adds the origin to the two point sounds' x and z in place.
    TrackOvalEnvironmentEvents(events);
    for (size_t source = 0; source < 2; source++) {
        const size_t at = kOvalEventPointAmbience + 24 * source;
        AssetPut32(events, at + 12, (uint32_t)(LeReadS32(events.data() + at + 12) + spec.originX));
        AssetPut32(events, at + 16, (uint32_t)(LeReadS32(events.data() + at + 16) + spec.originZ));
    }
    TrackOvalPutMotion(events);
    // The intro camera is written last, after the motion data.
    PutIntroCamera(events, built, s);
    return events;
}

// Every car-model entry's row after the render table's 12-byte head: the
// rival bodies' front wheels where the player's car has them, on the road.
void PutRivalRows(std::vector<uint8_t> &table)
{
    // A 12-byte head and up to 11 rows of 8 bytes. The size check stops early when the table is
    // shorter than 100 bytes.
    enum { kHead = 12, kRowBytes = 8, kRows = 11 };
    for (size_t e = 0; e < kRows && kHead + kRowBytes * (e + 1) <= table.size(); e++) {
        uint8_t *row = &table[kHead + kRowBytes * e];
        LeWrite16(row, kAssetCarWheelX);
        LeWrite16(row + 2, kAssetCarWheelY);
        LeWrite16(row + 4, kAssetCarWheelZ);
        LeWrite16(row + 6, kAssetCarRideHeight);
    }
}

} // namespace

TrackOvalBuilt TrackOvalBuild(const TrackOvalSpec &spec)
{
    // Zero-initialised, so fields not set here, such as startRecordCount, start at 0 until the
    // events are built.
    TrackOvalBuilt built = {};
    built.straightSegmentLength = spec.straightLength / spec.straightPoints;
    // This is r · sin(step), not a chord: 1024 · sin 22.5° rounds to 392 for the defaults, and
    // 2048 · sin 2.8125° rounds to 100 for 64 points.
    built.arcSegmentLength = (int32_t)lround(spec.radius * sin(Radians(ArcStep(spec))));
    built.pointCount = 2 * (spec.straightPoints + spec.arcPoints);
    built.firstArcPoint[0] = spec.straightPoints;
    built.firstArcPoint[1] = 2 * spec.straightPoints + spec.arcPoints;
    // Both centres lie at z = 0 before mirroring, so turn 1 leaves arcCenterZ at originZ.
    built.arcCenterX[0] = spec.straightLength + spec.originX;
    built.arcCenterX[1] = spec.originX;
    built.arcCenterZ[0] = spec.originZ;
    built.arcCenterZ[1] = spec.originZ;
    // The crest sits halfway along the second straight: 4 + 8 + 2 = 14 for the defaults.
    built.crestPoint = spec.crest != 0 ? spec.straightPoints + spec.arcPoints + spec.straightPoints / 2 : -1;
    // The defaults give 2 × 4 × 500 + 2 × 8 × 392 = 10272, and sections of 256 give (10272 >> 8) +
    // 1 = 41.
    built.lapLength = 2 * spec.straightPoints * built.straightSegmentLength + 2 * spec.arcPoints * built.arcSegmentLength;
    built.sectionCount = (built.lapLength >> 8) + 1;
    const std::vector<OvalPoint> points = OvalPoints(spec, built);
    built.road = BuildRoad(spec, built, points);
    built.events = BuildEvents(spec, built, points);
    // Runs after BuildEvents, so the rivals' data replaces the plain records already written.
    if (spec.rivalGrid != 0) {
        TrackOvalPutRivalEvents(spec, built);
    }
    built.cameras = TrackOvalBuildCameras(spec, built);
    built.envScript = spec.daySky != 0 ? TrackOvalDayEnvScript() : TrackOvalEnvScript();
    std::vector<uint8_t> blocks[kTrackBuiltBlocks] = {
        TrackOvalRenderTable(built.sectionCount),
        spec.daySky != 0 ? TrackOvalDayEnvPalette() : TrackOvalEnvPalette(),
        built.envScript,
        spec.rivalBodies != 0 ? AssetBuildRivalCarBank(kOvalPrimaryBankModels)
                              : TrackOvalModelBank(kOvalPrimaryBankModels, 100),
        built.road, TrackOvalCourseModels(),
        TrackOvalModelBank(kOvalSecondaryBankModels, 200),
        spec.roadTerrain != 0 ? TrackOvalRoadTerrain(built) : TrackOvalTerrain(),
        TrackBuildPlacements(),
        built.events,            built.cameras,
    };
    if (spec.rivalBodies != 0) {
        // blocks[0] is the render table, so its rows are written after TrackOvalRenderTable has
        // set the head.
        PutRivalRows(blocks[0]);
    }
    built.pack = TrackPackAssemble(blocks, spec.packGap);
    return built;
}

TrackOvalPlace TrackOvalCentreLine(const TrackOvalSpec &spec, const TrackOvalBuilt &built, double distance)
{
    const double lap = built.lapLength;
    // Any distance wraps onto one lap. Example: -100 becomes 10172 with the defaults.
    distance = fmod(distance, lap);
    if (distance < 0) {
        distance += lap;
    }
    const double straight = (double)spec.straightPoints * built.straightSegmentLength;
    const double arc = (double)spec.arcPoints * built.arcSegmentLength;
    const double r = spec.radius;
    TrackOvalPlace place;
    double x, z, heading;
    if (distance < straight) {
        // Scaling by straightLength / straight keeps x on the true straight even when integer
        // segment lengths sum short of it.
        x = distance * spec.straightLength / straight;
        z = -r;
        heading = 0;
    } else if (distance < straight + arc) {
        // phi moves evenly from -1024 to 1024 across the arc's summed segment lengths. Example:
        // half way gives phi 0, the point (L + r, 0) and heading 1024.
        const double phi = -1024 + 2048 * (distance - straight) / arc;
        x = spec.straightLength + r * cos(Radians(phi));
        z = r * sin(Radians(phi));
        heading = phi + 1024;
    } else if (distance < 2 * straight + arc) {
        x = spec.straightLength - (distance - straight - arc) * spec.straightLength / straight;
        z = r;
        heading = 2048;
    } else {
        // phi runs from 1024 toward 3072 here, so the heading can reach 4096, which the mask below
        // turns into 0.
        const double phi = 1024 + 2048 * (distance - 2 * straight - arc) / arc;
        x = r * cos(Radians(phi));
        z = r * sin(Radians(phi));
        heading = phi + 1024;
    }
    place.x = x + spec.originX;
    place.z = (spec.turn == 0 ? z : -z) + spec.originZ;
    const int32_t h = (int32_t)lround(heading) & 0xFFF;
    // The mirroring matches BuildRoad, so the heading agrees with the road points for both turns.
    place.heading = spec.turn == 0 ? h : (4096 - h) & 0xFFF;
    return place;
}
