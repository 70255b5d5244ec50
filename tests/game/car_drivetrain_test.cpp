// The engine model against values worked by hand from the hand-worked
// specification of car_spec_fixture.h.
#include "game/car/car_drivetrain.h"
#include "game/car/car_motion.h"
#include "game/car/car_spec.h"
#include "game/car/car_state.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/track/track_points.h"
#include "tests/game/car_spec_fixture.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

class CarDrivetrain : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_trackPointCount = g_TrackPointCount;
        g_TrackPointCount = 0; // no track unless a test installs one
        Install(HandWorkedCarSpec());
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        g_TrackPointCount = m_trackPointCount;
    }

    void Install(const CarSpecBuilderSpec &spec)
    {
        InstallCarSpec(spec);
        car = CarState{};
        car.player.tires = 0;
        car.player.driveScale = 1;
        PrepareCarPerformance(&car.player);
        g_GripLossTimer = 0;
        g_DragScale = 1000;
        g_RoadGrade = 0;
        g_ShiftTargetRpm = 0;
        g_ShiftTargetSpeed = 0;
    }

    CarState car{};
    int32_t m_trackPointCount = 0;
};

TEST_F(CarDrivetrain, PreparedTablesMatchHandWorking)
{
    // Ratio 3000: 3000 x 1168 / 160 = 21900; x 3 = 65700; / 50 = 1314;
    // x 131072 = 172228608; / 10000 = 17222.
    EXPECT_EQ(CarSpecI32(g_CarSpec, 208), 17222);
    // Ratio 850: 6205; 18615; 372; 48758784; 4875.
    EXPECT_EQ(CarSpecDriveFactor(g_CarSpec, 6), 4875);
    // Loss point 9 at 204 is not a drive factor and stays.
    EXPECT_EQ(CarSpecI32(g_CarSpec, 204), 9500);
    // Neutral row = torque / 20; gear 1: S = 3000 x 100 / 100 = 3000.
    EXPECT_EQ(g_GearTorqueCurve[0][10], 30000);
    EXPECT_EQ(g_GearTorqueCurve[1][10], 200);
    EXPECT_EQ(g_GearTorqueCurve[5][0], 200);
    // Torque points 1000, 1500, ...: the first >= 1000 is 0, >= 2000 is 2,
    // >= 5000 is 8; none reaches 9000.
    EXPECT_EQ(g_TorqueBandEnd[0], 0);
    EXPECT_EQ(g_TorqueBandEnd[1], 2);
    EXPECT_EQ(g_TorqueBandEnd[4], 8);
    EXPECT_EQ(g_TorqueBandEnd[7], 14);
    EXPECT_EQ(g_TorqueBandEnd[8], 0);
    // Loss points 500, 1500, ... 9500.
    EXPECT_EQ(g_TorqueLossBandEnd[0], 1);
    EXPECT_EQ(g_TorqueLossBandEnd[8], 9);
    EXPECT_EQ(g_TorqueLossBandEnd[9], 0);
    // The maximum 600000 / 20 = 30000 repeats at points 10 and 11: point 10's rpm.
    EXPECT_EQ(g_PeakOutputValue, 30000);
    EXPECT_EQ(g_PeakOutputRpm, 6000);
    EXPECT_EQ(g_RedlineToPeakRpmHalf, (6000 - 7500) / 2);
    EXPECT_EQ(g_PeakToRevLimitRpmHalf, 1000);
    // 280 km/h x 1168 / 160 = 2044; tires 0: 450 x 14.
    EXPECT_EQ(car.player.topSpeed, 2044);
    EXPECT_EQ(car.player.spinResistance, 6300);
    EXPECT_EQ(car.player.steeringGripResponse, 800);
}

TEST_F(CarDrivetrain, PreparedVariants)
{
    struct Case {
        const char *name;
        int32_t ratio1;
        int16_t scale1;
        int16_t topGear;
        int16_t baseGrip;
        int32_t tires;
        int32_t row1At10; // 600000 / S_1
        int32_t factor1;
        int16_t topGearOut;
        int16_t baseGripOut;
        int32_t spinResistance;
    };
    const Case cases[] = {
        // S_1 = 3000 x 50 / 100 = 1500.
        {"half scale", 3000, 50, 6, 20, 0, 400, 17222, 6, 20, 6300},
        // The product 3000 x 1 = 3000 is at least 100: S_1 = 3000 / 100 = 30.
        {"tiny scale", 3000, 1, 6, 20, 0, 20000, 17222, 6, 20, 6300},
        // Product 99 x 1 below 100: S_1 = the ratio, 600000 / 99 = 6060.
        // Drive factor: 99 x 1168 / 160 = 722; x 3 = 2166; / 50 = 43;
        // x 131072 = 5636096; / 10000 = 563.
        {"product 99", 99, 1, 6, 20, 0, 6060, 563, 6, 20, 6300},
        // Product 100 x 1 = 100: S_1 = 100 / 100 = 1. Drive factor: 730;
        // 2190; 43; 563.
        {"product 100", 100, 1, 6, 20, 0, 600000, 563, 6, 20, 6300},
        // Ratio 0 as 1: 1 x 1168 / 160 = 7; x 3 = 21; / 50 = 0.
        {"ratio 0", 0, 100, 0, 0, -1, 600000, 0, 6, 1, 1550 * 14},
        {"ratio negative", -5, 100, 7, 1, 6, 600000, 0, 6, 1, 900 * 14},
        {"top gear 3", 3000, 100, 3, -4, 2, 200, 17222, 3, 1, 1000 * 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CarSpecBuilderSpec spec = HandWorkedCarSpec();
        spec.gearRatio[0] = c.ratio1;
        spec.torqueScale[0] = c.scale1;
        spec.topGear = c.topGear;
        spec.baseSteeringGrip = c.baseGrip;
        std::vector<uint8_t> bytes = BuildCarSpec(spec);
        memcpy(g_CarSpecRuntime, bytes.data(), kCarSpecBytes);
        g_CarSpec = g_CarSpecRuntime;
        CarPlayerBlock block{};
        block.tires = c.tires;
        PrepareCarPerformance(&block);
        EXPECT_EQ(g_GearTorqueCurve[1][10], c.row1At10);
        EXPECT_EQ(CarSpecDriveFactor(g_CarSpec, 1), c.factor1);
        EXPECT_EQ(CarSpecI16(g_CarSpec, kCarSpecTopGear), c.topGearOut);
        EXPECT_EQ(CarSpecI16(g_CarSpec, kCarSpecBaseSteeringGrip), c.baseGripOut);
        EXPECT_EQ(block.spinResistance, c.spinResistance);
    }
}

TEST_F(CarDrivetrain, NullSpecificationDoesNothing)
{
    g_CarSpec = nullptr;
    g_PeakOutputValue = 77;
    CarPlayerBlock block{};
    PrepareCarPerformance(&block);
    EXPECT_EQ(g_PeakOutputValue, 77);
    EXPECT_EQ(block.topSpeed, 0);
}

TEST_F(CarDrivetrain, EngineTorqueAndLoss)
{
    struct Case {
        const char *name;
        int32_t rpm;
        int16_t gear;
        int32_t preset;
        int32_t torque;
        int32_t loss;
    };
    const Case cases[] = {
        // On point 4 (3000 rpm): the segment ending there, 2500..3000:
        // (0 x 16000 + 500 x 18000) / (500 x 10) = 1800. Loss between 2500 (6)
        // and 3500 (5): (500 x 5 + 500 x 6) / 1000 = 5.
        {"on a torque point", 3000, 2, -1, 1800, 5},
        // 3000..3500: (250 x 18000 + 250 x 20000) / 5000 = 1900.
        {"between points", 3250, 3, -1, 1900, 5},
        // 1500..2000: 500 x 14000 / 5000 = 1400. Loss 1500..2500:
        // (500 x 6 + 500 x 8) / 1000 = 7; gear 1 doubles it.
        {"gear 1 loss", 2000, 1, 0, 1400, 14},
        {"at the rev limit", 8000, 2, 55, 0, 0},
        // (8000 - 8100) x 4 / 5.
        {"above the rev limit", 8100, 2, 55, -80, 0},
        // No band below -999: the preset stays, raised to 0 at least.
        {"below -999 keeps preset", -1000, 2, 55, 55, 0},
        {"below -999 negative preset", -1000, 2, -5, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        car.player.engineRpm = c.rpm;
        car.player.gear = c.gear;
        int32_t torque = c.preset;
        int32_t loss = -1;
        ReadCarEngineTorque(&car.player, g_CarSpec, g_GearTorqueCurve[0], &torque, &loss);
        EXPECT_EQ(torque, c.torque);
        EXPECT_EQ(loss, c.loss);
    }
}

TEST_F(CarDrivetrain, EngineTorqueAboveTenThousand)
{
    CarSpecBuilderSpec spec = HandWorkedCarSpec();
    spec.revLimit = 12000;
    spec.redline = 11000;
    Install(spec);
    // Above 9999: no torque point reaches 9000, so no band and no loss.
    car.player.engineRpm = 10000;
    car.player.gear = 1;
    int32_t torque = 42;
    int32_t loss = -1;
    ReadCarEngineTorque(&car.player, g_CarSpec, g_GearTorqueCurve[0], &torque, &loss);
    EXPECT_EQ(torque, 42);
    EXPECT_EQ(loss, 0);
}

TEST_F(CarDrivetrain, GearOneLossIsLimitedTo100)
{
    CarSpecBuilderSpec spec = HandWorkedCarSpec();
    for (int32_t &v : spec.lossValue) {
        v = 60;
    }
    Install(spec);
    car.player.engineRpm = 2000;
    car.player.gear = 1;
    int32_t torque = 0;
    int32_t loss = 0;
    ReadCarEngineTorque(&car.player, g_CarSpec, g_GearTorqueCurve[0], &torque, &loss);
    EXPECT_EQ(loss, 100);
    car.player.gear = 2;
    ReadCarEngineTorque(&car.player, g_CarSpec, g_GearTorqueCurve[0], &torque, &loss);
    EXPECT_EQ(loss, 60);
}

TEST_F(CarDrivetrain, InertiaBranches)
{
    struct Case {
        int32_t motionState;
        int32_t a; // gear factor 10 x rpm 1000 - wheel torque
        int32_t inertia;
    };
    const Case cases[] = {
        {3, -12501, -16}, // / 768, toward zero
        {0, -12501, -6}, // / 2048
        {0, -12500, 0},
        {0, 100000, 0},
        {0, 100256, 136}, // 391 x 70 / 200
        {1, -8192, -2}, // / 4096
        {1, 100256, 24}, // 24.47
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        car.player.motionState = c.motionState;
        car.player.engineRpm = 1000;
        car.player.wheelTorque = 10000 - c.a;
        EXPECT_EQ(CalculateCarInitialAcceleration(&car.player, 10), c.inertia);
    }
}

TEST_F(CarDrivetrain, LoadBalanceWithoutTrack)
{
    g_PadType = 0x73;
    car.player.throttle = 256;
    car.player.engineRpm = 4096;
    car.speed = 1168; // 160 km/h
    g_GripLossTimer = 3;
    // drive = 256 x 10 x 1 / 256; resistance = 4096 / 256 = 16 plus
    // 160^2 / (2000 x 1000 / 1000) = 12, x (100 - 10) / 100 = 25.
    CarDrivetrainLoads l = CalculateCarDrivetrainLoads(&car, g_CarSpec, 10, 10, 0);
    EXPECT_EQ(l.drive, 10);
    EXPECT_EQ(l.load, 0);
    EXPECT_EQ(l.resistance, 25);
    EXPECT_EQ(g_GripLossTimer, 2);
    // A slipstream (drag scale 500) once: d = 2000 x 1000 / 500 = 4000;
    // 25600 / 4000 = 6; (6 + 16) x 90 / 100 = 19.
    g_DragScale = 500;
    l = CalculateCarDrivetrainLoads(&car, g_CarSpec, 10, 10, 0);
    EXPECT_EQ(l.resistance, 19);
    EXPECT_EQ(g_DragScale, 1000);
    // Spinning: drive x 4 / 5; slip 1500 folds to 548 (+2 resistance).
    car.player.motionState = 1;
    car.heading = 1500;
    l = CalculateCarDrivetrainLoads(&car, g_CarSpec, 10, 10, 0);
    EXPECT_EQ(l.drive, 8);
    EXPECT_EQ(car.player.slipAngle, 548);
    EXPECT_EQ(l.resistance, 27); // (12 + 16 + 2) x 90 / 100
    // In a hop: drive doubled, no resistance. Part throttle adds torque / 2.
    car.hopState = 1;
    car.player.motionState = 0;
    car.player.throttle = 100;
    car.brake = 8192 / 4096; // rpm x 2 / 8192 = 1
    l = CalculateCarDrivetrainLoads(&car, g_CarSpec, 10, 10, 5);
    EXPECT_EQ(l.drive, 100 * 10 / 256 * 2);
    EXPECT_EQ(l.load, 1 + 5 + 5);
    EXPECT_EQ(l.resistance, 0);
}

// The digital pad's steering load |steer x 5 / 6 / k|, each division
// toward zero, with k = assist x response / 1000 once that product reaches
// 1000, else 1. Without a track, speed or rpm and with loss 0 the
// resistance is that load alone.
TEST_F(CarDrivetrain, DigitalPadSteeringLoad)
{
    struct Case {
        const char *name;
        int16_t assist;
        int32_t response;
        int32_t steer;
        int32_t padType;
        int32_t motionState;
        int32_t resistance;
    };
    const Case cases[] = {
        // 4096 x 5 = 20480; / 6 = 3413; / 800 = 4.
        {"full lock", 1000, 800, 4096, kPadTypeDigital, 0, 4},
        {"full lock left", 1000, 800, -4096, kPadTypeDigital, 0, 4},
        // 2048 x 5 = 10240; / 6 = 1706; / 800 = 2.
        {"half lock", 1000, 800, 2048, kPadTypeDigital, 0, 2},
        // 1 x 999 below 1000: k = 1.
        {"product 999", 1, 999, 4096, kPadTypeDigital, 0, 3413},
        // 1 x 1000: k = 1000 / 1000 = 1.
        {"product 1000", 1, 1000, 4096, kPadTypeDigital, 0, 3413},
        // 2 x 1000: k = 2; 3413 / 2 = 1706.
        {"product 2000", 2, 1000, 4096, kPadTypeDigital, 0, 1706},
        // 999 x 1001 = 999999: k = 999; 3413 / 999 = 3.
        {"product 999999", 999, 1001, 4096, kPadTypeDigital, 0, 3},
        {"spinning", 1000, 800, 4096, kPadTypeDigital, 1, 0},
        {"twist controller", 1000, 800, 4096, 0x73, 0, 0},
    };
    const uint8_t padType = g_PadType;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CarSpecSetI16(g_CarSpecRuntime, kCarSpecTorvaneAssistScale, c.assist);
        car.player.steeringGripResponse = c.response;
        car.player.steer = c.steer;
        car.player.motionState = c.motionState;
        g_PadType = (uint8_t)c.padType;
        const CarDrivetrainLoads l = CalculateCarDrivetrainLoads(&car, g_CarSpec, 0, 0, 0);
        EXPECT_EQ(l.resistance, c.resistance);
    }
    g_PadType = padType;
}

TEST_F(CarDrivetrain, GearShiftGlide)
{
    struct Case {
        const char *name;
        int16_t transmission;
        int16_t from, to;
        int32_t grade;
        int32_t target;
        int16_t thrust;
        int32_t rpmAfterOne; // one frame later
    };
    const Case cases[] = {
        // Gear 2 at speed 1168: 11680000 / (2000 x 1168 / 160 = 14600) = 800;
        // gap 800 - 5000 = -4200; a frame later 800 + 4200 x 9 / n.
        {"automatic upshift", 0, 1, 2, 0, 800, 1000, 4580},
        {"manual upshift", 1, 1, 2, 0, 800, 1000, 3320},
        // Gear 1: 11680000 / 21900 = 533, + 500; 1033 + 3967 x 9 / 10.
        {"downshift", 0, 2, 1, 0, 1033, 1000, 4603},
        // Gear 4 on grade -240: p = 2; 11680000 / 8760 = 1333 x 98 / 100;
        // 1306 + 3694 x 9 / 15 = 3522. Automatic: 1333 + 3667 x 9 / 10.
        {"manual upshift downhill", 1, 3, 4, -240, 1306, 980, 3522},
        {"automatic upshift downhill", 0, 3, 4, -240, 1333, 1000, 4633},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        car.player = CarPlayerBlock{};
        car.player.transmission = c.transmission;
        car.player.lastGear = c.from;
        car.player.gear = c.to;
        car.player.engineRpm = 5000;
        car.speed = 1168;
        car.thrust = 1000;
        g_RoadGrade = c.grade;
        int32_t inertia = 99;
        UpdateCarGearShiftState(&car, g_CarSpec, &inertia);
        EXPECT_EQ(inertia, 0);
        EXPECT_EQ(g_ShiftTargetSpeed, c.target);
        EXPECT_EQ(car.player.shiftThrust, c.thrust);
        EXPECT_EQ(car.player.shiftFrames, 10);
        EXPECT_EQ(car.player.driveScale, 0);
        EXPECT_EQ(car.player.shiftRpmGap, c.target - 5000);
        car.player.lastGear = c.to;
        inertia = 99;
        UpdateCarGearShiftState(&car, g_CarSpec, &inertia);
        EXPECT_EQ(inertia, 99);
        EXPECT_EQ(car.player.engineRpm, c.rpmAfterOne);
        for (int i = 0; i < 9; i++) {
            UpdateCarGearShiftState(&car, g_CarSpec, &inertia);
        }
        EXPECT_EQ(car.player.shiftFrames, 0);
        EXPECT_EQ(car.player.driveScale, 1);
        EXPECT_EQ(car.player.shiftThrust, 0);
    }
}

TEST_F(CarDrivetrain, SpinAndStandingStartStopShifts)
{
    for (int32_t state : {1, 3}) {
        car.player.motionState = state;
        car.player.shiftFrames = 5;
        car.player.recoveryFrames = 7;
        car.player.engineRpm = 3000;
        int32_t inertia = 4;
        UpdateCarGearShiftState(&car, g_CarSpec, &inertia);
        EXPECT_EQ(car.player.shiftFrames, 0);
        EXPECT_EQ(car.player.recoveryFrames, 0);
        EXPECT_EQ(car.player.engineRpm, 3000);
        EXPECT_EQ(inertia, 4);
    }
}

TEST_F(CarDrivetrain, AirborneRecovery)
{
    // Speed 2500 in gear 3: wheel torque (100 - 8) x 2500 x 10000 / 100;
    // target 2500 x 160 / 1168 = 342, x 10000 / 1500 = 2280; drive factor
    // of 1500 = 8611; 8611 x 2280 >> 17 = 149, x 985 / 1000 = 146.
    for (int16_t transmission : {0, 1}) {
        car.speed = 2500;
        car.player.gear = 3;
        car.player.lastGear = 3;
        car.player.engineRpm = 3000;
        car.player.transmission = transmission;
        PrepareAirborneDrivetrain(&car);
        EXPECT_EQ(car.player.wheelTorque, 23000000);
        EXPECT_EQ(car.player.motionState, 2);
        EXPECT_EQ(car.player.recoveryFrames, 20);
        EXPECT_EQ(g_ShiftTargetRpm, 2280);
        EXPECT_EQ(car.player.recoveryRpmGap, -720);
        EXPECT_EQ(car.player.shiftThrust, transmission == 0 ? 146 : 149);
        // The recovery glides back: 19 frames left, 2280 - 720 x 19 / 10.
        int32_t inertia = 5;
        UpdateCarGearShiftState(&car, g_CarSpec, &inertia);
        EXPECT_EQ(inertia, 0);
        EXPECT_EQ(car.player.engineRpm, 2280 - 1368);
    }
}

TEST_F(CarDrivetrain, SteeringGripWithoutTrack)
{
    // (100 x 800 / 1000 + 20) / 2.
    car.player.steeringGrip = 20;
    UpdateCarSteeringGrip(&car, g_CarSpec, 100);
    EXPECT_EQ(car.player.steeringGrip, 50);
    // Spinning: a + base grip 20 - bias 3 x 10, the bias unchanged.
    car.player.motionState = 1;
    car.player.spinSteerBias = 3;
    car.player.turnDirection = 1;
    UpdateCarSteeringGrip(&car, g_CarSpec, 100);
    EXPECT_EQ(car.player.steeringGrip, 90);
    EXPECT_EQ(car.player.spinSteerBias, 3);
}

// Products that pass 2^31 with plausible data are worked in 64 bits and
// saturated only when stored. Speed 2148 is 294 km/h (2148 x 160 / 1168).
TEST_F(CarDrivetrain, WideProductsNear294Kmh)
{
    // Gear 1: wheel torque (100 - 0) x 2148 x 10000 = 2148000000, past
    // 2^31 - 1, / 100 = 21480000. Target 294 x 10000 / 3000 = 980; gap
    // 980 - 3000; thrust 17222 x 980 = 16877560 >> 17 = 128, automatic
    // 128 x 985 / 1000 = 126.
    for (int16_t transmission : {0, 1}) {
        SCOPED_TRACE(transmission);
        car.speed = 2148;
        car.player.gear = 1;
        car.player.lastGear = 1;
        car.player.engineRpm = 3000;
        car.player.transmission = transmission;
        PrepareAirborneDrivetrain(&car);
        EXPECT_EQ(car.player.wheelTorque, 21480000);
        EXPECT_EQ(g_ShiftTargetRpm, 980);
        EXPECT_EQ(car.player.recoveryRpmGap, -2020);
        EXPECT_EQ(car.player.shiftThrust, transmission == 0 ? 126 : 128);
    }

    // Torque between points 3 (2500) and 4 (3000) of a row of our own at
    // 2600 rpm: 400 x 8000000 = 3200000000 is past 2^31;
    // (3200000000 + 100 x 12000000) / (500 x 10) = 880000.
    int32_t row[16];
    for (int32_t &v : row) {
        v = 8000000;
    }
    row[4] = 12000000;
    car.player.engineRpm = 2600;
    car.player.gear = 2;
    int32_t torque = -1;
    int32_t loss = -1;
    ReadCarEngineTorque(&car.player, g_CarSpec, row, &torque, &loss);
    EXPECT_EQ(torque, 880000);
}

TEST_F(CarDrivetrain, GearFactorTimesRpmSaturates)
{
    // Ratio 30000 in gear 1: 30000 x 1168 / 160 = 219000; x 3 = 657000;
    // / 50 = 13140; x 131072 = 1722286080; / 10000 = 172228.
    CarSpecBuilderSpec spec = HandWorkedCarSpec();
    spec.gearRatio[0] = 30000;
    spec.revLimit = 16000;
    Install(spec);
    ASSERT_EQ(CarSpecDriveFactor(g_CarSpec, 1), 172228);

    // Inertia: a = 172228 x 15000 - 2147483647 = 2583420000 - 2147483647
    // = 435936353. Driving: (435936353 >> 8 = 1702876) x 70 / 200 =
    // 596006. Spinning: 435936353 / 4096 = 106429.
    car.player.engineRpm = 15000;
    car.player.wheelTorque = 2147483647;
    car.player.motionState = 0;
    EXPECT_EQ(CalculateCarInitialAcceleration(&car.player, 172228), 596006);
    car.player.motionState = 1;
    EXPECT_EQ(CalculateCarInitialAcceleration(&car.player, 172228), 106429);

    // The step at full throttle above every torque point: the preset
    // torque 172228 x 15000 - 0 is stored as 2^31 - 1, the drive holds the
    // engine at 15000 and the wheel torque 172228 x 15000 = 2583420000 is
    // stored as 2^31 - 1.
    int32_t phase = g_RacePhase;
    g_RacePhase = 1;
    car.player.motionState = 0;
    car.player.gear = 1;
    car.player.lastGear = 1;
    car.player.throttle = 256;
    car.player.wheelTorque = 0;
    car.speed = 0;
    UpdateCarDrivetrain(&car);
    EXPECT_EQ(car.player.engineRpm, 15000);
    EXPECT_EQ(car.player.wheelTorque, 2147483647);
    g_RacePhase = phase;
}

} // namespace

#include "tests/game/track_model_fixture.h"

namespace {

class CarSteeringGripOnRoad : public TrackModelTest {
protected:
    void SetUp() override
    {
        TrackModelTest::SetUp();
        std::vector<uint8_t> bytes = BuildCarSpec(HandWorkedCarSpec());
        memcpy(g_CarSpecRuntime, bytes.data(), kCarSpecBytes);
        g_CarSpec = g_CarSpecRuntime;
        // Point 0 straight with bank 80; point 1 an arc of kind 1 with
        // bank -60; point 2 straight.
        TrackPoint p0 = FixturePoint(0, 0, 0, 1000, 100, 100);
        p0.bank = 80;
        TrackPoint p1 = FixturePoint(0, 1000, 0, 1000, 100, 100);
        p1.bank = -60;
        p1.flags = 1;
        TrackPoint p2 = FixturePoint(0, 2000, 0, 1000, 100, 100);
        Install({p0, p1, p2}, {{500, 1000}});
    }
    void TearDown() override
    {
        g_CarSpec = nullptr;
        TrackModelTest::TearDown();
    }
};

TEST_F(CarSteeringGripOnRoad, BankTermAndSpinBias)
{
    struct Case {
        const char *name;
        int32_t point;
        int16_t turn;
        int32_t grip;
    };
    // Response 800, grip 20, a = 100: (a x 800 / 1000 + 20) / 2. Turning
    // against the segment's kind: bank clamped to +-50, kind 0 adds 3 x b,
    // kind 1 subtracts it: a = 250 either way, (200 + 20) / 2.
    const Case cases[] = {
        {"straight, no turn", 0, 0, 50},
        {"straight, turning", 0, 1, 110},
        {"arc, turning the other way", 1, 2, 110},
        {"arc, turning with it", 1, 1, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CarState car = {};
        car.trackPoint = c.point;
        car.player.turnDirection = c.turn;
        car.player.steeringGrip = 20;
        car.player.steeringGripResponse = 800;
        UpdateCarSteeringGrip(&car, g_CarSpec, 100);
        EXPECT_EQ(car.player.steeringGrip, c.grip);
    }
    // Spinning on the arc: turning with it adds 2 to the bias up to 30,
    // against it takes 1 down to -30; grip = a + 20 - bias x 10.
    CarState car = {};
    car.trackPoint = 1;
    car.player.motionState = 1;
    car.player.turnDirection = 1;
    car.player.spinSteerBias = 29;
    UpdateCarSteeringGrip(&car, g_CarSpec, 100);
    EXPECT_EQ(car.player.spinSteerBias, 30);
    EXPECT_EQ(car.player.steeringGrip, 100 + 20 - 300);
    car.player.turnDirection = 2;
    car.player.spinSteerBias = -30;
    UpdateCarSteeringGrip(&car, g_CarSpec, 100);
    EXPECT_EQ(car.player.spinSteerBias, -30);
    EXPECT_EQ(car.player.steeringGrip, 100 + 20 + 300);
}

} // namespace
