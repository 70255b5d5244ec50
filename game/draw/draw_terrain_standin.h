// What the stand-in terrain drawer saw at its last call, for the tests of
// the cell scan and the mirror pass until terrain drawing lands.
#pragma once

#include "game/render/render_state.h"
#include "game/track/visible_cells.h"

#include <stdint.h>

struct TerrainStandInCall {
    const TerrainCellDraw *cells;
    int32_t count;
    TerrainCellDraw list[kVisibleCellSlots]; // the list as handed over
    RenderState state;                       // the render state at the call
};

extern int32_t g_TerrainStandInCalls;
extern TerrainStandInCall g_TerrainStandInLast;
