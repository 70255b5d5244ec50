// The player car driven round the oval builder's course (straights of 16000,
// long enough for top gear) from the standing start by a pad script: each
// frame writes the controller packet and runs the pad update, as the main
// loop does, then steps the car. Auto-steer keeps it on the road; at top
// speed it meets the arcs' edges, which the lap survives.
#include "data/track_pack.h"
#include "game/car/car_drivetrain.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/math/game_math.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/track/track_model.h"
#include "game/track/track_points.h"
#include "tests/game/car_spec_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Digital-pad preset 0: cross accelerates, R1 or R2 shifts up, L1 or L2
// down.
constexpr uint16_t kAccelerate = kPadCross;
constexpr uint16_t kShiftUp = kPadR1;
constexpr uint16_t kShiftDown = kPadL1;

class PlayerCarDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        UninstallTrackData();
        m_spec.straightLength = 16000;
        m_spec.straightPoints = 32;
        m_built = TrackOvalBuild(m_spec);
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        InstallCarSpec(CarSpecBuilderSpec{});
        ResetPadState();
        LoadPadButtonMapping(0, 0);
        g_GrandPrixSeries = 0;
        g_GrandPrixMode = 0;
        g_CarTable = nullptr;
        g_RandomSeed = 0;
        g_AnimTimer = 0;
        for (CarState &rival : g_Cars) {
            rival = CarState{};
            rival.route = -1;
        }
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_RacePhase = 0;
        g_PlayerAutoSteer = 0;
        g_PlayerCar = CarState{};
        ResetPadState();
        UninstallTrackData();
    }

    static void Feed(uint16_t buttons)
    {
        const uint16_t low = (uint16_t)~buttons;
        const uint8_t packet[kPadPacketSize] = {0, kPadTypeDigital, (uint8_t)(low >> 8), (uint8_t)(low & 0xFF),
                                                0xFF, 0xFF, 0xFF, 0xFF};
        memcpy(g_PadBuffers[0], packet, sizeof(packet));
        UpdatePadState();
    }

    // Start-up, a countdown revving the engine (the car must not move),
    // then the green light with auto-steer on.
    void Start(int32_t transmission)
    {
        g_PlayerCar.player.transmission = (int16_t)transmission;
        InitPlayerCar(&g_PlayerCar);
        const int32_t x = g_PlayerCar.x;
        const int32_t z = g_PlayerCar.z;
        g_RacePhase = 1;
        for (int f = 0; f < 40; f++) {
            Frame(kAccelerate);
        }
        EXPECT_EQ(g_PlayerCar.x, x);
        EXPECT_EQ(g_PlayerCar.z, z);
        EXPECT_EQ(g_PlayerCar.speed, 0);
        EXPECT_GT(g_EngineRpm, 2000) << "the engine revs before the start";
        g_RacePhase = 2;
        g_PlayerAutoSteer = 1;
        BeginCarStandingStart(&g_PlayerCar);
        m_unwrapped = 0;
        m_lastLap = g_PlayerCar.lapPosition;
        m_maxThrust = 0;
    }

    // One frame: the pad, then the car.
    void Frame(uint16_t buttons)
    {
        Feed(buttons);
        UpdatePlayerCar(&g_PlayerCar);
        g_AnimTimer++;
    }

    // The ranges every frame keeps, and the lap distance carried across
    // the line.
    void CheckFrame(void)
    {
        const CarState &c = g_PlayerCar;
        ASSERT_GE(c.player.engineRpm, 0);
        ASSERT_LE(c.player.engineRpm, kCarEngineRpmMax);
        ASSERT_GE(g_EngineRpm, 500);
        ASSERT_LE(g_EngineRpm, 8000);
        ASSERT_NE(c.route, -1) << "the car left the road";
        if (c.thrust > m_maxThrust) {
            m_maxThrust = c.thrust;
        }
        ASSERT_GE(c.speed, 0);
        ASSERT_LE(c.speed, m_maxThrust * 100 / 6 + 1);
        int32_t step = c.lapPosition - m_lastLap;
        if (step < -m_built.lapLength / 2) {
            step += m_built.lapLength;
        }
        ASSERT_GE(step, 0) << "the lap distance fell";
        m_unwrapped += step;
        m_lastLap = c.lapPosition;
    }

    TrackOvalSpec m_spec;
    TrackOvalBuilt m_built;
    int64_t m_unwrapped = 0;
    int32_t m_lastLap = 0;
    int32_t m_maxThrust = 0;
};

TEST_F(PlayerCarDrive, AutomaticLapAtFullThrottle)
{
    Start(0);
    int upshifts = 0;
    int topGear = 1;
    int frames = 0;
    for (; frames < 4000 && m_unwrapped <= m_built.lapLength; frames++) {
        const CarState before = g_PlayerCar;
        const int32_t cooldown = g_AutoShiftCooldown;
        const int32_t up = CarSpecI16(g_CarSpec, kCarSpecShiftPoints + 4 * (before.player.gear - 1) + 2);
        const int32_t down = CarSpecI16(g_CarSpec, kCarSpecShiftPoints + 4 * (before.player.gear - 1));
        Frame(kAccelerate);
        ASSERT_NO_FATAL_FAILURE(CheckFrame());
        const int32_t gear = g_PlayerCar.player.gear;
        const int32_t free = before.hopState == 0 && cooldown < 1 && before.player.shiftFrames <= 0;
        const int32_t due = free && before.speed >= down && before.speed > up && before.player.gear < 6;
        ASSERT_EQ(gear == before.player.gear + 1, due == 1)
            << "frame " << frames << " speed " << before.speed << " cooldown " << cooldown << " gear "
            << before.player.gear;
        ASSERT_LE(gear, 6);
        upshifts += gear > before.player.gear;
        topGear = gear > topGear ? gear : topGear;
    }
    EXPECT_GT(m_unwrapped, m_built.lapLength) << "one lap in " << frames << " frames";
    EXPECT_GE(upshifts, 5);
    EXPECT_EQ(topGear, 6);
}

// Shift presses (R1 up, L1 down) on scripted frames: the gear changes on
// exactly those frames.
TEST_F(PlayerCarDrive, ManualGearsOnThePressFrames)
{
    Start(1);
    const struct {
        int frame;
        uint16_t button;
    } presses[] = {{60, kShiftUp}, {110, kShiftUp}, {160, kShiftUp}, {220, kShiftDown}, {280, kShiftUp},
                   {340, kShiftUp}, {400, kShiftUp}};
    size_t next = 0;
    int32_t expected = 1;
    for (int frame = 0; frame < 3000 && m_unwrapped <= m_built.lapLength; frame++) {
        uint16_t buttons = kAccelerate;
        const int pressed = next < sizeof(presses) / sizeof(presses[0]) && presses[next].frame == frame;
        if (pressed) {
            buttons |= presses[next].button;
            expected += presses[next].button == kShiftUp ? 1 : -1;
            next++;
        }
        Frame(buttons);
        ASSERT_NO_FATAL_FAILURE(CheckFrame());
        ASSERT_EQ(g_PlayerCar.player.gear, expected) << "frame " << frame;
    }
    EXPECT_EQ(next, sizeof(presses) / sizeof(presses[0]));
    EXPECT_GT(m_unwrapped, m_built.lapLength);
}

// The generator reset between them, two runs end in the same state.
TEST_F(PlayerCarDrive, RunsRepeatFromTheSameSeed)
{
    CarState ends[2];
    int32_t shown[2];
    for (int run = 0; run < 2; run++) {
        g_RandomSeed = 0;
        g_AnimTimer = 0;
        Start(0);
        for (int frame = 0; frame < 1200; frame++) {
            Frame(frame % 300 < 250 ? kAccelerate : (uint16_t)g_PadButtonMapping.digital[kPadSlotBrake]);
        }
        ends[run] = g_PlayerCar;
        shown[run] = g_EngineRpm;
    }
    EXPECT_EQ(memcmp(&ends[0], &ends[1], sizeof(CarState)), 0);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_GT(ends[0].lapBase, 5000) << "the runs went somewhere";
}

} // namespace
