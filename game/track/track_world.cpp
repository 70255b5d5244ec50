/*
 * Storage for the installed track table pointers and counts; nothing in this file sets them.
 */
#include "game/track/track_world.h"

const uint8_t *g_TrackRenderTable;
const uint8_t *g_EnvPaletteTable;
const uint8_t *g_CourseObjects;
int32_t g_CourseObjectCount;

const uint8_t *g_TerrainCellGrid;
const uint8_t *g_CellVisibilityTable;
int32_t g_TerrainCellCount;
const uint8_t *g_NativeTerrainCells[kTerrainCellModelSlots];
