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
    kFixedFraction = kFixedOne - 1,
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
// takes it without a flush) whose texel steps by (du, dv) a pixel; the
// texel is explicit on textured primitives.
static inline void QueueSteppedRun(const BatchVertex &templ, int32_t x, int32_t y, int32_t width,
                                   const ConsoleTexel &texel, int32_t du, int32_t dv)
{
    const bool textured = !(templ.tpage & kTexWordUntextured);
    if (width == 1) {
        Draw_EnqueueCompatibilityPixel(templ, x, y, textured ? texel.u : templ.u, textured ? texel.v : templ.v,
                                       texel.r, texel.g, texel.b);
    } else {
        Draw_EnqueueSteppedRun(&templ, x, y, width, textured, {texel.u, texel.v, du, dv}, texel.r, texel.g,
                               texel.b);
    }
    g_correctionCounters.runs++;
    g_correctionCounters.pixels += (uint64_t)width;
}

// The same with the texel stepping by one along u.
static inline void QueueRun(const BatchVertex &templ, int32_t x, int32_t y, int32_t width, const ConsoleTexel &texel)
{
    QueueSteppedRun(templ, x, y, width, texel, 1, 0);
}

// Room for one more pixel, flushing when there is none: RunRoom() >= 1
// without its divisions. Only while no merged run is pending.
static inline bool PixelRoom(void)
{
    if (g_batch.nVertices + g_batch.savedVertices > kRunVertexLimit ||
        g_batch.nIndices + g_batch.savedIndices > kRunIndexLimit) {
        Draw_FlushBuffer();
        if (g_batch.nVertices + g_batch.savedVertices > kRunVertexLimit ||
            g_batch.nIndices + g_batch.savedIndices > kRunIndexLimit) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Merged pixels (sdl3_gpu_correct_runs.cpp). The pixels a textured quad's
// correction queues one at a time along a row, in one colour, whose texel
// steps by the same -1, 0 or +1 in u and in v from each to the next, become
// one run: each of its pixels samples the texel it would have carried
// alone. The run is counted pixel by pixel and never holds more pixels than
// the batch had room for at its first, so the batch flushes where it would
// with single pixels.

struct PendingRun {
    const BatchVertex *templ; // nullptr: none pending
    int32_t x, y, width;
    int32_t room;       // pixels the batch had room for at x
    ConsoleTexel texel; // at x
    int32_t du, dv;     // from pixel to pixel, once width >= 2
};

struct PixelMerge {
    bool on;            // a textured quad's correction without the reference switch
    int32_t lowestStep; // -1 at the native scale, else 0
    PendingRun run;
};
extern PixelMerge g_pixelMerge;

// Before a primitive's correction: whether its pixels merge.
void CorrectMergeBegin(bool on);
// After it: the pending run is queued.
void CorrectMergeEnd(void);
// Queues the pending run and starts one at x; false when the batch has no
// room even after a flush.
bool CorrectMergeStart(const BatchVertex &templ, int32_t x, int32_t y, const ConsoleTexel &texel);
// Queues the pending run, flushes when one more run would not fit, then
// answers how many pixels a run may stand for: 0 when even one does not
// fit, which only a flush that failed to empty the batch leaves.
int32_t RunRoom(void);

// Whether the pending run goes on with the pixel at x: the next pixel of
// its row, in its colour, with room, the texel one step on. A run stepping
// down stops short of texel 0, whose right vertex would fall below 0.
static inline bool PendingRunTakes(PendingRun *run, int32_t lowestStep, int32_t x, int32_t y,
                                   const ConsoleTexel &texel)
{
    if (run->templ == nullptr || y != run->y || x != run->x + run->width || run->width >= run->room ||
        ((texel.r ^ run->texel.r) | (texel.g ^ run->texel.g) | (texel.b ^ run->texel.b)) != 0) {
        return false;
    }
    const int32_t du = texel.u - run->texel.u, dv = texel.v - run->texel.v;
    int32_t stepU = run->du, stepV = run->dv;
    if (run->width == 1) {
        stepU = du;
        stepV = dv;
        if (stepU < lowestStep || stepU > 1 || stepV < lowestStep || stepV > 1) {
            return false;
        }
    } else if (du != stepU * run->width || dv != stepV * run->width) {
        return false;
    }
    if ((stepU < 0 && texel.u == 0) || (stepV < 0 && texel.v == 0)) {
        return false;
    }
    run->du = stepU;
    run->dv = stepV;
    return true;
}

// A single pixel; false when the batch has no room left for it.
static inline bool QueuePixel(const BatchVertex &templ, int32_t x, int32_t y, const ConsoleTexel &texel)
{
    if (g_pixelMerge.on) {
        PendingRun *run = &g_pixelMerge.run;
        if (PendingRunTakes(run, g_pixelMerge.lowestStep, x, y, texel)) {
            run->width++;
            return true;
        }
        return CorrectMergeStart(templ, x, y, texel);
    }
    if (!PixelRoom()) {
        return false;
    }
    QueueRun(templ, x, y, 1, texel);
    return true;
}

// QueuePixel of a textured primitive's pixel whose colour words were made
// once (Draw_CompatibilityPixelWords with the texel's colour).
static inline bool QueueTexturedPixel(const BatchVertex &templ, const PixelWords &words, int32_t x, int32_t y,
                                      const ConsoleTexel &texel)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (g_pixelMerge.on) {
        return QueuePixel(templ, x, y, texel);
    }
    if (!PixelRoom()) {
        return false;
    }
    Draw_EnqueuePixelWords(templ, words, x, y, texel.u, texel.v);
    g_correctionCounters.runs++;
    g_correctionCounters.pixels++;
    return true;
#else
    (void)words;
    return QueuePixel(templ, x, y, texel);
#endif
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

// The same plane over a triangle's rows: at x 0 the value on row y is
// base + down (y - anchorY).
struct GpuPlane {
    int64_t baseU, baseV; // on the anchor row
    int64_t stepU, stepV; // a column along
    int64_t downU, downV; // a row down
    int32_t anchorY;
    bool usable;     // the steps are in range
    bool rowsUsable; // and so are base and down, for every row of video memory
};

static const double kPlaneOne = 4294967296.0; // 2^32
static const uint32_t kPlaneBand = (uint32_t)(kTexelUncertainty * 4294967296.0);
// 2^30 texels: a row's values and a column's step stay below it, so a step
// times any column of video memory added to a base stays inside 64 bits.
static const int64_t kPlaneLimit = (int64_t)1 << 62;

static inline bool ToPlaneFixed(double value, int64_t *out)
{
    static const double kLimit = 1073741824.0; // 2^30 texels
    if (!(value > -kLimit && value < kLimit)) {
        return false;
    }
    *out = (int64_t)(value * kPlaneOne + (value < 0 ? -0.5 : 0.5));
    return true;
}

static inline GpuPlane GpuPlanePrepare(const TextureGradient &g)
{
    // Rows lie in video memory and the anchor within 2^13 of it, so with a
    // row's change below 2^16 texels, down (y - anchorY) stays below 2^62.
    static const double kDownLimit = 65536.0;
    static const double kAnchorLimit = 8192.0;
    GpuPlane p = {};
    p.usable = !g.degenerate && ToPlaneFixed(g.dudx, &p.stepU) && ToPlaneFixed(g.dvdx, &p.stepV);
    p.anchorY = (int32_t)(g.ya > kAnchorLimit ? kAnchorLimit : g.ya < -kAnchorLimit ? -kAnchorLimit : g.ya);
    // u = ua + du/dx (x - xa) + du/dy (y - ya), with the shader's bias.
    p.rowsUsable = p.usable && g.ya == (double)p.anchorY && g.dudy > -kDownLimit && g.dudy < kDownLimit &&
                   g.dvdy > -kDownLimit && g.dvdy < kDownLimit &&
                   ToPlaneFixed(g.ua - g.dudx * g.xa + kShaderTexelBias, &p.baseU) &&
                   ToPlaneFixed(g.va - g.dvdx * g.xa + kShaderTexelBias, &p.baseV) && ToPlaneFixed(g.dudy, &p.downU) &&
                   ToPlaneFixed(g.dvdy, &p.downV);
    return p;
}

static inline bool InPlaneRange(int64_t value)
{
    return value > -kPlaneLimit && value < kPlaneLimit;
}

static inline PlaneRow PlaneAlongRow(const GpuPlane &p, int32_t y)
{
    PlaneRow row = {0, p.stepU, 0, p.stepV, false};
    if (p.rowsUsable) {
        const int64_t dy = (int64_t)y - p.anchorY;
        row.baseU = p.baseU + p.downU * dy;
        row.baseV = p.baseV + p.downV * dy;
        row.usable = InPlaneRange(row.baseU) && InPlaneRange(row.baseV);
    }
    return row;
}

// The rows of common quads walked without the spans' values: the same runs
// as the general rows (a test compares them) with less work a row.
// A flat quad with a fractional texel step, when FlatWalkUsable: both
// triangles with area and one colour, walks and planes in range.
bool FlatWalkUsable(const QuadSetup &setup, const GpuPlane planes[2]);
void CorrectFlatWalk(QuadSetup *setup, const GpuPlane planes[2], const BatchVertex &templ);
// One row of a flat quad whose texel advances by whole numbers (an
// integral quad): each triangle's span (empty ones as lo > hi) and its
// stepping, and the row's pixels lo..hi inside the area.
struct IntegralRow {
    int32_t spanLo[2], spanHi[2];
    SpanStepper stepper[2];
    int32_t lo, hi;
};
// Every pixel of an integral quad's spans is drawn again, merged into runs
// where the texel steps by -1, 0 or +1 (with the reference switch, one
// pixel a run). False when the batch ran out of room.
bool CorrectIntegralRow(const BatchVertex &templ, const IntegralRow &row, int32_t y, bool reference);
// An integral quad's rows, when IntegralWalkUsable: a quad of one colour in
// the walk's reach, its steps in range.
bool IntegralWalkUsable(const QuadSetup &setup);
void CorrectIntegralWalk(QuadSetup *setup, const BatchVertex &templ, bool reference);
// The span ends of untextured and Gouraud textured quads (CorrectRowEnds'
// rows), when EndsWalkUsable: both triangles with area, the quad within
// the walk's reach.
bool EndsWalkUsable(const QuadSetup &setup);
void CorrectEndsWalk(QuadSetup *setup, const BatchVertex &templ, bool gouraud, const ConsoleTexel *flatColour);
