// Analog devices (a racing wheel or the most active gamepad) driving the
// first pad as a twist controller, and the session switches behind them.
#pragma once

#include <stdint.h>

struct SDL_Joystick;
struct SDL_Gamepad;

// Once per frame after VSync(0): writes the twist-controller packet over
// the first pad buffer when an analog device drives it.
void PortSampleAnalogPad(void);

int32_t PortAnalogEnabled(void);
void PortSetAnalogEnabled(int32_t enabled);
int32_t PortWheelEnabled(void);
void PortSetWheelEnabled(int32_t enabled);
float PortSteeringLinearity(void);
void PortSetSteeringLinearity(float linearity);
// 1 once after the driving device disappeared in a race; the call clears it.
int32_t PortTakeDrivingControlLoss(void);

// What drove the last packet.
float AnalogSteeringDeflection(void);
int32_t AnalogWheelActive(void);
SDL_Joystick *AnalogWheelJoystick(void);
SDL_Gamepad *AnalogActiveGamepad(void);

// Test-only: forgets the options, closes the wheel and clears every state.
void AnalogPadResetForTests(void);
