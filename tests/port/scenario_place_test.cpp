// The scenario's race start on the asset builder's oval: cars put on track
// points facing along either series, a point beyond the track refused with
// its line, rivals placed or kept by the start list, frozen starts placed
// again every frame without a word, and the exact start on and off the road.
#include "tests/port/scenario_fixture.h"

#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <stdio.h>

#include <string>

namespace {

using zvtest::StderrCapture;

class ScenarioPlaceTest : public zvtest::ScenarioTest {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        m_oval = TrackOvalBuild(TrackOvalSpec{});
        ASSERT_EQ(InstallTrackPoints(m_oval.road.data(), m_oval.road.size()), 1);
        ASSERT_EQ(InstallTrackEventData(m_oval.events.data(), m_oval.events.size()), 1);
        m_count = g_TrackPointCount;
    }

    // A frame of the race scene; what it wrote.
    static std::string RaceFrame(void)
    {
        StderrCapture err;
        g_SceneId = kScenarioSceneRace;
        PortScenarioBeforeSceneHandler();
        return err.take();
    }

    // The first race frame, less the settings' summary lines.
    static std::string FirstRaceFrame(void)
    {
        StderrCapture err;
        g_SceneId = kScenarioSceneRace;
        PortScenarioBeforeSceneHandler();
        const std::string all = err.take();
        const size_t boot = all.find("zorv-port: scenario boot=");
        return boot == std::string::npos ? all : all.substr(all.find('\n', boot) + 1);
    }

    // A rival on the grid at a place of its own.
    static void PutRival(int32_t i, int32_t x, int32_t z)
    {
        g_Cars[i].route = 0;
        g_Cars[i].active = 1;
        g_Cars[i].model = (int16_t)(i + 2);
        g_Cars[i].x = x;
        g_Cars[i].z = z;
    }

    TrackOvalBuilt m_oval;
    int32_t m_count = 0;
};

void ExpectPreviousMatches(const CarState &car, const char *what)
{
    EXPECT_EQ(car.previousPitch, car.pitch) << what;
    EXPECT_EQ(car.previousHeading, car.heading) << what;
    EXPECT_EQ(car.previousRoll, car.roll) << what;
    EXPECT_EQ(car.previousY, car.y) << what;
    EXPECT_EQ(car.previousLapPosition, car.lapPosition) << what;
}

// (3072 - 2048 x series - the point's heading) mod 4096 on both heading
// fields, the car on the point, nothing left of its old frame.
TEST_F(ScenarioPlaceTest, ACarIsPutOnAPointFacingTheRace)
{
    ASSERT_EQ(m_count, 24);
    struct Case {
        int32_t point, series;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {23, 0}, {23, 1}, {9, 0}, {14, 1}};
    for (const Case &c : cases) {
        g_RaceSeries = c.series;
        CarState car = {};
        car.x = 99999;
        car.y = -500;
        car.pitch = 300;
        car.roll = 200;
        car.previousPitch = 7;
        car.previousHeading = 7;
        car.previousRoll = 7;
        car.previousY = 7;
        car.previousLapPosition = 7;
        car.lapPosition = 12345;
        car.trackPoint = 17;
        ASSERT_EQ(ScenarioPlaceCar(&car, c.point), 1);
        const TrackPoint p = TrackPointAt(c.point);
        const int32_t heading = ((3072 - 2048 * c.series - p.heading) % 4096 + 4096) % 4096;
        char what[64];
        snprintf(what, sizeof what, "point %d series %d", (int)c.point, (int)c.series);
        EXPECT_EQ(car.x, p.x) << what;
        EXPECT_EQ(car.z, p.z) << what;
        EXPECT_EQ(car.y, 0) << what; // the flat oval
        EXPECT_EQ(car.heading, heading) << what;
        EXPECT_EQ(car.travelHeading, heading) << what;
        EXPECT_EQ(car.pitch, 0) << what;
        EXPECT_EQ(car.roll, 0) << what;
        EXPECT_EQ(car.trackPoint, c.point) << what;
        EXPECT_GE(car.lapPosition, 0) << what;
        EXPECT_LT(car.lapPosition, m_oval.lapLength) << what;
        ExpectPreviousMatches(car, what);
    }
    g_RaceSeries = 0;
    CarState beyond = {};
    beyond.x = 31;
    EXPECT_EQ(ScenarioPlaceCar(&beyond, m_count), 0);
    EXPECT_EQ(beyond.x, 31);
    EXPECT_EQ(beyond.trackPoint, 0);
    EXPECT_EQ(ScenarioPlaceCar(&beyond, -1), 1); // nothing to place
    EXPECT_EQ(beyond.x, 31);
}

// Two cars a point apart are a segment's length apart on the lap, whichever
// way the race runs: the lap position is seeded from the point itself.
TEST_F(ScenarioPlaceTest, NeighbouringPointsAreASegmentApartOnTheLap)
{
    for (int32_t series = 0; series < 2; series++) {
        g_RaceSeries = series;
        CarState a = {};
        CarState b = {};
        ASSERT_EQ(ScenarioPlaceCar(&a, 5), 1);
        ASSERT_EQ(ScenarioPlaceCar(&b, 6), 1);
        const int32_t length = TrackPointAt(5).segmentLength;
        // Forward races run toward decreasing indices.
        const int32_t ahead = series == 0 ? a.lapPosition - b.lapPosition : b.lapPosition - a.lapPosition;
        EXPECT_EQ((ahead + m_oval.lapLength) % m_oval.lapLength, length) << "series " << series;
    }
}

// Rivals 0 and 3 go to points 5 and 12, 1 and 2 keep their grid places, 4
// has a point but no car; the player's line and each rival's.
TEST_F(ScenarioPlaceTest, TheRaceStartPlacesThePlayerAndListedRivals)
{
    Settings({{"start.player_track_point", "20"},
              {"start.rival_track_points", "5,-,default,12,7"},
              {"start.camera", "2"}});
    for (int32_t i = 0; i < 4; i++) {
        PutRival(i, 1000 + i, 2000 + i);
    }
    const std::string lines = FirstRaceFrame();
    const CarState &player = g_PlayerCar;
    char expected[1024];
    snprintf(expected, sizeof expected,
             "zorv-port: scenario-start player point=20 pos=%d,%d progress=%d section=%d\n"
             "zorv-port: scenario-start rival=0 point=5 pos=%d,%d progress=%d section=%d model=2 active=1\n"
             "zorv-port: scenario-start rival=3 point=12 pos=%d,%d progress=%d section=%d model=5 active=1\n"
             "zorv-port: custom track start applied player=20 rivals=2 points=24\n",
             (int)TrackPointAt(20).x, (int)TrackPointAt(20).z, (int)player.lapPosition, (int)player.trackSection,
             (int)TrackPointAt(5).x, (int)TrackPointAt(5).z, (int)g_Cars[0].lapPosition, (int)g_Cars[0].trackSection,
             (int)TrackPointAt(12).x, (int)TrackPointAt(12).z, (int)g_Cars[3].lapPosition,
             (int)g_Cars[3].trackSection);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(g_Cars[1].x, 1001);
    EXPECT_EQ(g_Cars[2].z, 2002);
    EXPECT_EQ(g_Cars[4].x, 0);
    EXPECT_EQ(g_Camera.view, 2);
    EXPECT_EQ(g_ScenarioState.startsApplied, 1);

    // Applied once: a car moved afterwards stays where it went.
    g_PlayerCar.x = 4321;
    EXPECT_EQ(RaceFrame(), "");
    EXPECT_EQ(g_PlayerCar.x, 4321);
}

TEST_F(ScenarioPlaceTest, StartPointsBeyondTheTrackAreReportedAndSkipped)
{
    Settings({{"start.player_track_point", "24"}, {"start.rival_track_points", "2147483647"}});
    PutRival(0, 10, 20);
    g_PlayerCar.x = 55;
    EXPECT_EQ(FirstRaceFrame(), "zorv-port: player track point 24 outside 0..23\n"
                                "zorv-port: rival 0 track point 2147483647 outside 0..23\n"
                                "zorv-port: custom track start applied player=24 rivals=0 points=24\n");
    EXPECT_EQ(g_PlayerCar.x, 55);
    EXPECT_EQ(g_Cars[0].x, 10);
}

// Without track points the start waits for them.
TEST_F(ScenarioPlaceTest, TheStartWaitsForATrack)
{
    Settings({{"start.player_track_point", "3"}});
    UninstallTrackData();
    EXPECT_EQ(FirstRaceFrame(), "");
    EXPECT_EQ(g_ScenarioState.startsApplied, 0);
    ASSERT_EQ(InstallTrackPoints(m_oval.road.data(), m_oval.road.size()), 1);
    EXPECT_NE(RaceFrame().find("custom track start applied player=3"), std::string::npos);
}

TEST_F(ScenarioPlaceTest, FrozenStartsArePlacedAgainEveryFrameSilently)
{
    Settings({{"start.player_track_point", "8"}, {"start.rival_track_points", "-,10"}, {"start.freeze", "1"}});
    PutRival(0, 10, 20);
    PutRival(1, 30, 40);
    FirstRaceFrame();
    for (int frame = 0; frame < 3; frame++) {
        g_PlayerCar.x += 300;
        g_PlayerCar.heading = 5;
        g_Cars[1].z -= 300;
        g_Cars[0].x = 11;
        EXPECT_EQ(RaceFrame(), "");
        EXPECT_EQ(g_PlayerCar.x, TrackPointAt(8).x);
        EXPECT_EQ(g_PlayerCar.heading, (3072 - TrackPointAt(8).heading) & 4095);
        EXPECT_EQ(g_Cars[1].z, TrackPointAt(10).z);
        EXPECT_EQ(g_Cars[0].x, 11); // kept: not in the list
        ExpectPreviousMatches(g_PlayerCar, "frozen player");
    }
    // Outside the race nothing is frozen.
    StderrCapture err;
    g_SceneId = kScenarioSceneReplay;
    g_PlayerCar.x = 1;
    PortScenarioBeforeSceneHandler();
    EXPECT_EQ(g_PlayerCar.x, 1);
    EXPECT_EQ(err.take(), "zorv-port: scenario race finished after_finish=menu\n"
                          "zorv-port: scenario automation stopped after finish\n");
}

TEST_F(ScenarioPlaceTest, TheExactStartPutsThePlayerOnTheRoad)
{
    // Halfway along segment 5, a little off the centre line.
    const TrackPoint p = TrackPointAt(5);
    const TrackPoint q = TrackPointAt(6);
    const int32_t x = (p.x + q.x) / 2;
    const int32_t z = (p.z + q.z) / 2;
    char xs[16], zs[16];
    snprintf(xs, sizeof xs, "%d", (int)x);
    snprintf(zs, sizeof zs, "%d", (int)z);
    Settings({{"start.player_x", xs}, {"start.player_z", zs}, {"start.player_heading", "4196"}, {"start.freeze", "1"}});
    g_PlayerCar.trackPoint = -30; // taken modulo the point count
    g_PlayerCar.y = 999;
    EXPECT_EQ(FirstRaceFrame(), "zorv-port: custom track start applied player=-1 rivals=0 points=24\n");
    EXPECT_EQ(g_PlayerCar.x, x);
    EXPECT_EQ(g_PlayerCar.z, z);
    EXPECT_EQ(g_PlayerCar.heading, 100);
    EXPECT_EQ(g_PlayerCar.travelHeading, 100);
    EXPECT_EQ(g_PlayerCar.trackPoint, 5);
    EXPECT_EQ(g_PlayerCar.y, 0);
    ExpectPreviousMatches(g_PlayerCar, "exact");

    g_PlayerCar.x += 40;
    g_PlayerCar.heading = 7;
    EXPECT_EQ(RaceFrame(), "");
    EXPECT_EQ(g_PlayerCar.x, x);
    EXPECT_EQ(g_PlayerCar.heading, 100);
}

// Off every segment the exact start is skipped with one line, not one a
// frozen frame, and the car stays where the grid put it.
TEST_F(ScenarioPlaceTest, AnExactStartOffTheTrackIsSkippedOnce)
{
    Settings({{"start.player_x", "100000"}, {"start.player_z", "0"}, {"start.freeze", "on"}});
    g_PlayerCar.x = 12;
    g_PlayerCar.z = 34;
    g_PlayerCar.heading = 56;
    EXPECT_EQ(FirstRaceFrame(), "zorv-port: exact start 100000,0 is not on the track\n"
                                "zorv-port: custom track start applied player=-1 rivals=0 points=24\n");
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_EQ(RaceFrame(), "");
    }
    EXPECT_EQ(g_PlayerCar.x, 12);
    EXPECT_EQ(g_PlayerCar.z, 34);
    EXPECT_EQ(g_PlayerCar.heading, 56);
}

// The exact start wins over the player's point, which is placed first.
TEST_F(ScenarioPlaceTest, TheExactStartComesAfterThePoint)
{
    const TrackPoint p = TrackPointAt(1);
    char xs[16], zs[16];
    snprintf(xs, sizeof xs, "%d", (int)p.x);
    snprintf(zs, sizeof zs, "%d", (int)p.z);
    Settings({{"start.player_track_point", "9"}, {"start.player_x", xs}, {"start.player_z", zs}});
    const std::string lines = FirstRaceFrame();
    EXPECT_EQ(lines.find("zorv-port: scenario-start player point=9 "), 0u) << lines;
    EXPECT_EQ(g_PlayerCar.x, p.x);
    EXPECT_EQ(g_PlayerCar.z, p.z);
    // The point's heading stays: no exact heading was given.
    EXPECT_EQ(g_PlayerCar.heading, (3072 - TrackPointAt(9).heading) & 4095);
}

} // namespace
