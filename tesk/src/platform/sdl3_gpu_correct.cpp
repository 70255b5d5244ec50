// Pixel correction: the GPU draws a quad as two triangles sampled at pixel
// centres with the top-left rule and interpolates texture coordinates in
// floating point; the console walks each triangle row by row, both ends
// included, and steps texels and colours in fixed point. Where the two
// disagree on an opaque quad or an opaque textured rectangle, the console's
// pixels are drawn again, on top and in the same batch, as runs that carry
// the console's texel and colour. Semi-transparent primitives are never
// corrected: their pixels would blend twice.
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <SDL3/SDL_timer.h>

#include <math.h>
#include <stdlib.h>

CorrectionCounters g_correctionCounters;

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

// The shader samples floor(rawUV + 1/65536); its float interpolation may
// land a little either side of the exact plane, so a prediction this close
// to a texel boundary is not trusted and the pixel is drawn again.
static const double kShaderTexelBias = 1.0 / 65536.0;
static const double kTexelUncertainty = 1.0e-3;

// "TESK_REFERENCE_CORRECTION_PIXELS": -1 not read yet.
static int s_referencePixels = -1;

static bool ReferencePixels(void)
{
    if (s_referencePixels < 0) {
        s_referencePixels = getenv("TESK_REFERENCE_CORRECTION_PIXELS") != nullptr ? 1 : 0;
    }
    return s_referencePixels == 1;
}

void Correct_ResetSwitchesForTests(void)
{
    s_referencePixels = -1;
}

// Off: the fast paths stand aside for the general rows (tests).
static bool s_generalPathOnly = false;

void Correct_UseGeneralPathForTests(bool on)
{
    s_generalPathOnly = on;
}

// The part of the drawing area inside video memory, inclusive.
struct CorrectArea {
    int32_t left, top, right, bottom;
};

static CorrectArea AreaForCorrection(void)
{
    const DrawState &state = g_drawState;
    CorrectArea area;
    area.left = state.drawAreaStart.x > 0 ? state.drawAreaStart.x : 0;
    area.top = state.drawAreaStart.y > 0 ? state.drawAreaStart.y : 0;
    area.right = state.drawAreaEnd.x < kVramWidth - 1 ? state.drawAreaEnd.x : kVramWidth - 1;
    area.bottom = state.drawAreaEnd.y < kVramHeight - 1 ? state.drawAreaEnd.y : kVramHeight - 1;
    return area;
}

static int32_t Min32(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

static int32_t Max32(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

// Flushes when one more run would not fit, as the run itself would, then
// answers how many pixels a run may stand for so that the batch still
// counts at most 4096 vertices and 6144 indices: 0 when even one does not
// fit, which only a flush that failed to empty the batch leaves.
static int32_t RunRoom(void)
{
    if (g_batch.nVertices + g_batch.savedVertices > kRunVertexLimit ||
        g_batch.nIndices + g_batch.savedIndices > kRunIndexLimit) {
        Draw_FlushBuffer();
    }
    const int32_t byVertices = (kBatchMaxVertices - (g_batch.nVertices + g_batch.savedVertices)) / kRunVertices;
    const int32_t byIndices = (kBatchMaxIndices - (g_batch.nIndices + g_batch.savedIndices)) / kRunIndices;
    const int32_t room = Min32(byVertices, byIndices);
    return room > 0 ? room : 0;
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
static bool QueuePixel(const BatchVertex &templ, int32_t x, int32_t y, const ConsoleTexel &texel)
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

// The GPU's row intervals from the first row on.
static void StartGpuRows(QuadSetup *setup)
{
    for (int32_t t = 0; t < 2; t++) {
        GpuWalkStart(&setup->gpuWalk[t], setup->gpu[t], setup->top);
    }
    setup->gpuRows = true;
}

// gpuRows: the GPU's row intervals are asked for; planeRows: flat spans'
// stepping is.
static void PrepareQuad(QuadSetup *out, const BatchVertex quad[kQuadCorners], bool gpuRows, bool planeRows)
{
    const VramPoint &offset = g_drawState.drawOffsetSigned;
    for (int32_t t = 0; t < 2; t++) {
        PrepareTextureTriangle(&out->prepared[t], &quad[t], &quad[t + 1], &quad[t + 2], offset.x, offset.y);
        ExactPlanePrepare(&out->plane[t], &quad[t], &quad[t + 1], &quad[t + 2], offset.x, offset.y);
        int32_t xs[3], ys[3];
        for (int32_t i = 0; i < 3; i++) {
            xs[i] = quad[t + i].x + offset.x;
            ys[i] = quad[t + i].y + offset.y;
        }
        GpuTrianglePrepare(&out->gpu[t], xs, ys);
    }
    int32_t low = quad[0].y, high = quad[0].y;
    for (int32_t i = 1; i < kQuadCorners; i++) {
        low = Min32(low, quad[i].y);
        high = Max32(high, quad[i].y);
    }
    out->area = AreaForCorrection();
    out->top = Max32(low + offset.y, out->area.top);
    out->bottom = Min32(high + offset.y, out->area.bottom);
    for (int32_t t = 0; t < 2; t++) {
        TriangleWalkStart(&out->walk[t], out->prepared[t], out->top);
        out->planeWalk[t].usable = false;
        if (planeRows) {
            PlaneWalkStart(&out->planeWalk[t], out->plane[t], out->prepared[t], out->top);
        }
    }
    out->gpuRows = false;
    if (gpuRows) {
        StartGpuRows(out);
    }
}

// Moves the walks on to the next row.
static void NextQuadRow(QuadSetup *setup)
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

// One row of a quad: the console spans of A and B and their stepping.
struct QuadRow {
    bool has[2];
    TriangleSpan span[2];
    SpanStepper stepper[2];
    int32_t lo, hi; // the row interval, clipped; empty when lo > hi
    bool stepped[2]; // stepper[t] holds span t's stepping
};

enum { kTriA = 0, kTriB = 1 };

static bool InSpan(const QuadRow &row, int32_t t, int32_t x)
{
    return row.has[t] && x >= row.span[t].first && x <= row.span[t].last;
}

// The stepping of a row's spans, once.
static void StepTriangle(QuadSetup *quad, int32_t y, int32_t t, QuadRow *row)
{
    if (row->stepped[t]) {
        return;
    }
    if (row->has[t] && !PlaneWalkStepper(&row->stepper[t], row->span[t], quad->plane[t], &quad->planeWalk[t]) &&
        !SpanStepperFromPlane(&row->stepper[t], row->span[t], quad->plane[t], y)) {
        TextureTriangleSpanValues(quad->prepared[t], y, &row->span[t]);
        SpanStepperInitPlane(&row->stepper[t], row->span[t], quad->plane[t], y);
    }
    row->stepped[t] = true;
}

static void StepRow(QuadSetup *quad, int32_t y, QuadRow *row)
{
    StepTriangle(quad, y, kTriA, row);
    StepTriangle(quad, y, kTriB, row);
}

// The spans of row y, and their stepping when asked for (else it is made
// when first needed); false when neither holds a pixel inside the area.
static bool QuadRowAt(QuadSetup *quad, int32_t y, bool stepping, QuadRow *row)
{
    row->lo = INT32_MAX;
    row->hi = INT32_MIN;
    row->stepped[kTriA] = row->stepped[kTriB] = false;
    for (int32_t t = 0; t < 2; t++) {
        row->has[t] = TriangleWalkSpanEdges(quad->prepared[t], quad->walk[t], y, &row->span[t]);
        if (row->has[t]) {
            row->lo = Min32(row->lo, row->span[t].first);
            row->hi = Max32(row->hi, row->span[t].last);
        }
    }
    if (stepping) {
        StepRow(quad, y, row);
    }
    if (!row->has[kTriA] && !row->has[kTriB]) {
        return false;
    }
    row->lo = Max32(row->lo, quad->area.left);
    row->hi = Min32(row->hi, quad->area.right);
    return row->lo <= row->hi;
}

// The span ends of a row inside its interval, each once: at most four.
static int32_t RowEnds(const QuadRow &row, int32_t ends[kSpanEnds])
{
    int32_t count = 0;
    for (int32_t t = 0; t < 2; t++) {
        if (!row.has[t]) {
            continue;
        }
        const int32_t candidates[2] = {row.span[t].first, row.span[t].last};
        for (int32_t x : candidates) {
            bool seen = x < row.lo || x > row.hi;
            for (int32_t i = 0; i < count && !seen; i++) {
                seen = ends[i] == x;
            }
            if (!seen) {
                ends[count++] = x;
            }
        }
    }
    return count;
}

// The console's values at x: B's where the spans overlap.
static ConsoleTexel RowTexel(const QuadRow &row, int32_t x)
{
    return SpanStepperAt(row.stepper[InSpan(row, kTriB, x) ? kTriB : kTriA], x);
}

// Whether the GPU leaves the console's colour at x: a Gouraud pixel drawn
// by the other triangle than the one the console takes its values from
// (B's where the spans overlap) shows that triangle's colours.
static bool GpuShowsConsoleTriangle(const QuadSetup &setup, const QuadRow &row, int32_t x, int32_t y, bool gouraud)
{
    const bool drawnB = GpuTriangleCovers(setup.gpu[kTriB], x, y);
    if (!gouraud) {
        return drawnB || GpuTriangleCovers(setup.gpu[kTriA], x, y);
    }
    if (drawnB) {
        return InSpan(row, kTriB, x);
    }
    return !InSpan(row, kTriB, x) && GpuTriangleCovers(setup.gpu[kTriA], x, y);
}

// Draws again the span ends of a row the GPU leaves out or shows from the
// wrong triangle: in the flat colour when one is given, else at the
// console's stepped values. False when the batch ran out of room.
static bool CorrectRowEnds(QuadSetup *setup, const BatchVertex &templ, QuadRow &row, int32_t y, bool gouraud,
                           const ConsoleTexel *flatColour)
{
    int32_t ends[kSpanEnds];
    const int32_t count = RowEnds(row, ends);
    for (int32_t i = 0; i < count; i++) {
        const int32_t x = ends[i];
        if (GpuShowsConsoleTriangle(*setup, row, x, y, gouraud)) {
            continue;
        }
        if (flatColour == nullptr) {
            StepTriangle(setup, y, InSpan(row, kTriB, x) ? kTriB : kTriA, &row); // the one RowTexel reads
        }
        if (!QueuePixel(templ, x, y, flatColour != nullptr ? *flatColour : RowTexel(row, x))) {
            return false;
        }
    }
    return true;
}

// Untextured quads: only a span's ends can differ, so at most four pixels a
// row are looked at. A flat quad's pixels take vertex 0's colour, a
// Gouraud quad's the console's stepped colour.
static void CorrectUntexturedQuad(const BatchVertex quad[kQuadCorners], bool gouraud)
{
    QuadSetup setup;
    PrepareQuad(&setup, quad, false, false);
    const ConsoleTexel flatColour = {0, 0, quad[0].r, quad[0].g, quad[0].b};
    for (int32_t y = setup.top; y <= setup.bottom; y++, NextQuadRow(&setup)) {
        QuadRow row;
        if (QuadRowAt(&setup, y, false, &row) &&
            !CorrectRowEnds(&setup, quad[0], row, y, gouraud, gouraud ? nullptr : &flatColour)) {
            return;
        }
    }
}

static bool Whole(double value)
{
    return value == floor(value);
}

// A triangle whose texel advances by whole numbers along u or along v.
static bool IntegralTriangle(const TextureGradient &g)
{
    return g.degenerate || (Whole(g.dudx) && Whole(g.dudy)) || (Whole(g.dvdx) && Whole(g.dvdy));
}

// How many pixels from x one run of an integral quad may cover: to the end
// of the span x takes its values from, while the texel advances by exactly
// one a pixel and stays below 256.
static int32_t IntegralRunWidth(const QuadRow &row, int32_t x, const ConsoleTexel &texel)
{
    const bool inB = InSpan(row, kTriB, x);
    int32_t end = inB ? row.span[kTriB].last : row.span[kTriA].last;
    if (!inB && row.has[kTriB] && row.span[kTriB].first > x && row.span[kTriB].first <= end) {
        end = row.span[kTriB].first - 1; // B's values take over there
    }
    end = Min32(end, row.hi);
    const SpanStepper &s = row.stepper[inB ? kTriB : kTriA];
    if (s.step[kSpanV] != 0 || s.step[kSpanR] != 0 || s.step[kSpanG] != 0 || s.step[kSpanB] != 0) {
        return 1;
    }
    int64_t width = Min32(end - x + 1, kTexels - texel.u);
    const int64_t stepU = s.step[kSpanU];
    if (stepU != kFixedOne) {
        const int64_t f = (s.start[kSpanU] + stepU * ((int64_t)x - s.first)) & kFixedFraction;
        const int64_t limit = stepU > kFixedOne ? 1 + (kFixedFraction - f) / (stepU - kFixedOne)
                                                : 1 + f / (kFixedOne - stepU);
        width = width < limit ? width : limit;
    }
    return (int32_t)width;
}

// Every pixel of an integral quad's spans is drawn again, merged into runs
// where the texel steps by one. False when the batch ran out of room.
static bool CorrectIntegralRow(const BatchVertex &templ, const QuadRow &row, int32_t y, bool reference)
{
    int32_t x = row.lo;
    while (x <= row.hi) {
        if (!InSpan(row, kTriA, x) && !InSpan(row, kTriB, x)) {
            x++;
            continue;
        }
        const ConsoleTexel texel = RowTexel(row, x);
        const int32_t room = RunRoom();
        if (room < 1) {
            return false;
        }
        const int32_t width = reference ? 1 : Min32(IntegralRunWidth(row, x, texel), room);
        QueueRun(templ, x, y, width, texel);
        x += width;
    }
    return true;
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

static bool ToPlaneFixed(double value, int64_t *out)
{
    static const double kLimit = 1073741824.0; // 2^30 texels
    if (!(value > -kLimit && value < kLimit)) {
        return false;
    }
    *out = (int64_t)(value * kPlaneOne + (value < 0 ? -0.5 : 0.5));
    return true;
}

// The steps, the same on every row.
static PlaneRow PlaneSteps(const TextureGradient &g)
{
    PlaneRow row = {0, 0, 0, 0, false};
    row.usable = !g.degenerate && ToPlaneFixed(g.dudx, &row.stepU) && ToPlaneFixed(g.dvdx, &row.stepV);
    return row;
}

static PlaneRow PlaneAlongRow(const TextureGradient &g, const PlaneRow &steps, int32_t y)
{
    // u = ua + du/dx (x - xa) + du/dy (y - ya), with the shader's bias.
    const double dy = (double)y - g.ya;
    PlaneRow row = steps;
    row.usable = steps.usable && ToPlaneFixed(g.ua + g.dudy * dy - g.dudx * g.xa + kShaderTexelBias, &row.baseU) &&
                 ToPlaneFixed(g.va + g.dvdy * dy - g.dvdx * g.xa + kShaderTexelBias, &row.baseV);
    return row;
}

// Whether the GPU's texel from a plane value matches the console's texel
// (both through the window); false too when the value lies within the band
// of a texel boundary.
// Worked out without branches: the answer falls either way from pixel to
// pixel.
static bool SameTexel(int64_t plane, int32_t console, uint8_t mask, uint8_t offset)
{
    const uint32_t fraction = (uint32_t)plane;
    const bool clear = fraction - kPlaneBand <= ~kPlaneBand - kPlaneBand; // band <= fraction <= ~band
    const int64_t whole = plane >> 32;                                   // floor
    const int64_t low = whole < 0 ? 0 : whole;
    const int32_t clamped = (int32_t)(low > (int64_t)kLastTexel ? (int64_t)kLastTexel : low);
    return clear & (((clamped & mask) | offset) == ((console & mask) | offset));
}

enum { kRowBreaks = 10 };

// A flat quad with a fractional texel step: every pixel of the row whose
// GPU texel may differ from the console's is drawn again. The pixels each
// triangle draws are found as one interval per row (the same pixels as the
// pixel-by-pixel rule), which cuts the row into at most nine pieces with
// one console triangle and one GPU triangle each; along a piece the
// console's texel and the GPU's plane are stepped in integers.
static bool CorrectPredictedRow(const QuadSetup &setup, const TextureGradient gradient[2], const PlaneRow steps[2],
                                const BatchVertex &templ, const QuadRow &row, int32_t y)
{
    int32_t drawnLo[2], drawnHi[2], spanLo[2], spanHi[2];
    PlaneRow plane[2] = {steps[kTriA], steps[kTriB]};
    for (int32_t t = 0; t < 2; t++) {
        if (GpuWalkRowInterval(setup.gpu[t], setup.gpuWalk[t], y, &drawnLo[t], &drawnHi[t])) {
            plane[t] = PlaneAlongRow(gradient[t], steps[t], y);
        } else {
            drawnLo[t] = 1; // the plane is not asked for
            drawnHi[t] = 0;
        }
        spanLo[t] = row.has[t] ? row.span[t].first : 1;
        spanHi[t] = row.has[t] ? row.span[t].last : 0;
    }
    // Where pieces may begin; each piece runs to the nearest one after it.
    const int32_t breaks[kRowBreaks] = {row.lo,    row.hi + 1, spanLo[0],  spanHi[0] + 1, spanLo[1],
                                        spanHi[1] + 1, drawnLo[0], drawnHi[0] + 1, drawnLo[1], drawnHi[1] + 1};
    const uint8_t maskU = templ.twin[0], maskV = templ.twin[1], offsetU = templ.twin[2], offsetV = templ.twin[3];
    for (int32_t from = row.lo, to; from <= row.hi; from = to) {
        to = row.hi + 1;
        for (int32_t b : breaks) {
            to = b > from && b < to ? b : to;
        }
        const bool inB = from >= spanLo[kTriB] && from <= spanHi[kTriB];
        if (!inB && !(from >= spanLo[kTriA] && from <= spanHi[kTriA])) {
            continue;
        }
        const int32_t drawnBy = from >= drawnLo[kTriB] && from <= drawnHi[kTriB]   ? kTriB
                                : from >= drawnLo[kTriA] && from <= drawnHi[kTriA] ? kTriA
                                                                                   : -1;
        if (drawnBy < 0 || !plane[drawnBy].usable) {
            for (int32_t x = from; x < to; x++) {
                if (!QueuePixel(templ, x, y, RowTexel(row, x))) {
                    return false;
                }
            }
            continue;
        }
        const SpanStepper &s = row.stepper[inB ? kTriB : kTriA];
        const PlaneRow &p = plane[drawnBy];
        const int64_t stepU = s.step[kSpanU], stepV = s.step[kSpanV];
        int64_t consoleU = s.start[kSpanU] + stepU * ((int64_t)from - s.first);
        int64_t consoleV = s.start[kSpanV] + stepV * ((int64_t)from - s.first);
        int64_t gpuU = p.baseU + p.stepU * from, gpuV = p.baseV + p.stepV * from;
        // With no colour step the colours are those of the piece's first
        // redrawn pixel and the texel the one just stepped (as RowTexel
        // would give it).
        const bool flatColours = s.step[kSpanR] == 0 && s.step[kSpanG] == 0 && s.step[kSpanB] == 0;
        bool coloured = false;
        ConsoleTexel texel = {0, 0, 0, 0, 0};
        for (int32_t x = from; x < to; x++) {
            const int32_t u = (int32_t)((consoleU >> 16) & kLastTexel), v = (int32_t)((consoleV >> 16) & kLastTexel);
            const bool same = SameTexel(gpuU, u, maskU, offsetU) & SameTexel(gpuV, v, maskV, offsetV);
            if (!same) {
                if (flatColours && coloured) {
                    texel.u = u;
                    texel.v = v;
                } else {
                    texel = SpanStepperAt(s, x);
                    coloured = true;
                }
                if (!QueuePixel(templ, x, y, texel)) {
                    return false;
                }
            }
            consoleU += stepU;
            consoleV += stepV;
            gpuU += p.stepU;
            gpuV += p.stepV;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Flat textured quads with a fractional step, the common case, walked
// without the spans' values: the same pixels and runs as the rows above.

// The pixels of row y of a prepared triangle from its walk: false when
// none.
static bool WalkRowSpan(const PreparedTriangle &t, const TriangleWalk &walk, int32_t y, int32_t *first,
                        int32_t *last)
{
    if (y < t.y[0] || y > t.y[2] || t.y[0] == t.y[2] || (y >= t.y[1] && t.y[1] == t.y[2])) {
        return false; // a flat bottom edge is never drawn
    }
    // The short edge (0-1 above vertex 1, else 1-2) and the long edge 0-2,
    // compared exactly: x = quotient + rest / den with 0 <= rest < den.
    const RowWalk &s = walk.edge[y < t.y[1] ? 0 : 1], &l = walk.edge[2];
    const bool shortLeft = s.quotient < l.quotient || (s.quotient == l.quotient && s.rest * l.den < l.rest * s.den);
    const RowWalk &left = shortLeft ? s : l, &right = shortLeft ? l : s;
    *first = (int32_t)(left.quotient + (left.rest != 0 ? 1 : 0));
    *last = (int32_t)right.quotient;
    return *last >= *first;
}

// Whether the flat walk below may stand in for the general rows: both
// triangles with area, one colour, and walks and planes in range.
static bool FlatWalkUsable(const QuadSetup &setup, const PlaneRow steps[2])
{
    for (int32_t t = 0; t < 2; t++) {
        if (!setup.prepared[t].flat || !setup.planeWalk[t].usable || !steps[t].usable || setup.gpu[t].empty ||
            setup.plane[t].den == 0) {
            return false;
        }
    }
    return true;
}

// One triangle's part of a row of the flat walk: its console span and the
// console's 16.16 u and v at the span's first pixel, the GPU's interval
// and its plane there (empty ranges as lo > hi).
struct FlatRow {
    int32_t spanLo, spanHi;
    int32_t drawnLo, drawnHi;
    int64_t startU, startV;
    PlaneRow plane;
};

enum { kMaskPixels = 64 };

// The pixels of [from, to) from `first` on in a mask of 64.
static uint64_t MaskRange(int32_t from, int32_t to, int32_t first)
{
    const int32_t count = to - from;
    const uint64_t ones = count >= kMaskPixels ? ~(uint64_t)0 : ((uint64_t)1 << count) - 1;
    return ones << (from - first);
}

// SameTexel with the window as one mask: (a & and) | or equals
// (b & and) | or exactly where a and b agree on the bits kept = and & ~or.
static inline bool SameTexelKept(int64_t plane, int32_t console, int32_t kept)
{
    const uint32_t fraction = (uint32_t)plane;
    const bool clear = fraction - kPlaneBand <= ~kPlaneBand - kPlaneBand; // band <= fraction <= ~band
    const int64_t whole = plane >> 32;                                   // floor
    const int64_t low = whole < 0 ? 0 : whole;
    const int32_t clamped = (int32_t)(low > (int64_t)kLastTexel ? (int64_t)kLastTexel : low);
    return clear & (((clamped ^ console) & kept) == 0);
}

// The pixels of [first, last] (at most 64) whose GPU texel may differ from
// the console's, as a mask. The row is cut into pieces with one console
// triangle and one GPU triangle each, as the general rows cut it; along a
// piece both texels are stepped in integers and compared without a branch.
static uint64_t FlatRowMismatches(const FlatRow tri[2], const int64_t stepU[2], const int64_t stepV[2],
                                  const uint8_t twin[4], int32_t first, int32_t last)
{
    const int32_t breaks[kRowBreaks] = {first,           last + 1,           tri[0].spanLo,  tri[0].spanHi + 1,
                                        tri[1].spanLo,   tri[1].spanHi + 1,  tri[0].drawnLo, tri[0].drawnHi + 1,
                                        tri[1].drawnLo,  tri[1].drawnHi + 1};
    const int32_t keptU = twin[0] & ~twin[2] & kLastTexel, keptV = twin[1] & ~twin[3] & kLastTexel;
    uint64_t mask = 0;
    for (int32_t from = first, to; from <= last; from = to) {
        to = last + 1;
        for (int32_t b : breaks) {
            to = b > from && b < to ? b : to;
        }
        const bool inB = from >= tri[kTriB].spanLo && from <= tri[kTriB].spanHi;
        if (!inB && !(from >= tri[kTriA].spanLo && from <= tri[kTriA].spanHi)) {
            continue;
        }
        const int32_t drawnBy = from >= tri[kTriB].drawnLo && from <= tri[kTriB].drawnHi   ? kTriB
                                : from >= tri[kTriA].drawnLo && from <= tri[kTriA].drawnHi ? kTriA
                                                                                           : -1;
        if (drawnBy < 0 || !tri[drawnBy].plane.usable) {
            mask |= MaskRange(from, to, first);
            continue;
        }
        const int32_t c = inB ? kTriB : kTriA;
        const PlaneRow &p = tri[drawnBy].plane;
        int64_t consoleU = tri[c].startU + stepU[c] * ((int64_t)from - tri[c].spanLo);
        int64_t consoleV = tri[c].startV + stepV[c] * ((int64_t)from - tri[c].spanLo);
        int64_t gpuU = p.baseU + p.stepU * from, gpuV = p.baseV + p.stepV * from;
        for (int32_t x = from; x < to; x++) {
            const int32_t u = (int32_t)((consoleU >> 16) & kLastTexel), v = (int32_t)((consoleV >> 16) & kLastTexel);
            const bool same = SameTexelKept(gpuU, u, keptU) & SameTexelKept(gpuV, v, keptV);
            mask |= (uint64_t)!same << (x - first);
            consoleU += stepU[c];
            consoleV += stepV[c];
            gpuU += p.stepU;
            gpuV += p.stepV;
        }
    }
    return mask;
}

// A flat quad with a fractional step, rows walked without the spans'
// values: the same pixels and runs as the general rows. The console's u and
// v at a span's first pixel come from the plane walk on every row. Where a
// span has no width (the row of vertex 0 or 2, both edges meeting on the
// vertex) the general rows take the edges' values and no step instead;
// both are the vertex's own texel exactly, and a single pixel is never
// stepped.
// NextQuadRow for the flat walk: the console's edges and the planes.
static inline void NextFlatRow(QuadSetup *setup)
{
    for (int32_t t = 0; t < 2; t++) {
        for (int32_t i = 0; i < 3; i++) {
            RowWalkNext(&setup->walk[t].edge[i]);
        }
        RowWalkNext(&setup->planeWalk[t].u);
        RowWalkNext(&setup->planeWalk[t].v);
    }
}

// The GPU's edges read off the console's walks: an edge with height crosses
// row y at the same x = quotient + rest / den as the console's walk of that
// edge, so where it bounds the interval's start the bound is
// ceil(x + exclusive / den), and where it bounds its end
// floor(x - exclusive / den), as the GPU's own walks give them. An edge
// without height keeps the rows where sign dx (y - y_e) reaches exclusive.
struct FlatGpuEdges {
    int32_t walkEdge[3]; // the console walk (0-1, 1-2, 0-2 sorted) of GPU edge e
};

static void FlatGpuEdgesPrepare(FlatGpuEdges *out, const PreparedTriangle &p)
{
    int32_t place[3];
    for (int32_t i = 0; i < 3; i++) {
        place[p.order[i]] = i;
    }
    for (int32_t e = 0; e < 3; e++) {
        const int32_t a = place[e], b = place[e == 2 ? 0 : e + 1];
        const int32_t low = Min32(a, b), high = Max32(a, b);
        out->walkEdge[e] = low == 0 && high == 2 ? 2 : low;
    }
}

static bool FlatGpuRowInterval(const GpuTriangle &g, const FlatGpuEdges &edges, const TriangleWalk &walk, int32_t y,
                               int32_t *left, int32_t *right)
{
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    for (int32_t e = 0; e < 3; e++) {
        if (g.faces[e] == 0) {
            const int32_t n = e == 2 ? 0 : e + 1;
            if (g.sign * (g.x[n] - g.x[e]) * ((int64_t)y - g.y[e]) < g.exclusive[e]) {
                return false;
            }
            continue;
        }
        const RowWalk &w = walk.edge[edges.walkEdge[e]];
        if (g.faces[e] > 0) {
            const int64_t from = w.quotient + (g.exclusive[e] ? 1 : w.rest != 0 ? 1 : 0);
            lo = from > lo ? from : lo;
        } else {
            const int64_t to = w.quotient - (g.exclusive[e] && w.rest == 0 ? 1 : 0);
            hi = to < hi ? to : hi;
        }
    }
    return GpuIntervalInside(g, y, lo, hi, left, right);
}

static void CorrectFlatPredictedQuad(QuadSetup *setup, const TextureGradient gradient[2], const PlaneRow steps[2],
                                     const BatchVertex &templ)
{
    g_correctionCounters.flatWalks++;
    const int64_t stepU[2] = {setup->plane[kTriA].stepU, setup->plane[kTriB].stepU};
    const int64_t stepV[2] = {setup->plane[kTriA].stepV, setup->plane[kTriB].stepV};
    // Both triangles are flat and share two vertices: one colour.
    const PreparedTriangle &a = setup->prepared[kTriA];
    ConsoleTexel texel = {0, 0, a.r[0], a.g[0], a.b[0]};
    FlatGpuEdges gpuEdges[2];
    for (int32_t t = 0; t < 2; t++) {
        FlatGpuEdgesPrepare(&gpuEdges[t], setup->prepared[t]);
    }
    for (int32_t y = setup->top; y <= setup->bottom; y++, NextFlatRow(setup)) {
        FlatRow tri[2];
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int32_t t = 0; t < 2; t++) {
            if (WalkRowSpan(setup->prepared[t], setup->walk[t], y, &tri[t].spanLo, &tri[t].spanHi)) {
                lo = Min32(lo, tri[t].spanLo);
                hi = Max32(hi, tri[t].spanHi);
            } else {
                tri[t].spanLo = 1;
                tri[t].spanHi = 0;
            }
        }
        lo = Max32(lo, setup->area.left);
        hi = Min32(hi, setup->area.right);
        if (lo > hi) {
            continue;
        }
        for (int32_t t = 0; t < 2; t++) {
            if (tri[t].spanLo <= tri[t].spanHi) {
                PlaneWalkAt(&setup->planeWalk[t], tri[t].spanLo, &tri[t].startU, &tri[t].startV);
            }
            tri[t].plane = steps[t];
            if (FlatGpuRowInterval(setup->gpu[t], gpuEdges[t], setup->walk[t], y, &tri[t].drawnLo, &tri[t].drawnHi)) {
                tri[t].plane = PlaneAlongRow(gradient[t], steps[t], y);
            } else {
                tri[t].drawnLo = 1;
                tri[t].drawnHi = 0;
            }
        }
        for (int32_t first = lo; first <= hi; first += kMaskPixels) {
            const int32_t last = Min32(hi, first + kMaskPixels - 1);
            for (uint64_t mask = FlatRowMismatches(tri, stepU, stepV, templ.twin, first, last); mask != 0;
                 mask &= mask - 1) {
                const int32_t x = first + __builtin_ctzll(mask);
                const int32_t c = x >= tri[kTriB].spanLo && x <= tri[kTriB].spanHi ? kTriB : kTriA;
                const int64_t along = (int64_t)x - tri[c].spanLo;
                texel.u = (int32_t)(((tri[c].startU + stepU[c] * along) >> 16) & kLastTexel);
                texel.v = (int32_t)(((tri[c].startV + stepV[c] * along) >> 16) & kLastTexel);
                if (!QueuePixel(templ, x, y, texel)) {
                    return; // a flush could not empty the batch: the rest is dropped
                }
            }
        }
    }
}

static void CorrectTexturedQuad(const BatchVertex quad[kQuadCorners], bool gouraud)
{
    const VramPoint &offset = g_drawState.drawOffsetSigned;
    TextureGradient gradient[2];
    PlaneRow steps[2];
    for (int32_t t = 0; t < 2; t++) {
        ModernTexturePrepare(&gradient[t], &quad[t], &quad[t + 1], &quad[t + 2], offset.x, offset.y);
        steps[t] = PlaneSteps(gradient[t]);
    }
    const bool integral = !gouraud && IntegralTriangle(gradient[kTriA]) && IntegralTriangle(gradient[kTriB]);
    const bool predicted = !gouraud && !integral;
    QuadSetup setup;
    PrepareQuad(&setup, quad, predicted && s_generalPathOnly, !gouraud);
    if (predicted && !s_generalPathOnly) {
        if (FlatWalkUsable(setup, steps)) {
            CorrectFlatPredictedQuad(&setup, gradient, steps, quad[0]);
            return;
        }
        StartGpuRows(&setup); // the general rows walk the GPU's edges
    }
    const bool reference = ReferencePixels();
    for (int32_t y = setup.top; y <= setup.bottom; y++, NextQuadRow(&setup)) {
        QuadRow row;
        if (!QuadRowAt(&setup, y, !gouraud, &row)) {
            continue;
        }
        bool room;
        if (gouraud) {
            // The GPU's interpolated colours stand inside the spans.
            room = CorrectRowEnds(&setup, quad[0], row, y, true, nullptr);
        } else if (integral) {
            room = CorrectIntegralRow(quad[0], row, y, reference);
        } else {
            room = CorrectPredictedRow(setup, gradient, steps, quad[0], row, y);
        }
        if (!room) {
            return; // a flush could not empty the batch: the rest is dropped
        }
    }
}

void CorrectOpaqueQuad(const BatchVertex quad[kQuadCorners], uint32_t code)
{
    if (!(code & kPrimCodeTextured)) {
        CorrectUntexturedQuad(quad, (code & kPrimCodeGouraud) != 0);
        return;
    }
    // A raw quad's vertices all carry the neutral colour: it is flat.
    const bool gouraud = (code & kPrimCodeGouraud) != 0 && !(code & kPrimCodeRaw);
    if (!DrawDispatchTraceEnabled()) {
        CorrectTexturedQuad(quad, gouraud);
        return;
    }
    const uint64_t start = SDL_GetTicksNS();
    CorrectTexturedQuad(quad, gouraud);
    const uint64_t spent = SDL_GetTicksNS() - start;
    g_dispatchProfile.correctionNs += spent;
    g_dispatchProfile.correctionCalls++;
    if (gouraud) {
        g_dispatchProfile.gouraudNs += spent;
        g_dispatchProfile.gouraudCalls++;
    }
}

// ---------------------------------------------------------------------------
// Textured rectangles: the whole rectangle inside the drawing area and video
// memory is drawn again with exact texels. A row goes as merged runs whose
// texel steps by one, each counted per pixel; with the reference switch,
// pixel by pixel. Both leave the same video memory.

void CorrectOpaqueTexturedRect(const BatchVertex *corner, int32_t w, int32_t h)
{
    if (corner == nullptr || w <= 0 || h <= 0) {
        return;
    }
    const VramPoint &offset = g_drawState.drawOffsetSigned;
    const CorrectArea area = AreaForCorrection();
    const int64_t x0 = (int64_t)corner->x + offset.x, y0 = (int64_t)corner->y + offset.y;
    const int32_t left = (int32_t)(x0 > area.left ? x0 : area.left);
    const int32_t right = (int32_t)(x0 + w - 1 < area.right ? x0 + w - 1 : area.right);
    const int32_t top = (int32_t)(y0 > area.top ? y0 : area.top);
    const int32_t bottom = (int32_t)(y0 + h - 1 < area.bottom ? y0 + h - 1 : area.bottom);
    const bool reference = ReferencePixels();
    for (int32_t y = top; y <= bottom; y++) {
        const int32_t v = corner->v + (int32_t)(y - y0);
        int32_t x = left;
        while (x <= right) {
            const int32_t u = corner->u + (int32_t)(x - x0);
            const int32_t room = RunRoom();
            if (room < 1) {
                return;
            }
            // The shader holds texels past 255 at 255, so from there on one
            // run takes the rest of the row, starting at 255.
            const int32_t rest = right - x + 1;
            const int32_t texelRoom = u >= kLastTexel ? rest : kTexels - u;
            const int32_t width = reference ? 1 : Min32(Min32(rest, texelRoom), room);
            const ConsoleTexel texel = {Min32(u, kLastTexel), Min32(v, kLastTexel), corner->r, corner->g, corner->b};
            QueueRun(*corner, x, y, width, texel);
            x += width;
        }
    }
}
