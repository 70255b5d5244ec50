// The game's per-frame pad state.
#pragma once

#include <stdint.h>

enum {
    kPadStart = 0x0800,
    kPadCross = 0x0040,
    kPadCircle = 0x0020,
};

// Buttons newly pressed this frame and held, active high; the controller
// type of port 1 (0x41 digital pad, 0x23 twist controller).
extern uint16_t g_PadPressed;
extern uint16_t g_PadHeld;
extern uint8_t g_PadType;

void UpdatePadState(void);
