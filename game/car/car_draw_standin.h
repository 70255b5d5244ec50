// What the stand-in car drawers saw, for the tests of their callers (the
// mirror pass, the cameras) until car drawing lands.
#pragma once

#include "game/car/car_state.h"
#include "game/render/render_state.h"

#include <stdint.h>

extern int32_t g_DrawCarsStandInCalls;
extern RenderState g_DrawCarsStandInState; // the render state at the last call

struct CarDrawStandinRecord {
    int32_t calls;
    const CarState *lastCar;
    int32_t bankCount; // g_ModelBankCount at the last call: the selected bank
};
extern CarDrawStandinRecord g_CarDrawStandin; // DrawRacePlayerCarModel
