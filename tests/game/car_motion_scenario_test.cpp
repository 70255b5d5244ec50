// The player car driven on the oval builder's long straight with scripted
// pedals: a small harness does the position step (velocity x 6 / 1280, lap
// advance, projection onto the road) after each drivetrain step.
#include "data/track_pack.h"
#include "game/car/car_drivetrain.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/player_car.h"
#include "game/menu/pad_state.h"
#include "tests/game/track_model_fixture.h"
#include "tests/game/car_spec_fixture.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <math.h>
#include <string.h>

namespace {

class CarMotionScenario : public TrackModelTest {
protected:
    void SetUp() override
    {
        TrackModelTest::SetUp();
        m_spec.straightLength = 20000;
        m_spec.straightPoints = 40;
        m_built = TrackOvalBuild(m_spec);
        ASSERT_EQ(InstallTrackRuntimeAssetPack(m_built.pack.bytes.data(), m_built.pack.bytes.size(), 88, 1), 1);
        std::vector<uint8_t> spec = BuildCarSpec(HandWorkedCarSpec());
        memcpy(g_CarSpecRuntime, spec.data(), kCarSpecBytes);
        g_CarSpec = g_CarSpecRuntime;
        g_RaceSeries = 0;
        g_RacePhase = 2;
        g_PadType = 0x73;
        g_GripLossTimer = 0;
        g_DragScale = 1000;
        g_StandingStartSpin = 0;

        // On the first straight at point 36, facing toward lower indices.
        TrackOvalPlace place = TrackOvalCentreLine(m_spec, m_built, 36 * 500.0 + 250);
        car = CarState{};
        car.x = (int32_t)lround(place.x);
        car.z = (int32_t)lround(place.z);
        car.heading = (3072 - place.heading) & 0xFFF;
        car.travelHeading = car.heading;
        car.trackPoint = 36;
        ASSERT_EQ(FindTrackSegment(&car, 36), 36);
        UpdateCarTrackState(&car, car.trackPoint, &kRivalFrameMargins);
        car.player.steerTarget = car.heading;
        car.player.driveScale = 1;
        car.player.gear = 3;
        car.player.lastGear = 3;
        car.player.engineRpm = 3000;
        PrepareCarPerformance(&car.player);
        car.player.wheelTorque = CarSpecDriveFactor(g_CarSpec, 3) * 3000;
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_RacePhase = 0;
        g_PadType = 0;
        TrackModelTest::TearDown();
    }

    // One frame with the given pedals; checks the engine's range.
    void Step(int32_t throttle, int32_t brake)
    {
        car.player.throttle = (int16_t)throttle;
        car.brake = (int16_t)brake;
        UpdateCarDrivetrain(&car);
        ASSERT_GE(car.player.engineRpm, 0);
        ASSERT_LE(car.player.engineRpm, 15000);
        car.x += car.player.velocityX * 6 / 1280;
        car.z += car.player.velocityZ * 6 / 1280;
        ASSERT_GE(AccumulateLapProgress(&car), 0) << "the car left the road";
        UpdateCarTrackState(&car, car.trackPoint, &kRivalFrameMargins);
        if (car.thrust > m_maxThrust) {
            m_maxThrust = car.thrust;
        }
    }

    // Full throttle until the speed passes v; the speed stays within
    // 100 / 6 of the largest thrust seen.
    void AccelerateTo(int32_t v)
    {
        for (int frame = 0; frame < 200 && car.speed <= v; frame++) {
            Step(256, 0);
            ASSERT_EQ(car.player.motionState, kCarMotionDriving);
            ASSERT_GE(car.speed, 0);
            ASSERT_LE(car.speed, m_maxThrust * 100 / 6 + 1);
        }
        ASSERT_GT(car.speed, v);
    }

    TrackOvalSpec m_spec;
    TrackOvalBuilt m_built;
    CarState car{};
    int32_t m_maxThrust = 0;
};

TEST_F(CarMotionScenario, BlipAfterCoastingSpinsThenRecoversAndDrives)
{
    AccelerateTo(1300);
    // Ten frames off the throttle: the blip's measure is 10 x speed, well
    // above 6300, at a speed above 960.
    for (int frame = 0; frame < 10; frame++) {
        Step(0, 0);
    }
    ASSERT_GT(car.speed, 960);
    Step(256, 0);
    ASSERT_EQ(car.player.motionState, kCarMotionSpin);
    int frames = 0;
    while (car.player.motionState == kCarMotionSpin && frames < 300) {
        Step(0, 0);
        frames++;
    }
    ASSERT_EQ(car.player.motionState, kCarMotionRecovery) << "a slow spin ends in the recovery";
    // The recovery holds 20 frames, counted down by the gear state.
    int recovery = 0;
    while (car.player.motionState == kCarMotionRecovery && recovery < 40) {
        Step(0, 0);
        recovery++;
    }
    EXPECT_EQ(car.player.motionState, kCarMotionDriving);
    EXPECT_EQ(recovery, 20);
}

TEST_F(CarMotionScenario, BrakeStabWithSlipSpins)
{
    AccelerateTo(1000);
    // The body turns 300 away from the travel; a brake stab then measures
    // |side| x speed / 64, far above 6300.
    car.heading += 300;
    car.player.steerTarget = car.heading;
    Step(0, 256);
    EXPECT_EQ(car.player.motionState, kCarMotionSpin);
    EXPECT_NE(car.player.spinRate, 0);
}

TEST_F(CarMotionScenario, StandingStartAbovePeakInSecondGear)
{
    car.player.motionState = kCarMotionStandingStart;
    car.player.gear = 2;
    car.player.lastGear = 2;
    car.player.engineRpm = 7000;
    // Revved before the start, gear 1's factor drives the wheel torque.
    car.player.wheelTorque = CarSpecDriveFactor(g_CarSpec, 1) * 7000;
    g_EngineRpm = 7000;
    BeginCarStandingStart(&car);
    EXPECT_EQ(car.player.wheelTorque, 17222 * 7000 / 2);
    EXPECT_EQ(g_GripLossTimer, 200);
    EXPECT_EQ(g_StandingStartSpin, 52500); // 1250 x (30000 / 700)
    int frames = 0;
    while (car.player.motionState == kCarMotionStandingStart && frames < 1000) {
        Step(256, 0);
        frames++;
    }
    EXPECT_EQ(car.player.motionState, kCarMotionDriving);
    EXPECT_LE(g_StandingStartSpin, 10);
    EXPECT_GT(frames, 20);
    g_EngineRpm = 0;
}

} // namespace
