// The installed track's tables that the pack installer publishes: render
// table, environment palette, course objects and terrain. All of them point
// into the loaded pack, at any byte offset, and are read byte-wise.
#pragma once

#include <stdint.h>

enum {
    kTerrainGridSide = 32,
    kTerrainGridCells = 1024,
    kTerrainCellModelSlots = 2048,
    kTerrainEmptyCell = 0x3FF,
    kCourseObjectSize = 20,
};

extern const uint8_t *g_TrackRenderTable;
extern const uint8_t *g_EnvPaletteTable;
extern const uint8_t *g_CourseObjects; // 20-byte entries
extern int32_t g_CourseObjectCount;

extern const uint8_t *g_TerrainCellGrid; // 32 x 32 u16 cells
extern const uint8_t *g_CellVisibilityTable; // 32 x 32 u32 masks
extern int32_t g_TerrainCellCount;
extern const uint8_t *g_NativeTerrainCells[kTerrainCellModelSlots]; // null past the count
