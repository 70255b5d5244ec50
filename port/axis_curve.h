// Response curves of analog axes and the twist controller's steering byte.
#pragma once

#include <stdint.h>

struct AxisSetup {
    float deadzone;   // 0..0.99
    float saturation; // 0.01..1
    float linearity;  // -2..2; the exponent is e to this power
    float scaling;    // 0.01..10
};

// The curved value 0..1 of an axis travel x (0..1).
float AxisCurve(float x, float deadzone, float saturation, float linearity, float scaling);
// The twist byte 0..255 (128 centre) of a curved steering value -1..1; the
// d-pad forces at least range to its side, RIGHT winning over LEFT.
int32_t TorvaneTwist(int32_t left, int32_t right, int32_t range, float steering);
// Pedal travel 0..1 of a joystick axis value.
float JoystickPedalAxis(int32_t value, int32_t inverted);
