// The player car's engine model: the car specification record read by offset,
// the per-race performance tables and the arithmetic of the drivetrain step
// (engine torque and loss, inertia load, the load balance, gear changes and
// steering grip). Rivals do not use it. Main thread only.
//
// Integers: "/" rounds toward zero; products that can pass 32 bits are
// worked in 64 bits and saturated where they are stored; the fields marked
// 16-bit wrap.
#pragma once

#include <stdint.h>

struct CarState;
struct CarPlayerBlock;

// Offsets within the 352-byte little-endian specification record.
enum {
    kCarSpecTorqueCurve = 0, // i32 x16
    kCarSpecTorqueBand = 64, // i32 x16, rpm of each torque point, rising
    kCarSpecLossValue = 128, // i32 per loss point; point 10 reads 168
    kCarSpecLossRpm = 168, // i32 per loss point; point 9 at 204, point 10 at 208
    kCarSpecDriveFactor = 204, // gear g's drive factor at 204 + 4g (g 1..6)
    kCarSpecGearRatio = 228, // gear g's ratio at 228 + 4g (g 1..6)
    kCarSpecRevLimit = 256, // i16
    kCarSpecAutoAccelScale = 258,
    kCarSpecTopGear = 260,
    kCarSpecRedline = 262,
    kCarSpecSteeringGripResponse = 264,
    kCarSpecSteerResponse = 266,
    kCarSpecReferenceTurnRadius = 268,
    kCarSpecTorvaneAssistScale = 270,
    kCarSpecSpeedDragDivisor = 272,
    kCarSpecBaseSteeringGrip = 274,
    kCarSpecTorqueScale = 274, // gear g's percent, i16 at 274 + 2g
    kCarSpecShiftPoints = 288, // 12 i16
    kCarSpecTopSpeed = 348, // i32, km/h
    kCarTorquePoints = 16,
    kCarLossPoints = 10,
    kCarGearRows = 7, // neutral and gears 1..6
    kCarBandEnds = 10,
};

// Field readers and writers by offset; nothing outside the record is read.
int32_t CarSpecI32(const uint8_t *spec, int32_t offset);
int16_t CarSpecI16(const uint8_t *spec, int32_t offset);
void CarSpecSetI32(uint8_t *spec, int32_t offset, int32_t value);
void CarSpecSetI16(uint8_t *spec, int32_t offset, int16_t value);
// Gear g's ratio taken as at least 1 (g 1..6).
int32_t CarSpecGearRatio(const uint8_t *spec, int32_t gear);
int32_t CarSpecDriveFactor(const uint8_t *spec, int32_t gear);

// Performance tables, filled by PrepareCarPerformance.
extern int32_t g_GearTorqueCurve[kCarGearRows][kCarTorquePoints];
extern int16_t g_TorqueBandEnd[kCarBandEnds];
extern int16_t g_TorqueLossBandEnd[kCarBandEnds];
extern int16_t g_PeakOutputValue;
extern int16_t g_PeakOutputRpm;
extern int16_t g_RedlineToPeakRpmHalf;
extern int16_t g_PeakToRevLimitRpmHalf;

// Module globals of the player's car motion.
extern int32_t g_StandingStartSpin; // wheel-spin energy of a standing start
extern int16_t g_DragScale; // 1000 normal air drag; reset after each use
extern int32_t g_RoadGrade; // last grade term
extern int32_t g_ShiftTargetRpm;
extern int32_t g_ShiftTargetSpeed;

// Drive factor of a ratio: ((ratio x 1168 / 160) x 3 / 50 x 2^17) / 10000,
// ratio taken as at least 1, capped at 2^31 - 1.
int32_t CarDriveFactorOfRatio(int32_t ratio);

// Once at player car start-up: writes the drive factors, the fixed top gear
// and base steering grip into the runtime record, fills the tables and sets
// the block's top speed, spin resistance and steering grip response.
// Nothing happens while g_CarSpec is null.
void PrepareCarPerformance(CarPlayerBlock *block);

// Torque and loss percentage at the block's engine rpm from a torque row
// (a row of g_GearTorqueCurve). *torque keeps its value where no band
// segment holds the rpm (then raised to at least 0).
void ReadCarEngineTorque(const CarPlayerBlock *block, const uint8_t *spec, const int32_t *row, int32_t *torque,
                         int32_t *loss);
// The inertia load of gear factor x rpm against the wheel torque.
int32_t CalculateCarInitialAcceleration(const CarPlayerBlock *block, int32_t gearFactor);

struct CarDrivetrainLoads {
    int32_t load;
    int32_t resistance;
    int32_t drive;
};
// The load balance of a frame; stores the slip angle and g_RoadGrade,
// counts g_GripLossTimer down and resets g_DragScale.
CarDrivetrainLoads CalculateCarDrivetrainLoads(CarState *car, const uint8_t *spec, int32_t torque, int32_t loss,
                                               int32_t inertia);
// The rpm glide of a gear change or a recovery; *inertia becomes 0 while
// one begins or a recovery runs.
void UpdateCarGearShiftState(CarState *car, const uint8_t *spec, int32_t *inertia);
// Steering grip from the pedal term a.
void UpdateCarSteeringGrip(CarState *car, const uint8_t *spec, int32_t a);
// Sets up the recovery (motion state 2) after a landing.
void PrepareAirborneDrivetrain(CarState *car);
