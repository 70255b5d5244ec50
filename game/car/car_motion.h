// The player car's drivetrain step and its four motion states: driving,
// spin, recovery and standing start. Main thread only.
#pragma once

#include <stdint.h>

struct CarState;

enum {
    kCarMotionDriving = 0,
    kCarMotionSpin = 1,
    kCarMotionRecovery = 2,
    kCarMotionStandingStart = 3,
    kCarEngineRpmMax = 15000,
};

// Per tire compound: the speed above which a throttle blip can spin the car
// and the one above which a brake stab can.
struct CarLaunchSpeeds {
    int16_t throttleBlip;
    int16_t brake;
};
extern const CarLaunchSpeeds g_LaunchSpeedThresholds[5];

extern int32_t g_ShiftSoundLevel; // skid sound level after a recovery
extern int16_t g_SteerHoldFrames; // frames at full steering lock

// One drivetrain and motion step of the player's car. Nothing while
// g_CarSpec is null.
void UpdateCarDrivetrain(CarState *car);
// Applies thrust to speed and turns the travel heading.
void UpdateCarTravelVelocity(CarState *car);
void UpdateCarDriving(CarState *car);
void UpdateCarLaunch(CarState *car);
void UpdateCarAirborne(CarState *car);
void UpdateCarStandingStart(CarState *car);
// At the green light: the wheel-spin energy of the start from g_EngineRpm.
void BeginCarStandingStart(CarState *car);
// The accelerator or brake state from its pedal: 0 released, 1 just
// pressed (above 132), 2 held; back to 0 below 124.
int16_t NextCarPedalState(int16_t state, int32_t pedal);
