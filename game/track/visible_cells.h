// The terrain cells that can be seen from the camera: a bit mask of marked
// cells and a list of the cells to draw, one pair for the main view and one
// for the rear-view mirror, reached through the two selectors.
#pragma once

#include <stdint.h>

enum {
    kTerrainGridSize = 32,
    kVisibleCellSlots = 64,
};

// One cell to draw: view-space position (rotated by the camera matrix and
// scaled by 4) and its cell model, 0xFFFFFFFF for none.
struct TerrainCellDraw {
    int32_t x, y, z;
    uint32_t model;
};
static_assert(sizeof(TerrainCellDraw) == 16, "a cell record is 16 bytes");

// Bit x of row z marks cell (x, z).
extern uint32_t *g_VisibleCellMask;
extern TerrainCellDraw *g_VisibleCellList;
extern uint32_t g_MainVisibleCellMask[kTerrainGridSize];
extern TerrainCellDraw g_MainVisibleCellList[kVisibleCellSlots];
extern uint32_t g_MirrorVisibleCellMask[kTerrainGridSize];
extern TerrainCellDraw g_MirrorVisibleCellList[kVisibleCellSlots];
