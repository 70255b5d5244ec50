// Internal header of the pixel correction (sdl3_gpu_correct.cpp, the
// general rows, and sdl3_gpu_correct_walk.cpp, the rows of common quads
// walked without the spans' values): the set-up of a quad and what both
// queue and compare with.
#pragma once

#include "tesk/src/platform/sdl3_gpu_local.h"

enum {
    kQuadCorners = 4,
    kSpanEnds = 4,
    kTexels = 256,
    kLastTexel = kTexels - 1,
    kFixedFraction = 0xFFFF,
    kFixedOne = 0x10000,
    // The batch counts at which a run no longer fits without a flush.
    kRunVertexLimit = kBatchMaxVertices - kRunVertices,
    kRunIndexLimit = kBatchMaxIndices - kRunIndices,
};

enum { kTriA = 0, kTriB = 1 };

// Where a predicted row's pieces may begin: its ends, each triangle's span
// and GPU interval.
enum { kRowBreaks = 10 };

// The shader samples floor(rawUV + 1/65536); its float interpolation may
// land a little either side of the exact plane, so a prediction this close
// to a texel boundary is not trusted and the pixel is drawn again.
static const double kShaderTexelBias = 1.0 / 65536.0;
static const double kTexelUncertainty = 1.0e-3;

// The part of the drawing area inside video memory, inclusive.
struct CorrectArea {
    int32_t left, top, right, bottom;
};

static inline int32_t Min32(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

static inline int32_t Max32(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

static inline int64_t Min64(int64_t a, int64_t b)
{
    return a < b ? a : b;
}

static inline int64_t Max64(int64_t a, int64_t b)
{
    return a > b ? a : b;
}

// Queues a run of width pixels (already limited to the room, so the batch
// takes it without a flush); the texel is explicit on textured primitives.
static inline void QueueRun(const BatchVertex &templ, int32_t x, int32_t y, int32_t width, const ConsoleTexel &texel)
{
    const bool textured = !(templ.tpage & kTexWordUntextured);
    if (width == 1) {
        Draw_EnqueueCompatibilityPixel(templ, x, y, textured ? texel.u : templ.u, textured ? texel.v : templ.v,
                                       texel.r, texel.g, texel.b);
    } else {
        Draw_EnqueueCompatibilityRun(&templ, x, y, width, textured, texel.u, texel.v, texel.r, texel.g, texel.b);
    }
    g_correctionCounters.runs++;
    g_correctionCounters.pixels += (uint64_t)width;
}

// A single pixel; false when the batch has no room left for it.
static inline bool QueuePixel(const BatchVertex &templ, int32_t x, int32_t y, const ConsoleTexel &texel)
{
    // RunRoom() >= 1 without its divisions.
    if (g_batch.nVertices + g_batch.savedVertices > kRunVertexLimit ||
        g_batch.nIndices + g_batch.savedIndices > kRunIndexLimit) {
        Draw_FlushBuffer();
        if (g_batch.nVertices + g_batch.savedVertices > kRunVertexLimit ||
            g_batch.nIndices + g_batch.savedIndices > kRunIndexLimit) {
            return false;
        }
    }
    QueueRun(templ, x, y, 1, texel);
    return true;
}

// ---------------------------------------------------------------------------
// Quads: triangle A is vertices 0, 1, 2 and B is 1, 2, 3, as the batch
// indices draw them.

struct QuadSetup {
    PreparedTriangle prepared[2];
    ExactPlane plane[2];
    GpuTriangle gpu[2];
    CorrectArea area;
    int32_t top, bottom; // rows to walk
    // Both rules' edges at the current row, stepped a row at a time.
    TriangleWalk walk[2];
    GpuWalk gpuWalk[2];  // walked when gpuRows
    PlaneWalk planeWalk[2]; // walked when usable
    bool gpuRows;
};

// Moves the walks on to the next row.
static inline void NextQuadRow(QuadSetup *setup)
{
    for (int32_t t = 0; t < 2; t++) {
        for (int32_t i = 0; i < 3; i++) {
            RowWalkNext(&setup->walk[t].edge[i]);
        }
        if (setup->gpuRows) {
            for (int32_t i = 0; i < 3; i++) {
                RowWalkNext(&setup->gpuWalk[t].bound[i]);
            }
        }
        if (setup->planeWalk[t].usable) {
            RowWalkNext(&setup->planeWalk[t].u);
            RowWalkNext(&setup->planeWalk[t].v);
        }
    }
}

// The GPU's texture plane along a row in 32.32 fixed point: value at x is
// base + step x. Rounding it there errs by under 1e-6 of a texel across
// video memory, far inside the uncertainty band.
struct PlaneRow {
    int64_t baseU, stepU, baseV, stepV;
    bool usable; // within range; else every pixel it draws is drawn again
};

static const double kPlaneOne = 4294967296.0; // 2^32
static const uint32_t kPlaneBand = (uint32_t)(kTexelUncertainty * 4294967296.0);

static inline bool ToPlaneFixed(double value, int64_t *out)
{
    static const double kLimit = 1073741824.0; // 2^30 texels
    if (!(value > -kLimit && value < kLimit)) {
        return false;
    }
    *out = (int64_t)(value * kPlaneOne + (value < 0 ? -0.5 : 0.5));
    return true;
}

static inline PlaneRow PlaneAlongRow(const TextureGradient &g, const PlaneRow &steps, int32_t y)
{
    // u = ua + du/dx (x - xa) + du/dy (y - ya), with the shader's bias.
    const double dy = (double)y - g.ya;
    PlaneRow row = steps;
    row.usable = steps.usable && ToPlaneFixed(g.ua + g.dudy * dy - g.dudx * g.xa + kShaderTexelBias, &row.baseU) &&
                 ToPlaneFixed(g.va + g.dvdy * dy - g.dvdx * g.xa + kShaderTexelBias, &row.baseV);
    return row;
}

// The rows of common quads walked without the spans' values: the same runs
// as the general rows (a test compares them) with less work a row.
// A flat quad with a fractional texel step, when FlatWalkUsable: both
// triangles with area and one colour, walks and planes in range.
bool FlatWalkUsable(const QuadSetup &setup, const PlaneRow steps[2]);
void CorrectFlatWalk(QuadSetup *setup, const TextureGradient gradient[2], const PlaneRow steps[2],
                     const BatchVertex &templ);
// The span ends of untextured and Gouraud textured quads (CorrectRowEnds'
// rows), when EndsWalkUsable: both triangles with area.
bool EndsWalkUsable(const QuadSetup &setup);
void CorrectEndsWalk(QuadSetup *setup, const BatchVertex &templ, bool gouraud, const ConsoleTexel *flatColour);
