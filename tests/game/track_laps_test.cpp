// Lap distance: the four ways a start record seeds the lap base, the lap
// base carried up, down and on a tie, a car carried round the oval once in
// each direction, the replay's rebuilt fields, and clearing the track.
#include "game/track/env_script.h"
#include "game/track/track_cameras.h"
#include "data/track_pack.h"
#include "tests/game/track_model_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <math.h>

namespace {

// Six points with lengths 10, 20, ..., 60 (lap 210); the start index is 2,
// so the line lies at point 3. Seeding reads only lengths.
class TrackLapSeedTest : public TrackModelTest {
protected:
    void SetUp() override
    {
        TrackModelTest::SetUp();
        // Points sit 100 apart along x with widths 50; point i has length 10 x (i + 1), so points
        // 0 to 5 give 10 to 60.
        std::vector<TrackPoint> points;
        for (int16_t i = 0; i < 6; i++) {
            points.push_back(FixturePoint(100 * i, 0, 0, (int16_t)(10 * (i + 1)), 50, 50));
        }
        Install(points);
        // Writes 2 into the first 32-bit word of the minimal event image, which the class comment
        // names as the start index.
        m_events = TrackBuildEvents();
        LeWrite32(m_events.data(), 2);
        ASSERT_EQ(InstallTrackEventData(m_events.data(), m_events.size()), 1);
    }
    // Held for the test's life, like the fixture's road, since the installed event globals are set
    // from it.
    std::vector<uint8_t> m_events;
};

TEST_F(TrackLapSeedTest, FourCasesOfTheStartSide)
{
    struct Case {
        int32_t series, side, point, lapBase;
    };
    const Case k_Cases[] = {
        // Forward, ahead: points 2, 1, ..., point + 1.
        {0, 1, 2, 0},
        {0, 1, 0, 50},  // 30 + 20
        {0, 1, 5, 60},  // 30 + 20 + 10
        {0, -1, 1, 30}, // any non-zero side is ahead
        // Forward, behind: minus points 3, ..., point.
        {0, 0, 3, -40},
        {0, 0, 4, -90},
        {0, 0, 9, -40},  // the point is taken modulo the count
        {0, 0, 2, -210}, // all the way round
        // Reverse, ahead: points 3, ..., point - 1.
        {1, 1, 3, 0},
        {1, 1, 5, 90},   // 40 + 50
        {1, 1, 0, 150},  // 40 + 50 + 60
        // Reverse, behind (side other than 1): minus points 2, 1, ..., point.
        {1, 0, 2, -30},
        {1, 2, 1, -50},
        {1, 0, -5, -50}, // -5 modulo 6 is 1
        {1, 0, 3, -210},
    };
    for (const Case &c : k_Cases) {
        // Series 0 is a forward race and 1 a reverse one, choosing which side of the start index
        // the sum walks.
        g_RaceSeries = c.series;
        CarState car = {};
        car.trackPoint = c.point;
        // A value no case expects, so each case shows seeding overwrites lapBase rather than
        // adding to it.
        car.lapBase = 999;
        SeedCarLapProgress(&car, c.side);
        EXPECT_EQ(car.lapBase, c.lapBase) << "series " << c.series << " side " << c.side << " point " << c.point;
    }
    // Installs an empty event image, removing the start index; seeding then falls back to a lap
    // base of 0.
    InstallTrackEventData(nullptr, 0);
    CarState car = {};
    car.lapBase = 999;
    SeedCarLapProgress(&car, 1);
    EXPECT_EQ(car.lapBase, 0); // no event image
}

// A car moved to the middle of segment f from its track point a.
TEST_F(TrackModelTest, TheLapBaseFollowsTheShorterWayRound)
{
    // The oval's 24 points with lengths set to 10 + index (the search reads
    // no lengths).
    TrackOvalBuilt built = TrackOvalBuild(TrackOvalSpec{});
    // Point i's 16-bit length at byte 22 of its record becomes 10 + i, so each crossed point adds
    // a distinct amount.
    for (int i = 0; i < 24; i++) {
        LeWrite16(built.road.data() + 4 + 24 * i + 22, (uint32_t)(10 + i));
    }
    ASSERT_EQ(InstallTrackPoints(built.road.data(), built.road.size()), 1);
    struct Case {
        int32_t series, from, to, lapBase;
    };
    // Ties are 12 points either way round 24. Forward, 10 down to 0 is 165, plus point 23's 33
    // gives 198, so 1198; reverse, 20 to 31 sums to 306, so 1306.
    const Case k_Cases[] = {
        {0, 10, 10, 1000},
        {0, 10, 8, 1039},  // forward, down 2: + 20 + 19
        {0, 10, 12, 957},  // forward, up 2: - 21 - 22
        {1, 10, 12, 1041}, // reverse, up 2: + 20 + 21
        {1, 10, 8, 963},   // reverse, down 2: - 19 - 18
        {0, 10, 22, 1198}, // a tie goes down in forward races: + 20 + 19 + ... + 10 + 33
        {1, 10, 22, 1306}, // and up in reverse ones: + 20 + 21 + ... + 31
        {0, 1, 23, 1021},  // down 2 across point 0: + 11 + 10
        {1, 23, 1, 1043},  // up 2 across point 0: + 33 + 10
    };
    for (const Case &c : k_Cases) {
        g_RaceSeries = c.series;
        // The car is put halfway between point to and the next, so the search can only settle on
        // segment to.
        const TrackPoint p = TrackPointAt(c.to);
        const TrackPoint q = TrackPointAt((c.to + 1) % 24);
        CarState car = {};
        car.x = (p.x + q.x) / 2;
        car.z = (p.z + q.z) / 2;
        car.trackPoint = c.from;
        // A base of 1000 lets each case read the added or subtracted lengths directly.
        car.lapBase = 1000;
        // Set to 3 to show a successful search leaves the route alone; a failed one sets it to -1.
        car.route = 3;
        EXPECT_EQ(AccumulateLapProgress(&car), c.to) << c.from << " to " << c.to;
        EXPECT_EQ(car.trackPoint, c.to) << c.from << " to " << c.to;
        EXPECT_EQ(car.lapBase, c.lapBase) << "series " << c.series << ", " << c.from << " to " << c.to;
        EXPECT_EQ(car.route, 3);
    }
    CarState off = {};
    off.x = 500;
    off.z = 5000;
    off.trackPoint = 4;
    off.lapBase = 77;
    // The oval has no segment containing (500, 5000); the call returns -1 and leaves trackPoint
    // and lapBase as they were.
    EXPECT_EQ(AccumulateLapProgress(&off), -1);
    EXPECT_EQ(off.route, -1);
    EXPECT_EQ(off.trackPoint, 4);
    EXPECT_EQ(off.lapBase, 77);
}

class TrackOvalLapTest : public TrackModelTest {
protected:
    // Keeps the spec and build because Place and the start-record test read them after installing.
    void InstallOval(const TrackOvalSpec &spec)
    {
        m_spec = spec;
        m_built = TrackOvalBuild(spec);
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        ASSERT_EQ(g_TrackLength, m_built.lapLength);
        ASSERT_EQ(g_TrackSectionCount, m_built.sectionCount);
    }
    // Offsets the centre-line point by lateral along (-sin h, cos h) of the track heading, with
    // 4096 units to a turn; at heading 0 the offset is pure +z.
    void Place(CarState &car, double distance, int32_t lateral)
    {
        TrackOvalPlace place = TrackOvalCentreLine(m_spec, m_built, distance);
        const double h = place.heading * 2 * M_PI / 4096;
        car.x = (int32_t)lround(place.x - sin(h) * lateral);
        car.z = (int32_t)lround(place.z + cos(h) * lateral);
        // Series 1 adds 2048, half a turn, so a reverse car faces the other way on the same centre
        // line.
        car.heading = (3072 - place.heading - 2048 * g_RaceSeries) & 0xFFF;
    }
    // Centre-line distance of point i from point 0.
    double PointDistance(int32_t i) const
    {
        // Sums the lengths of points 0 to i - 1, giving point i's distance along the lap.
        double d = 0;
        for (int32_t k = 0; k < i; k++) {
            d += TrackPointAt(k).segmentLength;
        }
        return d;
    }
    TrackOvalSpec m_spec;
    TrackOvalBuilt m_built;
};

TEST_F(TrackOvalLapTest, ACarCarriedRoundOnceEachWayKeepsItsLapPosition)
{
    TrackOvalSpec spec;
    spec.startIndex = 5;
    spec.grade = 12;
    spec.bank = 10;
    spec.crest = 40;
    spec.negativeWidth = 260;
    spec.positiveWidth = 180;
    InstallOval(spec);
    const int32_t lap = g_TrackLength;
    const double line = PointDistance(spec.startIndex + 1);
    const double step = 37;
    for (int32_t series = 0; series < 2; series++) {
        g_RaceSeries = series;
        const double sign = series == 0 ? -1 : 1; // forward races run toward lower indices
        // In series 0 d is line + 50, past point 6 toward higher indices, so the car lies in
        // segment 6; in series 1 it is line - 50, in segment 5.
        double d = line - sign * 50; // 50 units behind the line
        CarState car = {};
        car.trackPoint = series == 0 ? spec.startIndex + 1 : spec.startIndex;
        Place(car, d, 0);
        ASSERT_EQ(FindTrackSegment(&car, car.trackPoint), car.trackPoint) << series;
        // Side 0 seeds from behind the line, which gives a negative lap base.
        SeedCarLapProgress(&car, 0);
        EXPECT_LT(car.lapBase, 0) << series;
        // The car is on the centre line, so no edge push is reported.
        EXPECT_EQ(UpdateCarTrackState(&car, car.trackPoint, &kRivalFrameMargins), 0);
        EXPECT_NEAR(car.lapPosition, lap - 50, 3) << series; // on an arc t is R sin of the angle
        car.previousLapPosition = car.lapPosition;
        int64_t travelled = 0;
        int wraps = 0;
        // lap / step frames carry the car just short of one full lap, which must still cross the
        // line once.
        for (int frame = 0; frame < (int)(lap / step); frame++) {
            d += sign * step;
            Place(car, d, 0);
            ASSERT_GE(AccumulateLapProgress(&car), 0) << series << " frame " << frame;
            // The section before this frame's update, compared with the new one below.
            const int16_t section = car.trackSection;
            UpdateCarTrackState(&car, car.trackPoint, &kRivalFrameMargins);
            // Brings the change into 0 to lap - 1 across the wrap: with previous at lap - 10 and
            // now 27 the advance is 37.
            const int32_t advance = ((car.lapPosition - car.previousLapPosition) % lap + lap) % lap;
            EXPECT_GE(advance, 30) << series << " frame " << frame;
            EXPECT_LE(advance, 45) << series << " frame " << frame;
            travelled += advance;
            wraps += car.lapPosition < car.previousLapPosition;
            EXPECT_GE(car.trackSection, 0);
            EXPECT_LT(car.trackSection, g_TrackSectionCount);
            // Sections count the forward way in both directions.
            if (car.lapPosition >= car.previousLapPosition && frame > 0) {
                if (series == 0) {
                    EXPECT_GE(car.trackSection, section) << frame;
                } else {
                    EXPECT_LE(car.trackSection, section) << frame;
                }
            }
            EXPECT_NEAR(car.lateralOffset, 0, 2);
        }
        EXPECT_EQ(wraps, 1) << series;
        // The summed advances must match frames x 37 within 4, so no distance is lost or counted
        // twice.
        EXPECT_NEAR((double)travelled, (double)(int)(lap / step) * step, 4) << series;
    }
}

TEST_F(TrackOvalLapTest, StartRecordsOfBothDirectionsStandBehindTheLine)
{
    InstallOval(TrackOvalSpec{});
    for (int32_t series = 0; series < 2; series++) {
        g_RaceSeries = series;
        // Each start record is 12 bytes: x, z as 32-bit, then the track point and the side as
        // 16-bit.
        const uint8_t *record = m_built.events.data() + (series ? kOvalEventStartReverse : kOvalEventStartForward);
        for (int32_t r = 0; r < m_built.startRecordCount; r++, record += 12) {
            CarState car = {};
            car.x = LeReadS32(record);
            car.z = LeReadS32(record + 4);
            car.trackPoint = LeReadS16(record + 8);
            ASSERT_EQ(FindTrackSegment(&car, car.trackPoint), car.trackPoint) << series << " " << r;
            SeedCarLapProgress(&car, LeReadS16(record + 10));
            UpdateCarTrackState(&car, car.trackPoint, &kRivalStartMargins);
            EXPECT_LT(car.lapBase, 0) << series << " " << r;
            // Three rows of two cars within three segments of at most 500.
            EXPECT_GT(car.lapPosition, g_TrackLength - 1500) << series << " " << r;
        }
        // After the loop record points past the last used slot, whose side word is -1.
        EXPECT_EQ(LeReadS16(record + 10), -1); // the first empty slot
    }
}

TEST_F(TrackOvalLapTest, ReplayReconstructionMatchesTheProjection)
{
    TrackOvalSpec spec;
    spec.grade = 30;
    spec.bank = 20;
    spec.turn = 1;
    InstallOval(spec);
    for (int32_t series = 0; series < 2; series++) {
        g_RaceSeries = series;
        // Distances 13, 624, 1235 and so on sample the lap without landing on its start.
        for (double d = 13; d < g_TrackLength; d += 611) {
            CarState live = {};
            Place(live, d, 70);
            // Turns the car 100 away from the track so the heading-dependent fields differ from
            // the track's.
            live.heading = (live.heading + 100) & 0xFFF;
            live.trackPoint = FindTrackSegment(&live, 0);
            ASSERT_GE(live.trackPoint, 0);
            SeedCarLapProgress(&live, 1);
            UpdateCarTrackState(&live, live.trackPoint, &kRivalFrameMargins);
            // The replay car gets only position, heading, track point and lap base; the rest must
            // be rebuilt from them.
            CarState replay = {};
            replay.x = live.x;
            replay.z = live.z;
            replay.heading = live.heading;
            replay.trackPoint = live.trackPoint;
            replay.lapBase = live.lapBase;
            // A marker that reconstruction must move into previousLapPosition before writing the
            // new position.
            replay.lapPosition = 4321;
            ReconstructReplayCarTrackState(&replay);
            // The replay's previous pitch, roll and heading equal what the live update computed as
            // current.
            EXPECT_EQ(replay.previousPitch, live.pitch) << d;
            EXPECT_EQ(replay.previousRoll, live.roll) << d;
            EXPECT_EQ(replay.previousHeading, live.heading) << d;
            EXPECT_EQ(replay.trackHeading, live.trackHeading) << d;
            EXPECT_EQ(replay.segmentTravel, live.segmentTravel) << d;
            EXPECT_EQ(replay.lapPosition, live.lapPosition) << d;
            EXPECT_EQ(replay.trackSection, live.trackSection) << d;
            EXPECT_EQ(replay.previousLapPosition, 4321) << d;
            EXPECT_EQ(replay.y, 0) << d; // not the replay's to set
            EXPECT_EQ(replay.lateralOffset, 0) << d;
        }
    }
}

TEST_F(TrackOvalLapTest, UninstallingClearsEveryInstalledTrackPointer)
{
    InstallOval(TrackOvalSpec{});
    // Set by hand so clearing it is observable, since installing does not turn it on.
    g_EnvScriptEnabled = 1;
    // Confirms the install set these, so the null checks below show uninstalling cleared them.
    ASSERT_NE(g_TrackEventData, nullptr);
    ASSERT_NE(g_TrackCameras, nullptr);
    ASSERT_NE(g_EnvScriptCursor, nullptr);
    UninstallTrackData();
    EXPECT_EQ(g_TrackPoints, nullptr);
    EXPECT_EQ(g_TrackPointCount, 0);
    EXPECT_EQ(g_TrackArcCenters, nullptr);
    EXPECT_EQ(g_TrackLength, 0);
    EXPECT_EQ(g_TrackSectionCount, 0);
    EXPECT_EQ(g_TrackEventData, nullptr);
    EXPECT_EQ(g_FlybySceneryData, nullptr);
    EXPECT_EQ(g_RouteSceneryData, nullptr);
    EXPECT_EQ(g_RaceIntroCameraScript, nullptr);
    EXPECT_EQ(g_PathSceneryPosData, nullptr);
    EXPECT_EQ(g_PathSceneryRotData, nullptr);
    EXPECT_EQ(g_TrackCameras, nullptr);
    EXPECT_EQ(g_EnvScriptCues, nullptr);
    EXPECT_EQ(g_EnvScriptCursor, nullptr);
    EXPECT_EQ(g_EnvScriptEnabled, 0);
    EXPECT_EQ(g_EnvScriptLength, 0);
    EXPECT_EQ(g_SkyRowBase, 0);
    CarState car = {};
    // With no points installed, any search fails.
    EXPECT_EQ(FindTrackSegment(&car, 0), -1);
}

} // namespace
