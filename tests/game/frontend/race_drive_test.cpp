// A player driving a race on the builder disc: the scenario's direct boot
// into a time-attack race on course 0, no autopilot, real main-loop passes
// with each pass's buttons written into the first pad's packet (read at the
// end of the pass, so the race sees them one frame later). CROSS, from the
// green light or held through the countdown, pulls the car down the
// straight from the grid and over the line; LEFT or RIGHT held for a second
// takes it off the centre line to that side.
#include "game/car/car_state.h"
#include "game/menu/pad_state.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "port/base/runtime_config.h"
#include "port/scenario_local.h"
#include "tests/game/frontend/frontend_harness.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zvtest::FrontendHarness;

constexpr int32_t kCountdownLimit = 2000; // passes from the boot to the green light
constexpr int32_t kFramesASecond = 25;    // race frames: two display frames of the 50 Hz disc each

struct DriveRun {
    std::vector<CarState> cars; // [k]: the player's car after k frames with the buttons
    std::string log;
};

class RaceDrive : public ::testing::Test {
protected:
    void SetUp() override { ScenarioResetForTests(); }
    void TearDown() override
    {
        ScenarioResetForTests();
        RuntimeConfigReset();
        g_PlayerCar = CarState{};
    }

    // Boots into the race (on a track point when one is given), waits for
    // the green light (holding CROSS through the countdown when asked), then
    // holds buttons(k) for frames frames.
    static DriveRun Drive(const char *startPoint, bool crossInCountdown, int32_t frames,
                          const std::function<uint16_t(int32_t)> &buttons)
    {
        DriveRun run;
        FrontendHarness harness; // a fresh settings store
        Store("race.enabled", "1");
        Store("boot.direct", "1");
        Store("race.mode", "time-attack");
        Store("race.course", "0");
        if (startPoint != nullptr) {
            Store("start.player_track_point", startPoint);
        }
        harness.Start(zvtest::FrontendDisc().cuePath);
        harness.RunUntil([] { return g_SceneId == kSceneRace && g_RacePhase == kRacePhaseCountdown; },
                         kCountdownLimit);
        EXPECT_EQ(g_RacePhase, kRacePhaseCountdown) << "no countdown";
        harness.Run({{kCountdownLimit, crossInCountdown ? (uint16_t)kPadCross : (uint16_t)0}},
                    [] { return g_RacePhase == kRacePhaseRacing; });
        EXPECT_EQ(g_RacePhase, kRacePhaseRacing) << "the countdown did not end";
        EXPECT_EQ(g_DebugPlayerUpdate, nullptr) << "the autopilot drives";
        for (int32_t k = 0; k <= frames && g_SceneId == kSceneRace; k++) {
            harness.Pass(buttons(k));
            run.cars.push_back(g_PlayerCar);
        }
        run.log = harness.errors();
        return run;
    }
};

int64_t Travelled(const DriveRun &run, int32_t frames)
{
    return RivalRaceDistance(&run.cars[(size_t)frames]) - RivalRaceDistance(&run.cars[0]);
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        count++;
    }
    return count;
}

// How far CROSS alone takes the disc's car (CarSpecBuilderDiscCar in
// tools/asset_builder/car_spec_builder.h: automatic, first gear up to speed
// 617), worked by hand from its figures and the car-motion rules:
// - First gear's torque row is the curve over its ratio 130 times its torque
//   scale 10 %, 13. The curve's points lie 600 rpm apart and rise from
//   10,000, so below the 8000 rpm rev limit the engine turns at least
//   10000 / 13 / 10 = 76 rpm a frame harder at full throttle.
// - Against it: rpm / 256 <= 31, and the air, s x s / 2000 for s km/h
//   (speed x 160 / 1168), below 5 under first gear's change-up speed 617
//   (84 km/h); on a straight without steering nothing else. So the rpm climbs
//   at least 40 a frame: 40 (n - 2) after n frames from the green light (the
//   pad is read a frame late, and the standing start's first frame idles).
// - The wheels push with thrust = drive factor x rpm >> 17, first gear's
//   factor ((130 x 1168 / 160) x 3 / 50 x 2^17) / 10000 = 734; each frame
//   speed = speed x 94 / 100 + thrust, and the car moves 16 x speed x 6 /
//   1280 = 3 x speed / 40 along its heading.
// - Step by step: after 40 frames speed >= 73 with 59 covered; 60: 142, 212;
//   80: 217, 474; 100: 290, 848; 130: 402, 1617. Second gear, once the car
//   changes up, pulls harder than these: the change leaves 617 x 10000 /
//   1387 = 4448 rpm, a thrust of 1087 x 4448 >> 17 = 36 (28 at frame 130).
// - CROSS held through the countdown revs the engine up to 8000 at most, so
//   the standing start's wheelspin is at most (8000 - 6000, the curve's peak)
//   x 10000 / 8000 x (30000 / 20 / 500) = 7500, used up by at least 256 + 32
//   a frame: 27 frames before the figures above start, the rpm then already
//   above theirs.
// So 4 s (and the wheelspin) cover at least 848 (800 asked), and by frame 130
// the car has reached the first bend, 1600 ahead of its grid place (the line
// lies at point 3, x = 1500, the grid place 100 behind it; the bend starts
// at point 0). Beyond that the figures stop: a car that does not steer meets
// the bend's edge, which holds it back, so 10 s ask for the bend.
constexpr int64_t kAfterFourSeconds = 800;
constexpr int64_t kToTheFirstBend = 1600;
constexpr int32_t kLaunchWheelspin = 27;

TEST_F(RaceDrive, CrossPullsTheCarDownTheStraightAndOverTheLine)
{
    const struct {
        const char *name;
        bool inCountdown;
        int32_t wheelspin;
    } cases[] = {
        {"CROSS from the green light", false, 0},
        {"CROSS through the countdown", true, kLaunchWheelspin},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DriveRun run =
            Drive(nullptr, c.inCountdown, 10 * kFramesASecond, [](int32_t) { return (uint16_t)kPadCross; });
        ASSERT_EQ(run.cars.size(), (size_t)(10 * kFramesASecond + 1)) << "the race ended early";
        EXPECT_GE(Travelled(run, 4 * kFramesASecond + c.wheelspin), kAfterFourSeconds);
        EXPECT_GE(Travelled(run, 10 * kFramesASecond), kToTheFirstBend);
        // The grid place is 150 before the line: the run crosses it once,
        // the lap begun logged.
        EXPECT_EQ(run.cars.back().lap, 1);
        EXPECT_EQ(Count(run.log, "zorv race: lap 1 of 3 begins\n"), 1u) << run.log;
        EXPECT_EQ(Count(run.log, "zorv race: "), 1u) << run.log;
    }
}

// From the centre line at point 4 (halfway between the two arcs' centres)
// on the first straight, CROSS held, the side button as well from frame 25
// to 50, the car's side of the centre line at frame 75, still on the
// straight. The straight runs 2048 (the radius) on the -z side of the arcs'
// centres (the disc's oval: straights of 4000, wherever the course puts it);
// the race goes toward -x there (its distance grows as x falls), and as y
// grows downward a car facing -x has -z on its left.
TEST_F(RaceDrive, LeftOrRightTakesTheCarToThatSideOfTheCentreLine)
{
    const TrackOvalSpec oval = TrackOvalRivalRaceSpec();
    const TrackOvalBuilt &disc = AssetCourseOval(0);
    const int32_t middleX = (disc.arcCenterX[0] + disc.arcCenterX[1]) / 2;
    const int32_t straightEndX = middleX - oval.straightLength / 2;
    const int32_t centreZ = disc.arcCenterZ[0] - oval.radius;
    constexpr int32_t kSideFrom = 25, kSideTo = 50, kLook = 75, kOffLine = 20;
    const struct {
        const char *name;
        uint16_t side;
        int32_t sign; // -1 left of the line, 1 right, 0 on it
    } cases[] = {
        {"cross alone", 0, 0},
        {"cross and left", kPadLeft, -1},
        {"cross and right", kPadRight, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t side = c.side;
        const DriveRun run = Drive("4", false, kLook, [side](int32_t k) {
            return (uint16_t)(kPadCross | (k >= kSideFrom && k < kSideTo ? side : 0));
        });
        ASSERT_EQ(run.cars.size(), (size_t)kLook + 1);
        EXPECT_EQ(run.cars[0].x, middleX);
        EXPECT_EQ(run.cars[0].z, centreZ);
        const CarState &car = run.cars.back();
        ASSERT_GT(car.x, straightEndX) << "past the straight";
        EXPECT_LT(car.x, run.cars[0].x - 500) << "the car hardly moved";
        const int32_t off = car.z - centreZ;
        if (c.sign < 0) {
            EXPECT_LT(off, -kOffLine);
        } else if (c.sign > 0) {
            EXPECT_GT(off, kOffLine);
        } else {
            EXPECT_EQ(off, 0);
        }
    }
}

} // namespace
