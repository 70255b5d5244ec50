// The sky's packets follow the shown camera: the game drew its sky tiles
// on one logic frame's grid, the presented frame may stand between two.
#include "modern/modern_overlay.h"
#include "render/frame_capture.h"
#include "render/render_world.h"

#include <math.h>

// Tiles per sky row. Four rows of these give 96 tiles, so a packet's tile index is valid only in
// 0..95.
constexpr int32_t kSkyColumns = 24; // tiles of one sky row
constexpr int32_t kSkyTiles = 4 * kSkyColumns;
// Subtracted from each tile's column so that tile 8 starts at the grid origin and tile 0 starts
// eight columns to its left, at column -8.
constexpr int32_t kSkyFirstColumn = 8; // the tile drawn at the grid's origin
// The difference between the two cameras' grid phases (element 5) is folded into -16..16 around
// this period before it moves a tile.
constexpr float kSkyWrap = 32.0f;      // the grid's tile index wraps here
// Below this determinant the packet grid's column and row axes are nearly parallel, so no column
// and row can be solved for and the point is left as it was.
static const float kSkyDegenerate = 1e-4f;

// Inverts the packet camera's grid (origin at 0,1, column axis at 3,4, row axis at 6,7) by the 2x2
// inverse to get the point's column and row, then rebuilds the point on the presentation grid.
// Example: origin (0,0), axes (16,0) and (0,16) give det 256, and (32,16) becomes column 2, row 1;
// a presentation origin of (4,0) with the same axes then gives (36,16).
void ModernSkyReprojectPoint(const RenderCamera *packetCamera, const RenderCamera *presentationCamera, float *x,
                             float *y)
{
    // With either camera missing there is nothing to map between, so the point stays in packet
    // space.
    if (packetCamera == nullptr || presentationCamera == nullptr) {
        return;
    }
    const float *g = packetCamera->skyGrid;
    const float det = g[3] * g[7] - g[4] * g[6];
    if (fabsf(det) < kSkyDegenerate) {
        return;
    }
    const float dx = *x - g[0], dy = *y - g[1];
    const float column = (g[7] * dx - g[6] * dy) / det;
    const float row = (g[3] * dy - g[4] * dx) / det;
    const float *p = presentationCamera->skyGrid;
    *x = p[0] + column * p[3] + row * p[6];
    *y = p[1] + column * p[4] + row * p[7];
}

// Rebuilds a sky tile from its index on the presentation grid alone and ignores the packet's own
// vertices. It writes the start corner, one column step on, one row step on, and both steps on. It
// returns 0 and writes nothing when there is no presentation camera or the index is out of range.
int ModernSkyBuildSmoothQuad(const CapturePacket *packet, const RenderCamera *packetCamera,
                             const RenderCamera *presentationCamera, float xs[4], float ys[4])
{
    const int32_t b = packet->skyTile;
    if (presentationCamera == nullptr || b < 0 || b >= kSkyTiles) {
        return 0;
    }
    const float *p = presentationCamera->skyGrid;
    // A single-row presentation camera holds only tiles 0..23, and it measures from the origin
    // stored at elements 2 and 8.
    const bool multiRow = presentationCamera->skyRow != 0;
    if (!multiRow && b >= kSkyColumns) {
        return 0;
    }
    const float row = multiRow ? (float)(b / kSkyColumns) : 0.0f;
    const float originX = multiRow ? p[0] : p[2];
    const float originY = multiRow ? p[1] : p[8];
    // Example: b = 30 on a multi-row camera gives row 1 and column 30 % 24 - 8 = -2. Higher rows
    // step back along the row axis, as the subtraction below shows.
    float column = (float)(b % kSkyColumns - kSkyFirstColumn);
    if (packetCamera != nullptr) {
        // Example: a packet phase of 31 against a presentation phase of 1 gives 30. One wrap
        // brings it to -2, so the tile slides two columns left.
        float shift = packetCamera->skyGrid[5] - p[5];
        while (shift > kSkyWrap / 2.0f) {
            shift -= kSkyWrap;
        }
        while (shift < -kSkyWrap / 2.0f) {
            shift += kSkyWrap;
        }
        column += shift;
    }
    xs[0] = originX + column * p[3] - row * p[6];
    ys[0] = originY + column * p[4] - row * p[7];
    xs[1] = xs[0] + p[3];
    ys[1] = ys[0] + p[4];
    xs[2] = xs[0] + p[6];
    ys[2] = ys[0] + p[7];
    xs[3] = xs[1] + p[6];
    ys[3] = ys[1] + p[7];
    return 1;
}
