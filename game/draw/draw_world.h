// The world around the cars: which of the 32 x 32 terrain cells the camera
// can see (a mask of marked cells and a list of the cells to draw), the
// terrain of those cells, the course objects standing in marked cells and
// the sky band behind everything. The rear-view mirror pass runs the same
// routines with its own mask and list (the selectors of visible_cells.h).
#pragma once

#include <stdint.h>

struct GameCamera;
struct SkyGrid;

enum {
    kCellScanSectorCount = 32,          // sectors of 128 angle units
    kCellSize = 2048,                   // world units a cell side
    kTerrainNearDepth = -12288,
    kTerrainFarDepth = 81920,
    kTerrainWideNearDepth = -40960,
    kSkyOtEntry = 703,                  // behind everything
    kGroundBandOtEntry = 702,
    kSkyTileClut = 0x798E,
    kSkyTilePage = 24,
    kSkyMapRows = 5,
    kSkyMapColumns = 16,
    kSkyTileKinds = 8,
};

// Rebuilds the current mask and list from the camera's cell and heading;
// cells whose view depth lies in nearDepth..farDepth are listed.
void BuildVisibleCells(const GameCamera *camera, int32_t nearDepth, int32_t farDepth);
// Entry 0..63 of the scan for heading sector 0..31; (0, 0) past entry 63.
void GetVisibleCellScanOffset(int32_t sector, int32_t entry, int32_t mirror, int32_t *dx, int32_t *dz);
// 1 when the cell holding the world point (x, z) is marked.
int32_t TrackCellVisible(int32_t x, int32_t z);

// Build the visible cells, load the camera matrix and draw their terrain:
// depth -12288..81920, -40960..81920, or the range given.
void DrawTerrainCells(const GameCamera *camera);
void DrawTerrainCellsWide(const GameCamera *camera);
void DrawTerrainCellsInRange(const GameCamera *camera, int32_t nearDepth, int32_t farDepth);

// Draws every course object whose cell is marked.
void DrawCourseObjects(void);

// The sky grid for a camera height and angles, the picture's mirror flag
// and the game's mirror-course mode.
void MeasureSkyGridLayout(int32_t cameraY, int32_t pitch, int32_t yaw, int32_t roll, int32_t mirror,
                          int32_t mirrorCourse, SkyGrid *out);
// Queues the sky tiles, the sky bands and the ground band below them.
void DrawSkyBackground(const GameCamera *camera);

// Sky tile numbers 0..7 by map row; the environment script picks the first
// row used (g_SkyRowBase).
extern uint16_t g_SkyTileMap[kSkyMapRows][kSkyMapColumns];
// Texture corners u0 v0 .. u3 v3 of the eight 64 x 128 sky tiles.
extern const uint8_t g_SkyTileUV[kSkyTileKinds][8];
