// The track's changing look: the environment colours that the environment
// script blends and the drawing reads, and the environment mode flags.
#pragma once

#include <stdint.h>

enum {
    kEnvironmentColourSlots = 9,
    // Slot uses.
    kEnvSlotFar = 0,          // the fog colour
    kEnvSlotSkyTop = 1,       // the sky bands, top to bottom
    kEnvSlotSkyMiddle = 2,
    kEnvSlotSkyHorizon = 3,
    kEnvSlotGround = 4,
    kEnvSlotGroundUpperC2 = 5, // the ground band on course 2
    kEnvSlotGroundLowerC2 = 6,
    kEnvSlotGroundUpper = 7,   // the ground band on the other courses
    kEnvSlotGroundLower = 8,
};

// r, g, b and a reserved byte (carried, not blended).
struct EnvironmentColour {
    uint8_t r, g, b, reserved;
};
struct EnvironmentColourSlot {
    EnvironmentColour current, from, to;
};
struct EnvironmentColors {
    int16_t active;
    EnvironmentColourSlot slots[kEnvironmentColourSlots];
};
static_assert(sizeof(EnvironmentColors) == 110, "an i16 flag and nine 12-byte slots");

extern EnvironmentColors g_EnvironmentColors;
// Set while the environment mode is 4.
extern int32_t g_IsEnvironmentMode4;
