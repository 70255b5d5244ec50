// What the stand-in of the player's car drawing saw, for tests of its callers.
#pragma once

#include "game/car/car_state.h"

#include <stdint.h>

struct CarDrawStandinRecord {
    int32_t calls;
    const CarState *lastCar;
    int32_t bankCount; // g_ModelBankCount at the last call: the selected bank
};
extern CarDrawStandinRecord g_CarDrawStandin;
