// The game's pad receive buffers, its twist-controller calibration and its
// per-frame pad state.
#pragma once

#include <stdint.h>

enum {
    kPadBufferCount = 2,
    kPadBufferSize = 40,
    kTorvaneSteerRangeCount = 4,
    kPadStart = 0x0800,
    kPadCross = 0x0040,
    kPadCircle = 0x0020,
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

// Buttons newly pressed this frame and held, active high; the controller
// type of port 1 (0x41 digital pad, 0x23 twist controller).
extern uint16_t g_PadPressed;
extern uint16_t g_PadHeld;
extern uint8_t g_PadType;

void UpdatePadState(void);

// Registers the two pad buffers with the SDK; the SDK's result (1).
int32_t GameInitPad(void);
// Start-up state of the pad layer: nothing held, presets 0, pad type 0.
void ResetPadState(void);
// Copies the digital-pad and twist-controller presets (each 0..7) in use.
void LoadPadButtonMapping(int32_t padPreset, int32_t twistPreset);
