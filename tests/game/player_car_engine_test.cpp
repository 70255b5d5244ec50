// The player's engine as shown and heard, the tachometer lamps, tilt and
// landing, with the builder's specification (rev limit 8000, redline 7500).
#include "game/car/car_drivetrain.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/math/game_math.h"
#include "game/race/race_hud.h"
#include "game/race/race_hud_local.h"
#include "game/race/race_state.h"
#include "game/sound/sound_state.h"
#include "game/track/env_script.h"
#include "game/track/track_points.h"
#include "tests/game/car_spec_fixture.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

class PlayerCarEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Install(CarSpecBuilderSpec{});
        g_RacePhase = 2;
        g_AnimTimer = 0;
        g_EngineRpm = 0;
        g_EngineRpmJitter = 0;
        g_TachoShiftLightOn = 0;
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_RacePhase = 0;
        g_AnimTimer = 0;
        g_EngineRpm = 0;
        g_EnvScriptClock = 0;
    }
    void Install(const CarSpecBuilderSpec &spec)
    {
        InstallCarSpec(spec);
        car = CarState{};
        car.player.gear = 2;
        PrepareCarPerformance(&car.player);
    }
    // The next Random15 values from seed s, drawn with the game's generator.
    static std::vector<int32_t> Draws(uint32_t s, int n)
    {
        g_RandomSeed = s;
        std::vector<int32_t> out;
        for (int i = 0; i < n; i++) {
            out.push_back(Random15());
        }
        g_RandomSeed = s;
        return out;
    }
    CarState car{};
};

TEST_F(PlayerCarEngine, ShownRpmFollowsTheEngineWithinLimits)
{
    struct Case {
        int32_t shown;
        int32_t rpm;
        int16_t shiftFrames;
        int32_t expected;
    } cases[] = {
        {1000, 5000, 0, 2000}, // a quarter of the way
        {1000, 5000, 4, 3000}, // half while a shift runs
        {1000, 1003, 0, 1000},
        {8000, 9000, 0, 8000}, // the rev limit
        {600, 100, 0, 500}, // the floor
        {7990, 8100, 0, 8000},
    };
    for (const Case &c : cases) {
        g_EngineRpm = c.shown;
        car.player.engineRpm = c.rpm;
        car.player.shiftFrames = c.shiftFrames;
        UpdatePlayerEnginePresentation(&car);
        EXPECT_EQ(g_EngineRpm, c.expected) << c.shown << " " << c.rpm;
        EXPECT_EQ(g_EngineRpmSnapshot, c.expected);
    }
    // A rev limit below 500: the limit first, then the floor.
    CarSpecBuilderSpec spec;
    spec.revLimit = 400;
    Install(spec);
    g_EngineRpm = 300;
    car.player.engineRpm = 300;
    UpdatePlayerEnginePresentation(&car);
    EXPECT_EQ(g_EngineRpm, 500);
}

TEST_F(PlayerCarEngine, LimiterShakeAndShiftLight)
{
    car.player.engineRpm = 8000;
    car.player.throttle = 256;
    car.player.gear = 6;
    for (int32_t anim = 0; anim < 8; anim++) {
        g_EngineRpm = 8000;
        g_AnimTimer = anim;
        const std::vector<int32_t> r = Draws(1234u + (uint32_t)anim, 1);
        UpdatePlayerEnginePresentation(&car);
        EXPECT_EQ(g_TachoShiftLightOn, (anim >> 1) & 1) << anim;
        EXPECT_EQ(g_EngineRpmJitter, (r[0] % 150) / 2) << anim;
        EXPECT_EQ(g_LastEngineVoiceRequest.speed, 8000 + g_EngineRpmJitter);
    }
    // 101 below the limit or the throttle at 128: no light, no shake.
    for (int32_t k = 0; k < 2; k++) {
        g_EngineRpm = k == 0 ? 7899 : 8000;
        car.player.engineRpm = g_EngineRpm;
        car.player.throttle = k == 0 ? 256 : 128;
        g_AnimTimer = 2;
        UpdatePlayerEnginePresentation(&car);
        EXPECT_EQ(g_TachoShiftLightOn, 0) << k;
        EXPECT_EQ(g_EngineRpmJitter, 0) << k;
    }
}

// With the engine at 0 rpm the needle shakes on frames with bit 3 of the
// animation timer: e = rsin(r & 0xFFF) x 150, jitter e >> 12 from e = 4096,
// heard loaded while e < 151552.
TEST_F(PlayerCarEngine, StalledEngineShakesWithTheSeed)
{
    car.player.engineRpm = 0;
    car.player.throttle = 256;
    int loadedSeen = 0;
    int freeSeen = 0;
    for (uint32_t seed = 0; seed < 64; seed++) {
        g_EngineRpm = 500;
        g_AnimTimer = 8;
        const std::vector<int32_t> r = Draws(seed * 7919u, 1);
        const int32_t e = rsin(r[0] & 0xFFF) * 150;
        UpdatePlayerEnginePresentation(&car);
        EXPECT_EQ(g_EngineRpmJitter, e >= 4096 ? e >> 12 : 0) << seed;
        const int32_t loaded = e < 151552 ? 1 : 0;
        EXPECT_EQ(g_LastEngineVoiceRequest.variant, loaded) << seed;
        EXPECT_EQ(g_LastEngineVoiceRequest.speed, 500 + g_EngineRpmJitter) << seed;
        loadedSeen += loaded;
        freeSeen += 1 - loaded;
    }
    EXPECT_GT(loadedSeen, 0);
    EXPECT_GT(freeSeen, 0);
    // Frames without bit 3: no shake, not loaded, no draw.
    g_AnimTimer = 7;
    g_RandomSeed = 99;
    UpdatePlayerEnginePresentation(&car);
    EXPECT_EQ(g_EngineRpmJitter, 0);
    EXPECT_EQ(g_LastEngineVoiceRequest.variant, 0);
    EXPECT_EQ(g_RandomSeed, 99u);
}

// Redline 7500: from 7500 loaded, 5500..7499 by the generator's low bit,
// below not; gear 1 always. Heard loaded only with the throttle open and,
// for a manual gearbox, no shift running.
TEST_F(PlayerCarEngine, LoadedFlagByBand)
{
    struct Case {
        const char *name;
        int16_t gear;
        int32_t rpm;
        int16_t throttle;
        int16_t transmission;
        int16_t shiftFrames;
        int32_t loaded; // -1: the generator's low bit
    } cases[] = {
        {"redline", 2, 7500, 200, 0, 0, 1},
        {"below the band", 2, 5499, 200, 0, 0, 0},
        {"band bottom", 2, 5500, 200, 0, 0, -1},
        {"band top", 2, 7499, 200, 0, 0, -1},
        {"gear 1 low", 1, 1000, 200, 0, 0, 1},
        {"throttle closed", 1, 1000, 0, 0, 0, 0},
        {"manual shifting", 1, 1000, 200, 1, 3, 0},
        {"automatic shifting", 1, 1000, 200, 0, 3, 1},
    };
    for (const Case &c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            g_EngineRpm = c.rpm;
            car.player.engineRpm = c.rpm;
            car.player.gear = c.gear;
            car.player.throttle = c.throttle;
            car.player.transmission = c.transmission;
            car.player.shiftFrames = c.shiftFrames;
            const std::vector<int32_t> r = Draws(seed, 1);
            UpdatePlayerEnginePresentation(&car);
            const int32_t expected = c.loaded >= 0 ? c.loaded : (r[0] & 1);
            EXPECT_EQ(g_LastEngineVoiceRequest.variant, expected) << c.name << " " << seed;
            EXPECT_EQ(car.player.lastGear, c.gear);
        }
    }
}

// The lamps the environment clock gives reach the HUD as the dial's colour
// table and brightness: dark dial table 13288 at 128; coming on: 32 for the
// first 32 frames, then the level; lit: 13224 at 128; going off: 128 less
// the frames, down to 32. The shift light is the tile queued last.
class PlayerCarTachometer : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        InstallCarSpec(CarSpecBuilderSpec{});
        g_PlayerCar = CarState{};
        BuildRaceHudPrims(1);
        BuildTachoNeedleQuad();
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_EnvScriptClock = 0;
        g_EngineRpm = 0;
        g_EngineRpmJitter = 0;
        g_TachoShiftLightOn = 0;
        FrameContextTest::TearDown();
    }
};

TEST_F(PlayerCarTachometer, TachometerLampsFollowTheClock)
{
    struct Case {
        int32_t mode;
        int32_t clock;
        int32_t dialClut;
        int32_t brightness;
    } cases[] = {
        {0, 4435, 13288, 128}, {0, 4436, 13224, 32},   {0, 4563, 13224, 127}, {0, 4564, 13224, 128},
        {0, 21535, 13224, 128}, {0, 21536, 13224, 128}, {0, 21663, 13224, 32}, {0, 21664, 13288, 128},
        {3, 5000, 13288, 128},  {1, 5000, 13224, 128},  {0, -5, 13288, 128},
    };
    g_EngineRpm = 3000;
    g_EngineRpmJitter = 20;
    g_TachoShiftLightOn = 1;
    const SpritePacket *dial = &s_RaceHudSlots[1].dial;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.clock);
        UseContext(1);
        g_EnvScriptClock = c.clock;
        DrawPlayerTachometer(c.mode);
        const std::vector<zvtest::OtPacket> packets = Packets();
        ASSERT_FALSE(packets.empty());
        EXPECT_EQ(packets[0].words[0], zvtest::Colour(0x60, 255, 32, 32));
        bool dialLinked = false;
        for (const zvtest::OtPacket &p : packets) {
            dialLinked = dialLinked || p.address == dial;
        }
        EXPECT_TRUE(dialLinked);
        EXPECT_EQ(dial->clut, c.dialClut);
        EXPECT_EQ(dial->r0, c.brightness);
    }
}

TEST_F(PlayerCarEngine, TiltUnderThrottleAndBrake)
{
    struct Case {
        const char *name;
        int16_t phase;
        int16_t tilt;
        int16_t hop;
        int32_t rpm;
        int16_t throttle;
        int16_t brake;
        int16_t shiftFrames;
        int32_t speed;
        int16_t transmission;
        int16_t expected;
    } cases[] = {
        {"before the start", 1, -20, 0, 0, 0, 0, 0, 0, 0, 8},
        {"in the air", 2, -20, 1, 8000, 256, 0, 0, 500, 0, -15},
        {"at the redline", 2, -20, 0, 7500, 129, 0, 0, 500, 0, -24},
        {"floor automatic", 2, -43, 0, 7500, 129, 0, 0, 500, 0, -45},
        {"floor manual", 2, -43, 0, 7500, 129, 0, 0, 500, 1, -40},
        {"redline with a shift tips forward", 2, -20, 0, 7500, 256, 0, 2, 500, 0, -18},
        {"coasting settles", 2, -20, 0, 3000, 0, 0, 0, 500, 0, -15},
        {"braking tips forward", 2, 7, 0, 3000, 0, 129, 0, 500, 0, 8},
        {"braking slowly settles", 2, 4, 0, 3000, 0, 129, 0, 80, 0, 3},
    };
    for (const Case &c : cases) {
        g_RacePhase = c.phase;
        car.tilt = c.tilt;
        car.hopState = c.hop;
        car.player.engineRpm = c.rpm;
        car.player.throttle = c.throttle;
        car.brake = c.brake;
        car.player.shiftFrames = c.shiftFrames;
        car.speed = c.speed;
        car.player.transmission = c.transmission;
        UpdatePlayerTilt(&car);
        EXPECT_EQ(car.tilt, c.expected) << c.name;
    }
}

// A drop (hop state 2) then a fall (state 3) onto the road: the landing
// pose, cue 14 after more than 18 frames, and the recovery after more than
// 2 frames in motion state 0.
TEST_F(PlayerCarEngine, LandingStartsTheRecovery)
{
    struct Case {
        int32_t frames; // hop frames when the car lands
        int16_t phase;
        int32_t motion;
        int32_t cue;
        int32_t recovery;
    } cases[] = {
        {19, 2, 0, 1, 1}, {18, 2, 0, 0, 1}, {2, 2, 0, 0, 0}, {3, 2, 0, 0, 1},
        {19, 3, 1, 0, 1}, {18, 3, 1, 0, 0}, {10, 2, 1, 0, 0},
    };
    for (const Case &c : cases) {
        g_RacePhase = c.phase;
        car = CarState{};
        car.player.gear = 2;
        car.player.motionState = c.motion;
        car.speed = 500;
        car.travelHeading = 777;
        car.player.spinRate = 50;
        // Falling: y = ((n - v)^2 x 216) / 100 + base reaches the ground at
        // frame n when v = n - 1 and the ground is base + 2.
        car.hopState = 3;
        car.hopVelocity = 0;
        car.hopBaseY = 0;
        car.hopFrames = (int16_t)(c.frames - 1);
        const int32_t groundY = (c.frames * c.frames * 216) / 100;
        const int32_t cues = g_SoundCueLog.count;
        UpdatePlayerJump(&car, groundY);
        ASSERT_EQ(car.hopState, 0) << c.frames;
        EXPECT_EQ(car.y, groundY + 8) << c.frames;
        EXPECT_EQ(car.kickKind, 1) << c.frames;
        EXPECT_EQ(g_SoundCueLog.count, cues + c.cue) << c.frames << " " << c.phase;
        if (c.cue) {
            EXPECT_EQ(SoundCueLogLast(), 14);
        }
        if (c.recovery) {
            EXPECT_EQ(car.player.motionState, kCarMotionRecovery) << c.frames;
            EXPECT_EQ(g_ShiftSoundLevel, c.frames & 63) << c.frames;
            EXPECT_EQ(car.player.recoveryDirection, 777);
            EXPECT_EQ(car.player.recoveryMomentum, 0);
            EXPECT_EQ(car.player.spinRate, 0);
        } else {
            EXPECT_EQ(car.player.motionState, c.motion) << c.frames;
            EXPECT_EQ(g_ShiftSoundLevel, 0) << c.frames;
        }
    }
    g_ShiftSoundLevel = 0;
}

} // namespace
