// What the stand-in car drawer saw, for the mirror pass tests until car
// drawing lands.
#pragma once

#include "game/render/render_state.h"

#include <stdint.h>

extern int32_t g_DrawCarsStandInCalls;
extern RenderState g_DrawCarsStandInState; // the render state at the last call
