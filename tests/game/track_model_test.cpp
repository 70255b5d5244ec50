// The track model worked by hand: segment search (one point, boundaries,
// the unequal-width quad), the projection past the 16-bit wrap, pushes on
// both road edges with the player's knockback, arcs of both kinds, heading
// interpolation across 0/4095 and an arc of unequal radii.
#include "game/math/game_math.h"
#include "tests/game/track_model_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <math.h>

namespace {

const TrackEdgeMargins kNoMargins = {0, 0, 0, 0};

CarState CarAt(int32_t x, int32_t z)
{
    CarState car = {};
    car.x = x;
    car.z = z;
    return car;
}

TEST_F(TrackModelTest, NothingHappensWithoutATrack)
{
    CarState car = CarAt(10, 10);
    EXPECT_EQ(FindTrackSegment(&car, 0), -1);
    EXPECT_EQ(UpdateCarTrackState(&car, 0, &kNoMargins), 0);
    EXPECT_EQ(AccumulateLapProgress(&car), -1);
    EXPECT_EQ(car.route, -1);
    EXPECT_EQ(car.x, 10);
    EXPECT_EQ(car.y, 0);
}

TEST_F(TrackModelTest, AOnePointTrackHasNoSegmentToFind)
{
    // The segment runs from the point back to itself: its quad is flat, so
    // no position is inside, from whatever start.
    Install({FixturePoint(0, 0, 0, 1, 100, 100)});
    EXPECT_EQ(g_TrackLength, 1);
    EXPECT_EQ(g_TrackSectionCount, 1);
    for (int32_t start : {0, 7, -3}) {
        for (int32_t x : {-50, 0, 1, 50}) {
            CarState car = CarAt(x, 0);
            EXPECT_EQ(FindTrackSegment(&car, start), -1) << start << " " << x;
        }
    }
}

TEST_F(TrackModelTest, SearchFindsTheSegmentFromAnyStartAndAPointBelongsToItsOwnSegment)
{
    // Oval of 24 points: 0..3 along z = -1024 every 500 units from x = 0,
    // widths 200, quads 400 to each side.
    TrackOvalSpec spec;
    TrackOvalBuilt built = TrackOvalBuild(spec);
    ASSERT_EQ(InstallTrackPoints(built.road.data(), built.road.size()), 1);
    ASSERT_EQ(g_TrackPointCount, 24);
    struct Case {
        int32_t x, z, start, segment;
    };
    const Case k_Cases[] = {
        {250, -1024, 0, 0},   {250, -1024, 13, 0},  {250, -1024, -24, 0}, {250, -1024, 1000, 0},
        {500, -1024, 0, 1},   {500, -1024, 1, 1},   {1750, -1024, 0, 3},  {250, -1424, 0, 0},
        {250, -624, 0, 0},    {250, -1425, 0, -1},  {250, -623, 0, -1},
    };
    for (const Case &c : k_Cases) {
        CarState car = CarAt(c.x, c.z);
        EXPECT_EQ(FindTrackSegment(&car, c.start), c.segment) << c.x << "," << c.z << " from " << c.start;
    }
}

TEST_F(TrackModelTest, TheSearchQuadIsTwiceEachSidesOwnWidth)
{
    // Negative side 100 wide, positive side 20: the quad reaches z = -200
    // and z = +40 on a segment heading along +x.
    Install({FixturePoint(0, 0, 0, 1000, 100, 20), FixturePoint(1000, 0, 0, 1000, 100, 20),
             FixturePoint(2000, 0, 2048, 2000, 100, 20)});
    const struct {
        int32_t z, segment;
    } k_Cases[] = {{-60, 0}, {-199, 0}, {-201, -1}, {30, 0}, {39, 0}, {41, -1}};
    for (const auto &c : k_Cases) {
        CarState car = CarAt(500, c.z);
        EXPECT_EQ(FindTrackSegment(&car, 0), c.segment) << c.z;
    }
}

TEST_F(TrackModelTest, DistancesOf8192OrMoreFromThePointWrap)
{
    // A 20,000-unit straight along +x: (x - px) x 4 is cut to 16 bits.
    Install({FixturePoint(0, 0, 0, 20000, 300, 300), FixturePoint(20000, 0, 2048, 20000, 300, 300)});
    struct Case {
        int32_t x, fraction, travel;
    };
    const Case k_Cases[] = {
        {8191, 419, 11809}, // t = 8191: 8191 x 1024 / 20000
        {8192, 0, 20000},   // 32768 wraps to -32768: t = -8192
        {9000, 0, 20000},   // 36000 wraps to -29536: t = -7384
    };
    for (const Case &c : k_Cases) {
        CarState car = CarAt(c.x, 100);
        EXPECT_EQ(UpdateCarTrackState(&car, 0, &kNoMargins), 0) << c.x;
        EXPECT_EQ(car.segmentFraction, c.fraction) << c.x;
        EXPECT_EQ(car.segmentTravel, c.travel) << c.x;
        EXPECT_EQ(car.lapPosition, c.travel) << c.x;
        EXPECT_EQ(car.lateralOffset, 100) << c.x;
    }
    // Sideways: 8200 x 4 wraps to -32736, v = -8184, pushed back 7884 units
    // toward +z onto the edge at -300.
    CarState car = CarAt(100, 8200);
    UpdateCarTrackState(&car, 0, &kNoMargins);
    EXPECT_EQ(car.lateralOffset, -300);
    EXPECT_EQ(car.z, 16084);
    EXPECT_EQ(car.x, 100);
}

TEST_F(TrackModelTest, PushesOnBothEdgesAndTheKnockbackIsThePlayersOnly)
{
    // Negative width 100, positive 80, margins {10, -10, 3, 5}: the road is
    // -90 .. 70 wide. A push of e moves the car by e along -(lateral axis).
    Install({FixturePoint(0, 0, 0, 1000, 100, 80), FixturePoint(1000, 0, 2048, 1000, 100, 80)});
    const TrackEdgeMargins margins = {10, -10, 3, 5};
    struct Case {
        int32_t z, code, zAfter, lateralFraction;
        int16_t knockbackZ, knockbackFrames;
    };
    const Case k_Cases[] = {
        {70, 0, 70, 896, 0, 0},       // 70 x 1024 / 80
        {71, 3, 70, 896, 20, 15},     // code 3: 20 units along h = 0
        {-90, 0, -90, -921, 0, 0},    // -90 x 1024 / 100
        {-91, 5, -90, -921, 0, 15},   // code 5: half the push of -1
        {-95, 5, -90, -921, -2, 15},  // half of -5
    };
    for (const Case &c : k_Cases) {
        for (int player = 0; player < 2; player++) {
            CarState &car = player ? g_PlayerCar : g_Cars[0];
            car = CarAt(500, c.z);
            EXPECT_EQ(UpdateCarTrackState(&car, 0, &margins), c.code) << c.z;
            EXPECT_EQ(car.z, c.zAfter) << c.z;
            EXPECT_EQ(car.x, 500) << c.z;
            EXPECT_EQ(car.lateralOffset, c.zAfter) << c.z;
            EXPECT_EQ(car.lateralFraction, c.lateralFraction) << c.z;
            const int pushed = c.code != 0;
            EXPECT_EQ(car.knockbackActive, player && pushed ? 1 : 0) << c.z;
            EXPECT_EQ(car.knockbackX, 0) << c.z;
            EXPECT_EQ(car.knockbackZ, player ? c.knockbackZ : 0) << c.z;
            EXPECT_EQ(car.knockbackFrames, player ? c.knockbackFrames : 0) << c.z;
        }
    }
    // Code 0 bounces by speed: the car faces 1024 away from 3072 - 0, so
    // e = rsin(1024) = 4096 and g = 4096 x 50 / 4096 + 10 = 60 for 30 frames.
    const TrackEdgeMargins plain = {10, -10, 0, 0};
    g_PlayerCar = CarAt(500, 71);
    EXPECT_EQ(UpdateCarTrackState(&g_PlayerCar, 0, &plain), 0);
    EXPECT_EQ(g_PlayerCar.z, 70);
    EXPECT_EQ(g_PlayerCar.knockbackActive, 1);
    EXPECT_EQ(g_PlayerCar.knockbackZ, 60);
    EXPECT_EQ(g_PlayerCar.knockbackFrames, 30);
}

TEST_F(TrackModelTest, APushTurnsWithTheSegment)
{
    // Heading 1024: along +z, the positive lateral side is -x. A car at
    // x = -71 is one unit beyond the edge at 70 and comes back to -70.
    Install({FixturePoint(0, 0, 1024, 1000, 100, 80), FixturePoint(0, 1000, 3072, 1000, 100, 80)});
    const TrackEdgeMargins margins = {10, -10, 3, 5};
    CarState car = CarAt(-71, 500);
    EXPECT_EQ(UpdateCarTrackState(&car, 0, &margins), 3);
    EXPECT_EQ(car.x, -70);
    EXPECT_EQ(car.z, 500);
    EXPECT_EQ(car.segmentFraction, 512);
    EXPECT_EQ(car.trackHeading, 1024);
}

TEST_F(TrackModelTest, HeightBankPitchRollAndLapFields)
{
    // y -100 to -300 over 1000 units, grade 40, bank 64 (1/2 across), road
    // 100 + 100. Car at t = 250, v = 50, heading 3072 (rel 0).
    TrackPoint p = FixturePoint(0, 0, 0, 1000, 100, 100);
    TrackPoint q = FixturePoint(1000, 0, 2048, 1000, 100, 100);
    p.y = -100, q.y = -300;
    p.grade = q.grade = 40;
    p.bank = q.bank = 64;
    Install({p, q});
    for (int32_t series = 0; series < 2; series++) {
        g_RaceSeries = series;
        CarState car = CarAt(250, 50);
        car.heading = 3072;
        car.lapPosition = 1234;
        EXPECT_EQ(UpdateCarTrackState(&car, 0, &kNoMargins), 0);
        EXPECT_EQ(car.y, -125); // -150 + (64 x 50) >> 7
        EXPECT_EQ(car.pitch, 40);
        // atan(100 / 200) = 26.57 degrees = 302.3 of 4096.
        EXPECT_NEAR(car.roll, -302, 1);
        EXPECT_EQ(car.segmentFraction, 256);
        EXPECT_EQ(car.lateralFraction, 512);
        EXPECT_EQ(car.previousLapPosition, 1234);
        EXPECT_EQ(car.segmentTravel, series == 0 ? 750 : 250);
        EXPECT_EQ(car.lapPosition, series == 0 ? 750 : 250);
        EXPECT_EQ(car.trackSection, series == 0 ? 2 : 6); // 750 >> 8; (2000 - 250) >> 8
    }
}

TEST_F(TrackModelTest, ArcsOfBothKindsMeasureTheLateralOffset)
{
    for (int32_t turn = 0; turn < 2; turn++) {
        TrackOvalSpec spec;
        spec.turn = turn;
        TrackOvalBuilt built = TrackOvalBuild(spec);
        ASSERT_EQ(InstallTrackPoints(built.road.data(), built.road.size()), 1);
        const double arcStart = 4.0 * built.straightSegmentLength;
        const double arcLength = 8.0 * built.arcSegmentLength;
        for (double along : {0.05, 0.2, 0.33, 0.5, 0.71, 0.93}) {
            for (int32_t v : {100, -100, 0}) {
                for (int arc = 0; arc < 2; arc++) {
                    const double d = arcStart + along * arcLength + arc * (arcStart + arcLength);
                    TrackOvalPlace place = TrackOvalCentreLine(spec, built, d);
                    const double h = place.heading * 2 * M_PI / 4096;
                    CarState car = CarAt((int32_t)lround(place.x - sin(h) * v), (int32_t)lround(place.z + cos(h) * v));
                    const int32_t segment = FindTrackSegment(&car, 0);
                    ASSERT_GE(segment, 0) << turn << " " << d << " " << v;
                    UpdateCarTrackState(&car, segment, &kNoMargins);
                    EXPECT_NEAR(car.lateralOffset, v, 2) << "turn " << turn << " at " << d;
                    EXPECT_NEAR(GetAngleDelta(car.trackHeading, place.heading), 0, 2) << "turn " << turn << " at " << d;
                }
            }
        }
    }
}

TEST(TrackModelHelpers, HeadingInterpolationTakesTheShorterWayAndIsNotMasked)
{
    struct Case {
        int32_t a, b, d, n, expected;
    };
    const Case k_Cases[] = {
        {4090, 6, 1, 2, 0},        // 4090 becomes -6
        {4000, 100, 1, 4, -47},    // (100 - 96 x 3) / 4
        {100, 4000, 3, 4, -47},    // 4000 becomes -96
        {1024, 2048, 256, 1024, 1280},
        {1024, 3072, 1, 2, 2048},  // exactly half a turn: no unwrapping
        {77, 4000, 5, 0, 77},      // n <= 0 gives a
        {-1, 4094, 1, 1, -2},      // -1 and 4094 are 1 apart: 4094 - 4096
    };
    for (const Case &c : k_Cases) {
        EXPECT_EQ(InterpolateCarTrackHeading(c.a, c.b, c.d, c.n), c.expected) << c.a << " " << c.b;
    }
    EXPECT_EQ(InterpolateCarTrackValue(10, 20, 5, 0), 10);
    EXPECT_EQ(InterpolateCarTrackValue(10, 20, 15, 10), 25); // t past n is not clamped
    EXPECT_EQ(InterpolateCarTrackValue(10, 20, -5, 10), 5);
    EXPECT_EQ(ProjectCarTrackAxis(-4097), -1); // -1 >> 2 stays -1
    EXPECT_EQ(ProjectCarTrackAxis(4096 * 7), 1);
    EXPECT_EQ(CarTrackFixed12ToInteger(-4097), -1);
}

TEST_F(TrackModelTest, AnArcOfUnequalRadiiWeightsThePointByTheAngleCovered)
{
    // Centre (0, 0); the point at (1000, 0) (angle 0, radius 1000), the next
    // at (0, 1200) (angle 1024, radius 1200). The car at (1016, 421): angle
    // 256, radius (1016 x 3784 + 421 x 1567) / 4096 = 1099. Reference
    // radius (256 x 1000 + 768 x 1200) / 1024 = 1150.
    for (uint16_t kind : {1, 2}) {
        TrackPoint p = FixturePoint(1000, 0, 1024, 1000, 200, 200);
        p.flags = kind; // arc 0
        TrackPoint q = FixturePoint(0, 1200, 2048, 1000, 200, 200);
        Install({p, q}, {{0, 0}});
        CarState car = CarAt(1016, 421);
        UpdateCarTrackState(&car, 0, &kNoMargins);
        EXPECT_EQ(car.lateralOffset, kind == 2 ? 51 : -51) << kind;
        EXPECT_EQ(car.trackHeading, 1280) << kind;
        const CarTrackScratch *s = CarTrackLastScratch();
        EXPECT_EQ(s->carAngle, 256);
        EXPECT_EQ(s->carRadius, 1099);
        EXPECT_EQ(s->pointRadius, 1000);
        EXPECT_EQ(s->nextRadius, 1200);
    }
}

} // namespace
