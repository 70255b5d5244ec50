// The player car's motion states against steps worked by hand, with the
// hand-worked specification (tires 0: spin resistance 450 x 14 = 6300; steering
// grip response 800).
#include "game/car/car_drivetrain.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/race/race_state.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_state.h"
#include "game/track/track_points.h"
#include "tests/game/car_spec_fixture.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

class CarMotion : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_trackPointCount = g_TrackPointCount;
        g_TrackPointCount = 0;
        Install(HandWorkedCarSpec());
        g_RacePhase = 2;
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_TrackPointCount = m_trackPointCount;
        g_RacePhase = 0;
    }

    void Install(const CarSpecBuilderSpec &spec)
    {
        InstallCarSpec(spec);
        car = CarState{};
        car.player.driveScale = 1;
        car.player.gear = 1;
        car.player.lastGear = 1;
        PrepareCarPerformance(&car.player);
        g_GripLossTimer = 0;
        g_DragScale = 1000;
    }

    CarState car{};
    int32_t m_trackPointCount = 0;
};

TEST_F(CarMotion, TravelVelocity)
{
    struct Case {
        int32_t heading;
        int32_t speed, thrust;
        int32_t speedOut, travelOut;
    };
    // Heading = travel = 0: vx = 0, vz = (4096 x 1000 / 4 + 4096 x 100) / 100;
    // speed += (4096 x 4096 / 4096) x 100 / 4096 = 100; travel 1024 -
    // Atan2(0, +) = 0. Heading 1024: the same along x, travel 1024 - 0.
    const Case cases[] = {
        {0, 1000, 100, 1100, 0},
        {1024, 1000, 100, 1100, 1024},
        {1024, 1000, -100, 900, 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        car.heading = c.heading;
        car.travelHeading = c.heading;
        car.speed = c.speed;
        car.thrust = c.thrust;
        UpdateCarTravelVelocity(&car);
        EXPECT_EQ(car.speed, c.speedOut);
        EXPECT_EQ(car.travelHeading, c.travelOut);
    }
    // Standing still with no thrust leaves the travel heading alone.
    car.speed = 0;
    car.thrust = 0;
    car.travelHeading = 77;
    UpdateCarTravelVelocity(&car);
    EXPECT_EQ(car.travelHeading, 77);
}

// One recovery frame: thrust goes into speed along the heading, and a
// recovery turn still above 1536 after its decay (x 31 / 32) takes a fifth
// off. Heading = travel = steer target = 0.
TEST_F(CarMotion, RecoveryFrameSpeed)
{
    struct Case {
        const char *name;
        int32_t speed, thrust, turn;
        int32_t speedOut;
    };
    const Case cases[] = {
        // 1000 + (4096 x 4096 / 4096) x 4096 / 4096.
        {"thrust 4096", 1000, 4096, 0, 5096},
        {"thrust -500", 1000, -500, 0, 500},
        // 1585 x 31 / 32 = 1535: no cut.
        {"turn decays to 1535", 1000, 4096, 1585, 5096},
        // 1600 x 31 / 32 = 1550: 5096 x 4 / 5 = 4076.
        {"turn decays to 1550", 1000, 4096, 1600, 4076},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        car.player.motionState = 2;
        car.player.recoveryFrames = 10;
        car.player.recoveryTurn = c.turn;
        car.player.steerTarget = 0;
        car.heading = 0;
        car.travelHeading = 0;
        car.speed = c.speed;
        car.thrust = c.thrust;
        UpdateCarAirborne(&car);
        EXPECT_EQ(car.speed, c.speedOut);
        EXPECT_EQ(car.player.motionState, 2);
    }
}

// The limiter squeal: above redline + 1000 (8500) in top gear (6) on the
// ground once the full-lock hold count passes 40, voice 2 at pitch 5376 and
// volume hold + 24, at most 100; otherwise the voice is silenced.
TEST_F(CarMotion, LimiterSqueal)
{
    struct Case {
        const char *name;
        int16_t hold;
        int32_t rpm;
        int16_t gear;
        int16_t hop;
        int32_t request, volume;
    };
    const Case cases[] = {
        {"hold 40", 40, 8501, 6, 0, -1, 0},
        {"hold 41", 41, 8501, 6, 0, 2, 65},
        {"hold 76", 76, 8501, 6, 0, 2, 100},
        {"hold 90", 90, 8501, 6, 0, 2, 100},
        {"rpm 8500", 41, 8500, 6, 0, -1, 0},
        {"gear 5", 41, 8501, 5, 0, -1, 0},
        {"hopping", 41, 8501, 6, 1, -1, 0},
    };
    const int16_t hold = g_SteerHoldFrames;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetIndexedEffectVoice(1, 0, 0);
        g_SteerHoldFrames = c.hold;
        car.player.engineRpm = c.rpm;
        car.player.gear = c.gear;
        car.hopState = c.hop;
        car.speed = 0;
        UpdateCarDriving(&car);
        EXPECT_EQ(g_Audio.indexedRequest, c.request);
        if (c.request >= 0) {
            EXPECT_EQ(g_Audio.indexedPitch, 5376);
            EXPECT_EQ(g_Audio.indexedVolume, c.volume);
        }
    }
    g_SteerHoldFrames = hold;
}

TEST_F(CarMotion, PedalStates)
{
    struct Case {
        int16_t state;
        int32_t pedal;
        int16_t next;
    };
    const Case cases[] = {
        {0, 132, 0}, {0, 133, 1}, {1, 133, 2}, {1, 200, 2}, {2, 124, 2}, {2, 123, 0}, {0, 123, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state * 1000 + c.pedal);
        EXPECT_EQ(NextCarPedalState(c.state, c.pedal), c.next);
    }
}

TEST_F(CarMotion, SpinTriggers)
{
    struct Case {
        const char *name;
        int16_t accelState, brakeState;
        int32_t throttle;
        int32_t offFrames;
        int32_t speed;
        int32_t motion;
        int32_t spinRate;
        int32_t energy;
        int32_t offFramesOut;
    };
    // Heading 0, travel 1024 (sideways): wx = speed x 4096 / 256, wz = 0,
    // side = wx. Blip: measure = off frames x speed against 6300; rate =
    // -(2600 x side / 1000) x 2 with k = 9000 - 8 x 800. Brake: measure =
    // |side| x speed / 64; rate = -side.
    const Case cases[] = {
        {"blip", 1, 0, 200, 10, 1000, 1, -(2600 * 16000 / 1000) * 2, 10000, 0},
        {"blip at the speed limit", 1, 0, 200, 10, 960, 0, 0, 9600, 0},
        {"blip too short", 1, 0, 200, 6, 1000, 0, 0, 6000, 0},
        {"throttle held", 2, 0, 200, 6, 1000, 0, 0, 0, 0},
        {"coasting", 0, 0, 0, 6, 1000, 0, 0, 0, 7},
        // side = 400 x 16 = 6400; 6400 x 400 / 64 = 40000.
        {"brake stab", 0, 1, 0, 6, 400, 1, -6400, 40000, 6},
        // 320 x 16 = 5120; 5120 x 320 / 64 = 25600, but not above 320.
        {"brake stab slow", 0, 1, 0, 6, 320, 0, 0, 25600, 6},
        // side = 3.2e10; 3.2e10 x 2e9 passes 2^63: held there, then at the
        // 32-bit limits (it overflowed once).
        {"brake stab at an absurd speed", 0, 1, 0, 6, 2000000000, 1, INT32_MIN, INT32_MAX, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        car.player.motionState = 0;
        car.player.spinRate = 0;
        car.player.acceleratorState = c.accelState;
        car.player.brakeState = c.brakeState;
        car.player.throttle = (int16_t)c.throttle;
        car.player.throttleOffFrames = c.offFrames;
        car.player.spinEnergy = 123;
        car.speed = c.speed;
        car.thrust = 0;
        car.heading = 0;
        car.player.steerTarget = 0;
        car.travelHeading = 1024;
        car.backwards = 1;
        UpdateCarDriving(&car);
        EXPECT_EQ(car.player.motionState, c.motion);
        EXPECT_EQ(car.player.spinRate, c.spinRate);
        EXPECT_EQ(car.player.spinEnergy, c.energy);
        EXPECT_EQ(car.player.throttleOffFrames, c.offFramesOut);
        if (c.motion == 1) {
            EXPECT_EQ(car.player.spinBackwards, 1);
            EXPECT_EQ(car.player.spinIntensity, 0);
            EXPECT_EQ(g_Audio.indexedRequest, 0);
        }
        // The velocity keeps only the part along the heading: none here.
        EXPECT_EQ(car.player.velocityX, 0);
    }
}

TEST_F(CarMotion, StandingStartBegin)
{
    ASSERT_EQ(g_PeakOutputValue, 30000);
    struct Case {
        int32_t rpm;
        int16_t gear;
        int32_t spin;
        int16_t gripLoss;
        int32_t wheelTorque;
    };
    // e = (rpm - 6000) x 10000 / 8000. 7000 rpm: e = 1250; gear 2:
    // 1250 x (30000 / 700 = 42); gear 1: 1250 x (30000 / 500 = 60). Below
    // peak: 0 under 2000 rpm, else rpm - 1000. Gear 9 is taken as 6:
    // 30000 / 1500 = 20.
    const Case cases[] = {
        {7000, 2, 52500, 200, 500}, {7000, 1, 75000, 0, 1000}, {7000, 9, 25000, 200, 166},
        {1999, 2, 0, 0, 1000},     {5000, 2, 4000, 0, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rpm * 10 + c.gear);
        g_EngineRpm = c.rpm;
        car.player.gear = c.gear;
        car.player.wheelTorque = 1000;
        g_GripLossTimer = 9;
        BeginCarStandingStart(&car);
        EXPECT_EQ(g_StandingStartSpin, c.spin);
        EXPECT_EQ(g_GripLossTimer, c.gripLoss);
        EXPECT_EQ(car.player.wheelTorque, c.wheelTorque);
    }
    g_EngineRpm = 0;
}

TEST_F(CarMotion, StandingStartSpendsItsEnergy)
{
    // 3000 rpm, full throttle: o = 256 + 32 a frame; 1000 lasts 4 frames
    // (1000 - 288 x 3 = 136 > 0, then -152).
    car.player.motionState = 3;
    car.player.engineRpm = 3000;
    car.player.throttle = 256;
    g_StandingStartSpin = 1000;
    for (int frame = 1; frame <= 3; frame++) {
        UpdateCarStandingStart(&car);
        EXPECT_EQ(car.player.motionState, 3) << frame;
        EXPECT_EQ(g_StandingStartSpin, 1000 - 288 * frame);
    }
    UpdateCarStandingStart(&car);
    EXPECT_EQ(car.player.motionState, 0);
    EXPECT_EQ(car.player.startJitter, 0);
    EXPECT_EQ(car.player.startJitterY, 0);
    EXPECT_EQ(g_Audio.indexedRequest, -1);
}

TEST_F(CarMotion, SpinEnding)
{
    struct Case {
        int32_t rate;
        int32_t motion;
        int32_t rateOut;
    };
    // Energy 1 and speed 390: (400 - 390) x 100 ends it. |rate| < 4096:
    // recovery; else the rate falls by 15/16 and the spin goes on.
    const Case cases[] = {{4095, 2, 0}, {-4095, 2, 0}, {4096, 1, 3840}, {-8000, 1, -7500}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        car.player.motionState = 1;
        car.player.spinRate = c.rate;
        car.player.spinEnergy = 1;
        car.speed = 390;
        car.thrust = 0;
        car.heading = 100;
        car.travelHeading = 100;
        car.player.gear = 2;
        UpdateCarLaunch(&car);
        EXPECT_EQ(car.player.motionState, c.motion);
        EXPECT_EQ(car.player.spinRate, c.rateOut);
        if (c.motion == 2) {
            EXPECT_EQ(car.player.recoveryFrames, 20);
            EXPECT_EQ(car.player.recoveryDirection, 100);
        } else {
            EXPECT_EQ(car.heading, 100) << "a spin held by its rate keeps its heading";
        }
    }
}

TEST_F(CarMotion, DrivetrainStepBeforeTheStartHoldsTheCar)
{
    g_RacePhase = 1;
    car.player.motionState = 0;
    car.player.throttle = 256;
    car.player.engineRpm = 3000;
    car.speed = 500;
    car.heading = 300;
    UpdateCarDrivetrain(&car);
    EXPECT_EQ(car.speed, 0);
    EXPECT_EQ(car.travelHeading, 300);
    EXPECT_GE(car.player.engineRpm, 0);
    EXPECT_LE(car.player.engineRpm, 15000);
    // Wheel torque is gear 1's drive factor times the rpm.
    EXPECT_EQ(car.player.wheelTorque, 17222 * car.player.engineRpm);
}

TEST_F(CarMotion, DriveOnFlatGroundStaysBounded)
{
    // Full throttle in gear 3 without a track: rpm stays in range and the
    // speed within 100 / 6 of the largest thrust seen.
    car.player.gear = 3;
    car.player.lastGear = 3;
    car.player.engineRpm = 3000;
    car.player.wheelTorque = 8611 * 3000; // gear 3's drive factor x rpm
    car.player.throttle = 256;
    car.player.acceleratorState = 2;
    int32_t maxThrust = 0;
    for (int frame = 0; frame < 300; frame++) {
        UpdateCarDrivetrain(&car);
        ASSERT_GE(car.player.engineRpm, 0);
        ASSERT_LE(car.player.engineRpm, 15000);
        maxThrust = car.thrust > maxThrust ? car.thrust : maxThrust;
        ASSERT_GE(car.speed, 0);
        ASSERT_LE(car.speed, maxThrust * 100 / 6 + 1);
    }
    EXPECT_EQ(car.player.motionState, 0);
    EXPECT_GT(car.speed, 100);
}


// Products that pass 2^31 at 294 km/h (speed 2148 x 160 / 1168) are
// worked in 64 bits and saturated only when stored.
TEST_F(CarMotion, WideProductsNear294Kmh)
{
    // A blip sideways (heading 0, travel 1024): side = 2148 x 4096 / 256
    // = 34368; rate = -(2600 x 34368 / 1000 = 89356) x 2. The measure
    // off frames x 2148: 1000000 x 2148 = 2148000000 and 999800 x 2148 =
    // 2147570400 pass 2^31 - 1 and are stored saturated; 999000 x 2148 =
    // 2145852000 fits.
    struct Case {
        int32_t offFrames;
        int32_t energy;
    };
    const Case cases[] = {{1000000, 2147483647}, {999800, 2147483647}, {999000, 2145852000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offFrames);
        car.player.motionState = 0;
        car.player.spinRate = 0;
        car.player.acceleratorState = 1;
        car.player.brakeState = 0;
        car.player.throttle = 200;
        car.player.throttleOffFrames = c.offFrames;
        car.speed = 2148;
        car.thrust = 0;
        car.heading = 0;
        car.player.steerTarget = 0;
        car.travelHeading = 1024;
        UpdateCarDriving(&car);
        EXPECT_EQ(car.player.spinEnergy, c.energy);
        EXPECT_EQ(car.player.motionState, 1);
        EXPECT_EQ(car.player.spinRate, -178712);
    }

    // A spin ends at a quarter turn of slip either way: d = +-1024, q =
    // 1024^2 = 1048576; 2148 x 1048576 = 2252341248 >> 20 = 2148. The
    // recovery set-up in gear 1 then gives wheel torque 21480000.
    for (int32_t heading : {1024, 0}) {
        SCOPED_TRACE(heading);
        car = CarState{};
        car.player.driveScale = 1;
        car.player.gear = 1;
        car.player.lastGear = 1;
        car.player.motionState = 1;
        car.player.spinEnergy = 0;
        car.speed = 2148;
        car.heading = heading;
        car.travelHeading = 1024 - heading;
        UpdateCarLaunch(&car);
        EXPECT_EQ(car.player.motionState, 2);
        EXPECT_EQ(car.player.recoveryMomentum, 2148);
        EXPECT_EQ(car.player.recoveryTurn, heading == 1024 ? 1024 : -1024);
        EXPECT_EQ(car.player.wheelTorque, 21480000);
    }

    // Spin thrust facing back (slip 2048) with rate 0: (13824 - 0) x 4 x
    // thrust x 1024 / 14155776 = 4 x thrust, past 2^31 in the product for
    // any thrust above 37; plus thrust / 2. 123 (gear 1 at 15000 rpm,
    // 258330000 >> 21): 492 + 61 = 553. 10^9: 4.5 x 10^9, stored as 2^31 - 1.
    struct ThrustCase {
        int32_t thrust, out;
    };
    const ThrustCase thrusts[] = {{123, 553}, {1000000000, 2147483647}};
    for (const ThrustCase &c : thrusts) {
        SCOPED_TRACE(c.thrust);
        car = CarState{};
        car.player.driveScale = 1;
        car.player.gear = 1;
        car.player.motionState = 1;
        car.player.spinEnergy = 1000000000;
        car.speed = 2148;
        car.heading = 2048;
        car.player.steerTarget = 2048;
        car.travelHeading = 0;
        car.thrust = c.thrust;
        UpdateCarLaunch(&car);
        EXPECT_EQ(car.player.motionState, 1);
        EXPECT_EQ(car.heading, 2048);
        EXPECT_EQ(car.thrust, c.out);
    }
}

} // namespace
