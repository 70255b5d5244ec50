// The game's pad receive buffers, its twist-controller calibration and its
// per-frame pad state.
#pragma once

#include <stdint.h>

enum {
    kPadBufferCount = 2,
    kPadBufferSize = 40,
    kTorvaneSteerRangeCount = 4,
};

// Filled by VSync(0) once registered with InitPAD: byte 0 status (0 =
// present), byte 1 controller type (0x41 digital, 0x23 twist controller),
// bytes 2 and 3 the active-low button word, high byte first.
extern uint8_t g_PadBuffers[kPadBufferCount][kPadBufferSize];

// The twist controller's calibration: the maximum-twist setting (0..3)
// indexes the steering ranges; the neutrals of I, II and L are added to
// the analog travel.
extern uint16_t g_TorvaneMaxTwist;
extern const int16_t g_TorvaneSteerRange[kTorvaneSteerRangeCount];
extern uint16_t g_TorvaneNeutralI;
extern uint16_t g_TorvaneNeutralII;
extern uint16_t g_TorvaneNeutralL;

void UpdatePadState(void);
