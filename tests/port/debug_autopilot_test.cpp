// The debug autopilot on the asset builder's oval, installed with the
// game's own installer: the hold before the start, the drive along the
// centre line in either direction, laps, races and the frame limit that end
// the run, and a road that cannot be driven. Expected places come from the
// oval's layout: the first straight runs along +x at z = -1024 with points
// 500 apart (point 1 at x = 500).
#include "port/debug_autopilot.h"

#include "data/le_read.h"
#include "game/car/car_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tests/port/port_test_state.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zvtest::StderrCapture;

// kStartX and kStraightZ are point 1 on the default oval; the two scene values are used only as
// scene ids handed to the autopilot.
enum {
    kStartPoint = 1,
    kStartX = 500,
    kStraightZ = -1024,
    kSceneMenus = 4,
    kSceneReplay = 17,
};

class DebugAutopilotTest : public zvtest::PortTest {
protected:
    // Installs the oval's road through the game's installer, so the autopilot reads the points as
    // the race does, and then puts the car on point 1.
    void SetUp() override
    {
        PortTest::SetUp();
        ResetGame();
        m_oval = TrackOvalBuild(TrackOvalSpec{});
        ASSERT_EQ(InstallTrackPoints(m_oval.road.data(), m_oval.road.size()), 1);
        PutCarAt(kStartPoint);
    }
    void TearDown() override
    {
        // Clears the autopilot and uninstalls the track, so the next test starts with no road and
        // no hook.
        ResetGame();
        PortTest::TearDown();
    }
    static void ResetGame(void)
    {
        DebugAutopilotResetForTests();
        UninstallTrackData();
        // Clearing the car, phase, series, course and scene makes every test begin from zeroed
        // race state.
        g_PlayerCar = CarState{};
        g_RacePhase = 0;
        g_RaceSeries = 0;
        g_CourseIndex = 0;
        g_SceneId = 0;
    }
    // Where the grid would put the car: on a point, facing along the race.
    void PutCarAt(int32_t point)
    {
        // Only the position and the point are set; heading and every other field keep whatever the
        // car already had.
        const TrackPoint p = TrackPointAt(point);
        g_PlayerCar.x = p.x;
        g_PlayerCar.z = p.z;
        g_PlayerCar.trackPoint = point;
    }
    // Settings, the 60 Hz base, and the first frame, which installs the hook.
    void Start(const std::vector<std::pair<const char *, const char *>> &settings)
    {
        // Every setting must be stored before this first frame, because the autopilot reads its
        // settings only once.
        ASSERT_EQ(Store("autopilot.enabled", "1"), 1);
        for (const auto &s : settings) {
            ASSERT_EQ(Store(s.first, s.second), 1);
        }
        // Swallows the settings banner and the timing line, so tests capture only what follows.
        StderrCapture quiet;
        // NTSC gives the 60 Hz base, which the start lines then report as hz=30.
        TimingSetStandard(kTimingNtsc);
        Frame(kSceneRace);
        quiet.take();
        // The first race-scene frame must have installed Drive as the player-update hook.
        ASSERT_EQ(g_DebugPlayerUpdate, &Drive);
    }
    static void Frame(int32_t scene)
    {
        // Makes the given scene current and runs the autopilot's per-frame step.
        g_SceneId = scene;
        DebugAutopilotBeforeScene();
    }
    // One racing frame: the step, then the race calling the hook.
    static int32_t RaceFrame(void)
    {
        // The step comes before the hook, the order a race uses. A hook answer of 1 means the
        // autopilot placed the car; 0 leaves the car to the physics.
        Frame(kSceneRace);
        return g_DebugPlayerUpdate(&g_PlayerCar);
    }
    std::string LapLine(int32_t lap, int32_t target, uint64_t distance) const
    {
        // Builds the expected lap line on the assumption that the lap ends exactly on point 1 at
        // (500, -1024); the point and section come from the car as it stands.
        char line[200];
        snprintf(line, sizeof line,
                 "zorv-port: autopilot lap=%d target=%d point=%d pos=%d,%d section=%d distance_units=%llu\n",
                 (int)lap, (int)target, (int)g_PlayerCar.trackPoint, kStartX, kStraightZ,
                 (int)g_PlayerCar.trackSection, (unsigned long long)distance);
        return line;
    }
    // Owns the road bytes given to the installer. The road test edits them after installation and
    // the autopilot sees the change, so this must outlive the installed track.
    TrackOvalBuilt m_oval;
};

TEST_F(DebugAutopilotTest, OffUnlessEnabled)
{
    StderrCapture err;
    for (int frame = 0; frame < 5; frame++) {
        Frame(kSceneRace);
    }
    EXPECT_EQ(err.take(), "");
    // With autopilot.enabled unset, no hook is installed and nothing is printed.
    EXPECT_EQ(g_DebugPlayerUpdate, nullptr);
    EXPECT_EQ(DebugAutopilotShouldExit(), 0);
    EXPECT_EQ(Drive(&g_PlayerCar), 0); // reached without the step: the physics runs
}

TEST_F(DebugAutopilotTest, SettingsAreReadOnceWithTheirDefaults)
{
    struct Case {
        const char *speed, *laps, *maxFrames;
        const char *line;
    };
    // Out-of-range values fall back to the defaults 4000, 3 and 60000. Speed 0, laps 101 or -1,
    // max_frames 0 or 1000001, and the non-number fast are all rejected. 100000, 100 and 1000000
    // are accepted as the largest values.
    const Case kCases[] = {
        {nullptr, nullptr, nullptr,
         "zorv-port: DEBUG route autopilot speed=4000 laps=3 max_frames=60000 (not a physics test)\n"},
        {"2500", "4", "900", "zorv-port: DEBUG route autopilot speed=2500 laps=4 max_frames=900 (not a physics test)\n"},
        {"100000", "100", "1000000",
         "zorv-port: DEBUG route autopilot speed=100000 laps=100 max_frames=1000000 (not a physics test)\n"},
        {"0", "101", "0", "zorv-port: DEBUG route autopilot speed=4000 laps=3 max_frames=60000 (not a physics test)\n"},
        {"fast", "-1", "1000001",
         "zorv-port: DEBUG route autopilot speed=4000 laps=3 max_frames=60000 (not a physics test)\n"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.line);
        // Both the store and the autopilot are reset, so each case reads its settings afresh.
        zvtest::ResetPortState();
        DebugAutopilotResetForTests();
        ASSERT_EQ(Store("autopilot.enabled", "on"), 1);
        const std::pair<const char *, const char *> kKeys[] = {
            {"autopilot.speed", c.speed}, {"autopilot.laps", c.laps}, {"autopilot.max_frames", c.maxFrames}};
        for (const auto &k : kKeys) {
            if (k.second != nullptr) {
                ASSERT_EQ(Store(k.first, k.second), 1);
            }
        }
        StderrCapture err;
        // A menu frame is enough to read the settings and install the hook. The speed stored after
        // it changes nothing, so the banner appears only once.
        Frame(kSceneMenus);
        ASSERT_EQ(Store("autopilot.speed", "1234"), 1);
        Frame(kSceneMenus);
        EXPECT_EQ(err.take(), c.line);
        EXPECT_EQ(g_DebugPlayerUpdate, &Drive);
    }
}

TEST_F(DebugAutopilotTest, HoldsBeforeTheStartAndLetsGoAfterTheFinish)
{
    struct Case {
        int16_t phase;
        int32_t answer;
    };
    // Phases 0 and 1 hold the car on the grid, answering 1 with no movement. Phase 3 and above,
    // and -1, answer 0 so the physics runs. No phase here prints the start line.
    const Case kCases[] = {{0, 1}, {1, 1}, {3, 0}, {4, 0}, {5, 0}, {7, 0}, {8, 0}, {-1, 0}};
    Start({});
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase);
        g_RacePhase = c.phase;
        StderrCapture err;
        for (int frame = 0; frame < 3; frame++) {
            EXPECT_EQ(RaceFrame(), c.answer);
        }
        EXPECT_EQ(err.take(), "");
        EXPECT_EQ(g_PlayerCar.x, kStartX);
        EXPECT_EQ(g_PlayerCar.z, kStraightZ);
        EXPECT_EQ(g_PlayerCar.trackPoint, kStartPoint);
    }
    // Phase 2 is the only phase here in which the car leaves point 1.
    g_RacePhase = 2;
    StderrCapture err;
    EXPECT_EQ(RaceFrame(), 1);
    EXPECT_NE(g_PlayerCar.x, kStartX);
}

TEST_F(DebugAutopilotTest, DrivesTheCentreLineInTheRaceDirection)
{
    struct Case {
        int32_t series;
        const char *direction; // the setting; null for by series
        int32_t x, heading, trackPoint, lineDirection;
    };
    // Three frames at 4,000 units per 30: 133 + 133 + 134 = 400 units from
    // point 1 along the straight, toward point 2 (+1) or point 0 (-1).
    const Case kCases[] = {
        {0, nullptr, 100, 3072, 0, -1},
        {1, nullptr, 900, 1024, 1, 1},
        {0, "1", 900, 1024, 1, 1},
        {1, "-1", 100, 3072, 0, -1},
        {1, "0", 900, 1024, 1, 1},
        {0, "2", 100, 3072, 0, -1}, // out of range: by series
    };
    // Without a valid setting, series 0 drives toward point 0 (heading 3072, x = 500 - 400 = 100)
    // and series 1 toward point 2 (heading 1024, x = 900). autopilot.direction 1 or -1 overrides
    // the series; 0 and 2 do not.
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "series " << c.series << " direction "
                                        << (c.direction != nullptr ? c.direction : "absent"));
        zvtest::ResetPortState();
        DebugAutopilotResetForTests();
        g_PlayerCar = CarState{};
        PutCarAt(kStartPoint);
        g_RaceSeries = c.series;
        // Course 5 appears only in the start line.
        g_CourseIndex = 5;
        if (c.direction != nullptr) {
            Start({{"autopilot.direction", c.direction}});
        } else {
            Start({});
        }
        // The start line is printed on the first racing frame and carries the point, course,
        // series, route rate and chosen direction.
        g_RacePhase = 2;
        StderrCapture err;
        for (int frame = 0; frame < 3; frame++) {
            EXPECT_EQ(RaceFrame(), 1);
        }
        char line[128];
        snprintf(line, sizeof line, "zorv-port: autopilot start point=1 course=5 series=%d hz=30 direction=%d\n",
                 (int)c.series, (int)c.lineDirection);
        EXPECT_EQ(err.take(), line);
        EXPECT_EQ(g_PlayerCar.x, c.x);
        EXPECT_EQ(g_PlayerCar.z, kStraightZ);
        // Both headings follow the segment, and the previous-frame heading, height, pitch and roll
        // are set equal to the current ones.
        EXPECT_EQ(g_PlayerCar.heading, c.heading);
        EXPECT_EQ(g_PlayerCar.travelHeading, c.heading);
        EXPECT_EQ(g_PlayerCar.trackPoint, c.trackPoint);
        EXPECT_EQ(g_PlayerCar.previousHeading, c.heading);
        EXPECT_EQ(g_PlayerCar.previousY, g_PlayerCar.y);
        EXPECT_EQ(g_PlayerCar.previousPitch, g_PlayerCar.pitch);
        EXPECT_EQ(g_PlayerCar.previousRoll, g_PlayerCar.roll);
        EXPECT_EQ(DebugAutopilotShouldExit(), 0);
    }
}

TEST_F(DebugAutopilotTest, FiftyHertzDrivesTheSpeedPerTwentyFiveFrames)
{
    Start({{"autopilot.speed", "1000"}});
    g_RaceSeries = 1;
    g_RacePhase = 2;
    StderrCapture err;
    // Switching to PAL before the first racing frame prints the timing line and starts the route
    // at hz=25.
    TimingSetStandard(kTimingPal);
    for (int frame = 0; frame < 10; frame++) {
        RaceFrame();
    }
    EXPECT_EQ(err.take(), "zorv-port: timing=pal base_hz=50\n"
                          "zorv-port: autopilot start point=1 course=0 series=1 hz=25 direction=1\n");
    EXPECT_EQ(g_PlayerCar.x, kStartX + 400); // 1000 x 10 / 25
}

TEST_F(DebugAutopilotTest, LapTargetEndsTheRun)
{
    // One lap every 30 frames, ending each lap exactly on point 1.
    const int32_t lap = m_oval.lapLength;
    // The speed is passed as text; the temporary from std::to_string lives until Start returns.
    Start({{"autopilot.speed", std::to_string(lap).c_str()}, {"autopilot.laps", "2"}});
    g_RaceSeries = 1;
    g_RacePhase = 2;
    for (int32_t target = 1; target <= 2; target++) {
        StderrCapture during;
        for (int frame = 0; frame < 29; frame++) {
            ASSERT_EQ(RaceFrame(), 1);
        }
        const std::string before = during.take();
        // No lap line may appear during the first 29 frames of each lap.
        EXPECT_EQ(before.find("lap="), std::string::npos) << before;
        EXPECT_EQ(DebugAutopilotShouldExit(), 0);
        StderrCapture last;
        ASSERT_EQ(RaceFrame(), 1);
        // distance_units accumulates across laps: one lap length after the first lap, two after
        // the second.
        std::string expected = LapLine(target, 2, (uint64_t)lap * (uint64_t)target);
        if (target == 2) {
            expected += "zorv-port: autopilot result=complete laps=2\n";
        }
        EXPECT_EQ(last.take(), expected);
        EXPECT_EQ(g_PlayerCar.x, kStartX);
        EXPECT_EQ(g_PlayerCar.z, kStraightZ);
    }
    // Reaching the lap target prints result=complete once and raises the exit flag, which stays
    // set.
    EXPECT_EQ(DebugAutopilotShouldExit(), 1);
    // The physics has the car back; nothing more is said.
    StderrCapture err;
    EXPECT_EQ(RaceFrame(), 0);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(DebugAutopilotShouldExit(), 1);
}

TEST_F(DebugAutopilotTest, RaceTargetCountsOnlyFinishes)
{
    const int32_t lap = m_oval.lapLength;
    Start({{"autopilot.speed", std::to_string(lap).c_str()}, {"autopilot.laps", "1"}, {"autopilot.races", "2"}});
    g_RaceSeries = 1;
    g_RacePhase = 2;
    {
        // Laps beyond the lap target end nothing while races are counted.
        StderrCapture err;
        // At one lap per 30 frames, 65 frames complete two laps. The lap=2 line still names
        // target=1, yet with races being counted no result is printed.
        for (int frame = 0; frame < 65; frame++) {
            ASSERT_EQ(RaceFrame(), 1);
        }
        const std::string out = err.take();
        EXPECT_NE(out.find("zorv-port: autopilot lap=2 target=1 "), std::string::npos) << out;
        EXPECT_EQ(out.find("result="), std::string::npos) << out;
        EXPECT_EQ(DebugAutopilotShouldExit(), 0);
    }
    struct Step {
        int32_t scene;
        const char *said;
        int exit;
    };
    // A race counts only when the replay scene directly follows a race frame. The lost, retired
    // and quit scenes, a replay after the menus and a second replay frame all stay silent. The
    // second finish prints the race line and the result together and raises the exit flag.
    const Step kSteps[] = {
        {13, "", 0}, // lost
        {kSceneRace, "", 0},
        {15, "", 0}, // retired
        {kSceneRace, "", 0},
        {6, "", 0}, // quit to the menus
        {kSceneReplay, "", 0}, // not straight from the race
        {kSceneRace, "", 0},
        {kSceneReplay, "zorv-port: autopilot race finished=1 target=2\n", 0},
        {kSceneReplay, "", 0},
        {kSceneRace, "", 0},
        {kSceneReplay,
         "zorv-port: autopilot race finished=2 target=2\nzorv-port: autopilot result=complete races=2\n", 1},
    };
    for (const Step &s : kSteps) {
        SCOPED_TRACE(testing::Message() << "scene " << s.scene);
        StderrCapture err;
        Frame(s.scene);
        EXPECT_EQ(err.take(), s.said);
        EXPECT_EQ(DebugAutopilotShouldExit(), s.exit);
    }
}

TEST_F(DebugAutopilotTest, FrameLimitCountsMenuFramesToo)
{
    // Frame 1 is Start's; frames 2..5 in the menus; race frames from 6. The
    // lap ends on race frame 30 (frame 35); the limit falls on frame 40.
    const int32_t lap = m_oval.lapLength;
    // This uses the same one-lap-per-30 speed as above, so five laps cannot finish before the
    // 40-frame limit.
    Start({{"autopilot.speed", std::to_string(lap).c_str()}, {"autopilot.laps", "5"},
           {"autopilot.max_frames", "40"}});
    g_RaceSeries = 1;
    g_RacePhase = 2;
    StderrCapture first;
    // Menu frames do not drive the car, but they still count toward max_frames.
    for (int frame = 2; frame <= 5; frame++) {
        Frame(kSceneMenus);
    }
    for (int frame = 6; frame <= 35; frame++) {
        ASSERT_EQ(RaceFrame(), 1);
    }
    EXPECT_EQ(first.take(), "zorv-port: autopilot start point=1 course=0 series=1 hz=30 direction=1\n" +
                                LapLine(1, 5, (uint64_t)lap));
    StderrCapture then;
    for (int frame = 36; frame <= 39; frame++) {
        ASSERT_EQ(RaceFrame(), 1);
    }
    EXPECT_EQ(DebugAutopilotShouldExit(), 0);
    EXPECT_EQ(then.take(), "");
    StderrCapture limit;
    // Frame 40 reaches the limit: it prints the failure with the laps done so far and sets the
    // exit flag.
    Frame(kSceneRace);
    EXPECT_EQ(limit.take(), "zorv-port: autopilot result=failed frame limit laps=1\n");
    EXPECT_EQ(DebugAutopilotShouldExit(), 1);
    StderrCapture after;
    // After the failure the hook hands the car back, and no later frame prints anything.
    EXPECT_EQ(g_DebugPlayerUpdate(&g_PlayerCar), 0);
    Frame(kSceneRace);
    EXPECT_EQ(after.take(), "");
}

TEST_F(DebugAutopilotTest, ARoadThatCannotBeDrivenStopsTheRunOnce)
{
    // Point 1's segment toward point 2 becomes 0 long in the installed road
    // (the installer refuses such a road; the memory changes under it).
    LeWrite16(m_oval.road.data() + 4 + 24 * kStartPoint + 22, 0);
    Start({});
    g_RaceSeries = 1;
    g_RacePhase = 2;
    StderrCapture first;
    // The first racing frame prints the start line and the failure together, and the hook still
    // answers 1 for that frame.
    EXPECT_EQ(RaceFrame(), 1);
    EXPECT_EQ(first.take(), "zorv-port: autopilot start point=1 course=0 series=1 hz=30 direction=1\n"
                            "zorv-port: autopilot result=failed invalid route\n");
    EXPECT_EQ(DebugAutopilotShouldExit(), 1);
    StderrCapture next;
    EXPECT_EQ(RaceFrame(), 0);
    EXPECT_EQ(next.take(), "");
    // The failed route leaves the car where it stood.
    EXPECT_EQ(g_PlayerCar.x, kStartX);
}

TEST_F(DebugAutopilotTest, ShortTracksAreLeftToThePhysics)
{
    Start({});
    g_RacePhase = 2;
    // With no track installed, the hook answers 0 and stays silent.
    UninstallTrackData();
    StderrCapture err;
    EXPECT_EQ(RaceFrame(), 0);
    // A one-point road: a 4-byte count of 1 followed by a single encoded 24-byte record.
    std::vector<uint8_t> road(4 + 24);
    LeWrite32(road.data(), 1);
    TrackPoint p = {};
    p.segmentLength = 100;
    TrackPointEncode(&p, road.data() + 4);
    ASSERT_EQ(InstallTrackPoints(road.data(), road.size()), 1);
    // A single point is still not routed, so the physics keeps the car and the exit flag stays
    // clear.
    EXPECT_EQ(RaceFrame(), 0);
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(DebugAutopilotShouldExit(), 0);
    UninstallTrackData();
}

TEST_F(DebugAutopilotTest, EachRaceStartsItsRouteWhereTheCarStands)
{
    Start({});
    g_RaceSeries = 1;
    g_RacePhase = 2;
    StderrCapture err;
    for (int frame = 0; frame < 3; frame++) {
        RaceFrame();
    }
    // Three frames from point 1 toward point 2: 500 + 400 = 900.
    EXPECT_EQ(g_PlayerCar.x, 900);
    // A restart puts the car back on the grid without leaving the race.
    g_RacePhase = 0;
    PutCarAt(kStartPoint);
    // A phase-0 frame holds the car and drops the route, so the next racing frame starts again
    // from point 1 and moves only 133.
    EXPECT_EQ(RaceFrame(), 1);
    g_RacePhase = 2;
    RaceFrame();
    EXPECT_EQ(g_PlayerCar.x, kStartX + 133);
    // Leaving the race (here by a finish) forgets the route too; the next
    // race starts at point 3.
    Frame(kSceneReplay);
    PutCarAt(3);
    RaceFrame();
    // Point 3 is at x = 1500, so the new route starts there and moves 133.
    EXPECT_EQ(g_PlayerCar.x, 1500 + 133);
    const std::string line = "zorv-port: autopilot start point=1 course=0 series=1 hz=30 direction=1\n";
    // Three start lines in all, one per route, each naming the point the car stood on.
    EXPECT_EQ(err.take(), line + line + "zorv-port: autopilot race finished=1 target=0\n" +
                              "zorv-port: autopilot start point=3 course=0 series=1 hz=30 direction=1\n");
}

TEST_F(DebugAutopilotTest, ReadPointWrapsTheIndexAndReadsTheLengthUnsigned)
{
    // Point 2 made 40,000 long and its heading given bits above the twelve.
    uint8_t *two = m_oval.road.data() + 4 + 24 * 2;
    // Offset 22 is the length and offset 10 the heading. 40000 does not fit a signed 16-bit value,
    // and 4096 + 5 sets a bit above the twelve heading bits.
    LeWrite16(two + 22, 40000);
    LeWrite16(two + 10, 4096 + 5);
    // Point 23 is the oval's last record, and its fields are read raw as the expectation for index
    // -1.
    const uint8_t *last = m_oval.road.data() + 4 + 24 * 23;
    struct Case {
        int32_t index, x, z, heading, length;
    };
    // Indices wrap modulo the 24 points: 26 and -22 both land on 2, and -1 lands on 23. The
    // heading keeps only its low twelve bits (4101 gives 5), and 40000 stays positive.
    const Case kCases[] = {
        {2, 1000, kStraightZ, 5, 40000},
        {26, 1000, kStraightZ, 5, 40000},
        {-22, 1000, kStraightZ, 5, 40000},
        {-1, LeReadS32(last), LeReadS32(last + 4), LeReadS16(last + 10), LeReadS16(last + 22)},
        {1, kStartX, kStraightZ, 0, 500},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        DebugRoutePoint p = {};
        // ReadPoint gets null as its first argument throughout; the values come from the installed
        // road.
        ReadPoint(nullptr, c.index, &p);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.z, c.z);
        EXPECT_EQ(p.heading, c.heading);
        EXPECT_EQ(p.segmentLength, c.length);
    }
    UninstallTrackData();
    // The non-zero starting fields show that every output is zeroed when no road is installed.
    DebugRoutePoint p = {1, 1, 1, 1};
    ReadPoint(nullptr, 5, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.heading, 0);
    EXPECT_EQ(p.segmentLength, 0);
}

} // namespace
