// Terrain drawing: the cell models of the installed track placed at the
// visible cells' view positions, their textured quads projected, far faces
// on half-resolution textures, near faces cut into grids, and faces that
// cross the camera's near plane clipped in view space and projected in
// software. Every face is described to the frame capture.
#pragma once

#include "game/track/visible_cells.h"
#include "tesk/src/tesk/libgte.h"

#include <stdint.h>

enum {
    kTerrainNearDepth = 8,         // the clip plane of the rescue
    kTerrainFarDropDepth = 40959,  // cells beyond it drop faces flagged so
    kTerrainHalfTextureDepth = 2047, // mean depths beyond it may halve textures
    kTerrainBackCaptureIndex = 96, // back faces from here on may reach the capture
    kTerrainSeamBehind = 64,       // seam lines sit this many entries behind the face
    kTerrainClipMaxVertices = 5,
};

// The geometry-unit flag bits that mark a vertex too close to or behind the
// camera (divide overflow, depth and screen saturation).
constexpr int32_t kTerrainNearFlags = 0x66000;
// Of them, the divide overflow: a vertex behind the camera or within half
// the projection distance, whose projected position is wrong.
constexpr int32_t kTerrainDivideOverflow = 0x20000;

// Up to two quads of a rescued face: four packed screen positions (x low, y
// high 16 bits) and eight u, v bytes (u0 v0 .. u3 v3) each.
struct TerrainRescueQuad {
    int32_t sxy[4];
    uint8_t uv[8];
};
struct TerrainRescue {
    TerrainRescueQuad quads[2];
};
static_assert(sizeof(TerrainRescue) == 48, "the rescue output is 48 bytes");

// What the terrain projection decided about a quad; the first reason that
// applies is given, in this order.
enum TerrainProjection {
    kTerrainProjectKept = 0,
    kTerrainProjectBelowRange, // depth index below 1 (mode 1)
    kTerrainProjectAboveRange, // depth index above 447 (mode 1)
    kTerrainProjectOutside,    // wholly outside the screen rectangle
    kTerrainProjectBackFacing, // neither triangle faces the camera
    kTerrainProjectNear,       // a grid cell with a divide overflow (mode 2)
};
struct TerrainProjected {
    int32_t sxy[4];
    int32_t mean;       // mean depth of the four corners
    int32_t depthIndex; // mean depth >> model depth shift
    int32_t depthCue;
    int32_t flag;       // the geometry unit's flag word
};

// Draws count cells of the list (callers pass 64); nothing without both
// terrain tables or without cells. The cell models are placed under the
// rotation the caller loaded, except with the mirror flag set, when the
// (mirrored) camera matrix is loaded first.
void SubmitTerrainCells(const TerrainCellDraw *cells, int32_t count);

// Projects a terrain face (mode 1) or grid cell (mode 2) through the
// geometry unit's current matrices. Mode 1 tests the depth range, the screen
// and facing; mode 2 the screen and facing, and refuses a cell whose divide
// overflowed, whose corners only the rescue can place.
TerrainProjection ProjectTerrainQuad(const GteShortVector *const vertices[4], int32_t mode, TerrainProjected *out);

// Clips a face crossing the near plane in view space and projects the
// pieces in software: the number of quads written (0, 1 or 2). A quad whose
// every corner lies behind depth 8, a failed projection or pieces the
// camera cannot see give 0.
int32_t RescueNearTerrain(const GteShortVector vertices[4], const uint8_t uv[8], TerrainRescue *out);
// Clips a quad (corners 0 top left, 1 top right, 2 bottom left, 3 bottom
// right) against the view depth nearDepth; the polygon goes round the
// perimeter 0, 1, 3, 2. Returns its vertex count (3..5), or 0.
int32_t ClipQuadToCameraNear(const GteShortVector vertices[4], const int32_t depths[4], const uint8_t uv[8],
                             int32_t nearDepth, GteShortVector outVertices[kTerrainClipMaxVertices],
                             uint8_t outUv[2 * kTerrainClipMaxVertices]);
// Projects one vertex in software with the unit's matrices, offset and
// projection distance: 1 with the packed screen position, 0 when it lies
// behind the camera or the distance is not positive.
int32_t SoftwareProjectSxy(const GteShortVector *vertex, int32_t *out);
// 1 when a projected quad faces the camera and is not outside the screen.
int32_t TerrainQuadKept(const int32_t sxy[4]);
