// Stand-in terrain drawer: draws nothing and records what it was handed.
#include "game/draw/draw_terrain.h"
#include "game/draw/draw_terrain_standin.h"

#include <string.h>

// Incremented on every call, so a test can tell whether the drawer ran and how often.
int32_t g_TerrainStandInCalls;
TerrainStandInCall g_TerrainStandInLast;

void SubmitTerrainCells(const TerrainCellDraw *cells, int32_t count)
{
    g_TerrainStandInCalls++;
    TerrainStandInCall &call = g_TerrainStandInLast;
    call.cells = cells;
    call.count = count;
    // The list is cleared first so slots past count never keep cells from an earlier call; at most
    // kVisibleCellSlots cells are copied.
    memset(call.list, 0, sizeof(call.list));
    if (cells != nullptr && count > 0) {
        const int32_t kept = count < kVisibleCellSlots ? count : kVisibleCellSlots;
        memcpy(call.list, cells, sizeof(TerrainCellDraw) * (size_t)kept);
    }
    call.state = g_RenderState;
}
