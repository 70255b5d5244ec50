// Internal header of the analog pad mapping: its options and state.
#pragma once

#include "port/axis_curve.h"
#include "tesk/src/platform/pad_taps.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>

#include <stdint.h>

enum {
    kAnalogAxisSteering = 0,
    kAnalogAxisThrottle = 1,
    kAnalogAxisBrake = 2,
    kAnalogAxisCount = 3,
};

// The wheel's buttons that have a pad button: CROSS, SQUARE, CIRCLE,
// TRIANGLE, L1, R1, START.
enum { kWheelButtonCount = 7 };

struct WheelSetup {
    int32_t steeringAxis;
    int32_t throttleAxis;
    int32_t brakeAxis;
    int32_t steeringInverted;
    int32_t pedalsInverted;
    int32_t buttons[kWheelButtonCount]; // -1: not mapped
};

struct AnalogOptions {
    int32_t ready;
    int32_t analogEnabled;
    int32_t wheelEnabled;
    AxisSetup axes[kAnalogAxisCount];
    WheelSetup wheel;
};

struct AnalogState {
    SDL_Joystick *wheel;          // open while connected
    SDL_JoystickID gamepadChoice; // 0: none
    int32_t wheelAnnounced;
    SDL_JoystickID announcedGamepad;
    // What drove the last packet.
    SDL_Joystick *drivingWheel;
    SDL_Gamepad *drivingGamepad;
    int32_t wheelActive;
    float deflection;
    // The device that drove the game, watched for a disconnect.
    SDL_JoystickID drivingId;
    int32_t controlLost;
    // The press serial of the last sample (0 before the first): buttons
    // tapped since then count as held for one sample.
    uint32_t pressSince;
    // The chosen gamepad's buttons pass a tap queue, as the SDK layer's
    // frame does, so that its taps in consecutive samples stay apart.
    PadTaps gamepadTaps;
    SDL_JoystickID tapsGamepad; // the gamepad the queue belongs to
};

extern AnalogOptions g_analogOptions;
extern AnalogState g_analogState;
extern const uint16_t kWheelButtonBits[kWheelButtonCount];

void AnalogLoadOptions(void);
