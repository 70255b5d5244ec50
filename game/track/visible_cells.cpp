/*
 * Storage for the main and mirror cell masks and lists; both selectors start null until assigned.
 */
#include "game/track/visible_cells.h"

uint32_t *g_VisibleCellMask;
TerrainCellDraw *g_VisibleCellList;
uint32_t g_MainVisibleCellMask[kTerrainGridSize];
TerrainCellDraw g_MainVisibleCellList[kVisibleCellSlots];
uint32_t g_MirrorVisibleCellMask[kTerrainGridSize];
TerrainCellDraw g_MirrorVisibleCellList[kVisibleCellSlots];
