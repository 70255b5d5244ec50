// Pixel correction: the GPU draws a quad as two triangles sampled at pixel
// centres with the top-left rule and interpolates texture coordinates in
// floating point; the console walks each triangle row by row, both ends
// included, and steps texels and colours in fixed point. Where the two
// disagree on an opaque quad or an opaque textured rectangle, the console's
// pixels are drawn again, on top and in the same batch, as runs that carry
// the console's texel and colour. Semi-transparent primitives are never
// corrected: their pixels would blend twice.
#include "tesk/src/platform/sdl3_gpu_correct_local.h"

#include <SDL3/SDL_timer.h>

#include <math.h>
#include <stdlib.h>

CorrectionCounters g_correctionCounters;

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

// Set: the walked rows stand aside for the general rows (tests compare them).
static bool s_generalPathOnly = false;

void Correct_UseGeneralPathForTests(bool on)
{
    s_generalPathOnly = on;
}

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

// ---------------------------------------------------------------------------
// Quads: triangle A is vertices 0, 1, 2 and B is 1, 2, 3, as the batch
// indices draw them.

// The GPU's row intervals from the first row on.
static void StartGpuRows(QuadSetup *setup)
{
    for (int32_t t = 0; t < 2; t++) {
        GpuWalkStart(&setup->gpuWalk[t], setup->gpu[t], setup->top);
    }
    setup->gpuRows = true;
}

// Flat spans' stepping from the first row on.
static void StartPlaneRows(QuadSetup *setup)
{
    for (int32_t t = 0; t < 2; t++) {
        PlaneWalkStart(&setup->planeWalk[t], setup->plane[t], setup->prepared[t], setup->top);
    }
}

// The triangles, their planes and coverage, and the rows to walk.
static void PrepareQuad(QuadSetup *out, const BatchVertex quad[kQuadCorners])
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
        out->planeWalk[t].usable = false;
    }
    int32_t low = quad[0].y, high = quad[0].y;
    for (int32_t i = 1; i < kQuadCorners; i++) {
        low = Min32(low, quad[i].y);
        high = Max32(high, quad[i].y);
    }
    out->area = AreaForCorrection();
    out->top = Max32(low + offset.y, out->area.top);
    out->bottom = Min32(high + offset.y, out->area.bottom);
    out->gpuRows = false;
}

// The console's edges from the first row on.
static void StartQuadWalks(QuadSetup *setup)
{
    for (int32_t t = 0; t < 2; t++) {
        TriangleWalkStart(&setup->walk[t], setup->prepared[t], setup->top);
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
static inline bool QuadRowAt(QuadSetup *quad, int32_t y, bool stepping, QuadRow *row)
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
    PrepareQuad(&setup, quad);
    const ConsoleTexel flatColour = {0, 0, quad[0].r, quad[0].g, quad[0].b};
    if (!s_generalPathOnly && EndsWalkUsable(setup)) {
        CorrectEndsWalk(&setup, quad[0], gouraud, gouraud ? nullptr : &flatColour);
        return;
    }
    StartQuadWalks(&setup);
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
    // Beyond 2^52 every double is whole.
    static const double kAllWhole = 4503599627370496.0;
    return !(value > -kAllWhole && value < kAllWhole) || (double)(int64_t)value == value;
}

// A triangle whose texel advances by whole numbers along u or along v.
static bool IntegralTriangle(const TextureGradient &g)
{
    return ((int)g.degenerate | ((int)Whole(g.dudx) & (int)Whole(g.dudy)) | ((int)Whole(g.dvdx) & (int)Whole(g.dvdy))) !=
           0;
}

// One piece of an integral row, x to end, its values from one span: runs
// that cover pixels while the texel advances by exactly one a pixel and
// stays below 256, each as far as the batch has room; else pixel by pixel
// (where v or a colour steps, or with the reference switch), which merge
// again where the texel steps by -1, 0 or +1 (QueuePixel). False when the
// batch ran out of room.
static bool CorrectIntegralPiece(const BatchVertex &templ, const SpanStepper &s, int32_t x, int32_t end, int32_t y,
                                 bool reference)
{
    ConsoleTexel texel = SpanStepperAt(s, x);
    const bool oneColour = (s.step[kSpanR] | s.step[kSpanG] | s.step[kSpanB]) == 0;
    const bool single = reference || s.step[kSpanV] != 0 || !oneColour;
    const PixelWords words = Draw_CompatibilityPixelWords(templ, texel.r, texel.g, texel.b);
    const int64_t stepU = s.step[kSpanU], stepV = s.step[kSpanV];
    int64_t u = s.start[kSpanU] + stepU * ((int64_t)x - s.first);
    int64_t v = s.start[kSpanV] + stepV * ((int64_t)x - s.first);
    while (x <= end) {
        if (oneColour) {
            texel.u = (int32_t)((u >> kFixedShift) & kLastTexel);
            texel.v = (int32_t)((v >> kFixedShift) & kLastTexel);
        } else {
            texel = SpanStepperAt(s, x);
        }
        int32_t width = 1;
        if (!single) {
            width = Min32(end - x + 1, kTexels - texel.u);
            if (width > 1 && stepU != kFixedOne) {
                // The pixels before the texel falls behind or runs ahead.
                const int64_t f = u & kFixedFraction;
                const int64_t limit = stepU > kFixedOne ? 1 + (kFixedFraction - f) / (stepU - kFixedOne)
                                                        : 1 + f / (kFixedOne - stepU);
                width = (int32_t)Min64(width, limit);
            }
        }
        if (width == 1) {
            // RunRoom() >= 1 is PixelRoom().
            if (!(oneColour ? QueueTexturedPixel(templ, words, x, y, texel) : QueuePixel(templ, x, y, texel))) {
                return false;
            }
        } else {
            const int32_t room = RunRoom();
            if (room < 1) {
                return false;
            }
            width = Min32(width, room);
            QueueRun(templ, x, y, width, texel);
        }
        x += width;
        u += stepU * width;
        v += stepV * width;
    }
    return true;
}

bool CorrectIntegralRow(const BatchVertex &templ, const IntegralRow &row, int32_t y, bool reference)
{
    int32_t x = row.lo;
    while (x <= row.hi) {
        const bool inB = x >= row.spanLo[kTriB] && x <= row.spanHi[kTriB];
        if (!inB && !(x >= row.spanLo[kTriA] && x <= row.spanHi[kTriA])) {
            x++;
            continue;
        }
        // The piece whose values come from the same span: B's where B's
        // span holds x, else A's up to where B's begins.
        int32_t end = inB ? row.spanHi[kTriB] : row.spanHi[kTriA];
        const int32_t firstB = row.spanLo[kTriB];
        if (!inB && firstB <= row.spanHi[kTriB] && firstB > x && firstB <= end) {
            end = firstB - 1;
        }
        end = Min32(end, row.hi);
        if (!CorrectIntegralPiece(templ, row.stepper[inB ? kTriB : kTriA], x, end, y, reference)) {
            return false;
        }
        x = end + 1;
    }
    return true;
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

// A flat quad with a fractional texel step: every pixel of the row whose
// GPU texel may differ from the console's is drawn again. The pixels each
// triangle draws are found as one interval per row (the same pixels as the
// pixel-by-pixel rule), which cuts the row into at most nine pieces with
// one console triangle and one GPU triangle each; along a piece the
// console's texel and the GPU's plane are stepped in integers.
static bool CorrectPredictedRow(const QuadSetup &setup, const GpuPlane planes[2], const BatchVertex &templ,
                                const QuadRow &row, int32_t y)
{
    int32_t drawnLo[2], drawnHi[2], spanLo[2], spanHi[2];
    PlaneRow plane[2];
    for (int32_t t = 0; t < 2; t++) {
        if (GpuWalkRowInterval(setup.gpu[t], setup.gpuWalk[t], y, &drawnLo[t], &drawnHi[t])) {
            plane[t] = PlaneAlongRow(planes[t], y);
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
            const int32_t u = (int32_t)((consoleU >> kFixedShift) & kLastTexel);
            const int32_t v = (int32_t)((consoleV >> kFixedShift) & kLastTexel);
            const bool same =
                ((int32_t)SameTexel(gpuU, u, maskU, offsetU) & (int32_t)SameTexel(gpuV, v, maskV, offsetV)) != 0;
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

// A textured quad: walked (sdl3_gpu_correct_walk.cpp) unless a triangle has
// no area or is out of range, or the tests ask for the general rows.
static void CorrectTexturedQuad(const BatchVertex quad[kQuadCorners], bool gouraud)
{
    QuadSetup setup;
    PrepareQuad(&setup, quad);
    // Gouraud quads compare span ends alone: no texel is predicted.
    TextureGradient gradient[2];
    GpuPlane planes[2] = {};
    for (int32_t t = 0; t < 2 && !gouraud; t++) {
        TextureGradientFromPlane(&gradient[t], setup.plane[t], quad[t].u, quad[t].v);
        planes[t] = GpuPlanePrepare(gradient[t]);
    }
    const bool integral = !gouraud && IntegralTriangle(gradient[kTriA]) && IntegralTriangle(gradient[kTriB]);
    const bool predicted = !gouraud && !integral;
    if (predicted && !s_generalPathOnly && FlatWalkUsable(setup, planes)) {
        CorrectFlatWalk(&setup, planes, quad[0]); // its own edges
        return;
    }
    const bool reference = ReferencePixels();
    if (integral && !s_generalPathOnly && IntegralWalkUsable(setup)) {
        CorrectIntegralWalk(&setup, quad[0], reference);
        return;
    }
    if (gouraud && !s_generalPathOnly && EndsWalkUsable(setup)) {
        // The GPU's interpolated colours stand inside the spans.
        CorrectEndsWalk(&setup, quad[0], true, nullptr);
        return;
    }
    StartQuadWalks(&setup);
    if (predicted) {
        StartGpuRows(&setup); // the general rows walk the GPU's edges
    }
    if (!gouraud) {
        StartPlaneRows(&setup);
    }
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
            IntegralRow spans;
            for (int32_t t = 0; t < 2; t++) {
                spans.spanLo[t] = row.has[t] ? row.span[t].first : 1;
                spans.spanHi[t] = row.has[t] ? row.span[t].last : 0;
                spans.stepper[t] = row.stepper[t];
            }
            spans.lo = row.lo;
            spans.hi = row.hi;
            room = CorrectIntegralRow(quad[0], spans, y, reference);
        } else {
            room = CorrectPredictedRow(setup, planes, quad[0], row, y);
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
    const bool timed = DrawDispatchTraceEnabled();
    const uint64_t start = timed ? SDL_GetTicksNS() : 0;
    CorrectMergeBegin(!ReferencePixels());
    CorrectTexturedQuad(quad, gouraud);
    CorrectMergeEnd();
    if (!timed) {
        return;
    }
    const uint64_t spent = SDL_GetTicksNS() - start;
    g_dispatchProfile.correctionNs += spent;
    g_dispatchProfile.correctionCalls++;
    if (gouraud) {
        g_dispatchProfile.gouraudNs += spent;
        g_dispatchProfile.gouraudCalls++;
    }
}

// ---------------------------------------------------------------------------
// Textured rectangles: every pixel inside the drawing area and video memory
// takes the console's texel, u + column and v + row through 8 bits. A row
// goes as runs whose texel steps by one, split where u wraps, each counted
// per pixel; with the reference switch, pixel by pixel. Where the runs
// cover all that the rectangle's own quad would draw, the quad is left out
// and each pixel is drawn once.

// The rectangle's top-left pixel in video memory and the pixels its runs
// cover, inclusive; false when there are none.
static bool RectRuns(const BatchVertex &corner, int32_t w, int32_t h, int64_t *x0, int64_t *y0, CorrectArea *runs)
{
    if (w <= 0 || h <= 0) {
        return false;
    }
    const VramPoint &offset = g_drawState.drawOffsetSigned;
    const CorrectArea area = AreaForCorrection();
    *x0 = (int64_t)corner.x + offset.x;
    *y0 = (int64_t)corner.y + offset.y;
    runs->left = (int32_t)Max64(*x0, area.left);
    runs->right = (int32_t)Min64(*x0 + w - 1, area.right);
    runs->top = (int32_t)Max64(*y0, area.top);
    runs->bottom = (int32_t)Min64(*y0 + h - 1, area.bottom);
    return runs->left <= runs->right && runs->top <= runs->bottom;
}

enum TargetSpan { kSpanNothing, kSpanInside, kSpanOutside };

// One axis: whether the quad's pixels q0 .. q1 - 1, inside the scissor's
// c0 .. c1 - 1, are none or lie within the runs' r0 .. r1. Console pixel p
// is target pixels p f .. (p + 1) f - 1 at every factor f, so the native
// answer holds in the scaled target too.
static TargetSpan QuadSpanInRuns(int64_t q0, int64_t q1, int64_t c0, int64_t c1, int64_t r0, int64_t r1)
{
    const int64_t lo = Max64(q0, c0), hi = Min64(q1, c1);
    if (lo >= hi) {
        return kSpanNothing;
    }
    return lo >= r0 && hi <= r1 + 1 ? kSpanInside : kSpanOutside;
}

bool CorrectRectRunsCoverQuad(const BatchVertex *corner, int32_t w, int32_t h)
{
    int64_t x0, y0;
    CorrectArea runs;
    if (corner == nullptr || !RectRuns(*corner, w, h, &x0, &y0, &runs)) {
        return false;
    }
    // A far corner past 16 bits wraps and puts the quad elsewhere.
    if (corner->x + w > INT16_MAX || corner->y + h > INT16_MAX) {
        return false;
    }
    VramRect scissor;
    if (!ClampScissorToVram(g_drawState.scissorRect, &scissor)) {
        return true; // the batch is dropped undrawn
    }
    const TargetSpan across = QuadSpanInRuns(x0, x0 + w, scissor.x, scissor.x + scissor.w, runs.left, runs.right);
    const TargetSpan down = QuadSpanInRuns(y0, y0 + h, scissor.y, scissor.y + scissor.h, runs.top, runs.bottom);
    return across == kSpanNothing || down == kSpanNothing || (across == kSpanInside && down == kSpanInside);
}

void CorrectOpaqueTexturedRect(const BatchVertex *corner, int32_t w, int32_t h)
{
    int64_t x0, y0;
    CorrectArea runs;
    if (corner == nullptr || !RectRuns(*corner, w, h, &x0, &y0, &runs)) {
        return;
    }
    const bool reference = ReferencePixels();
    for (int32_t y = runs.top; y <= runs.bottom; y++) {
        const int32_t v = (int32_t)((corner->v + (y - y0)) & kLastTexel);
        int32_t x = runs.left;
        while (x <= runs.right) {
            const int32_t u = (int32_t)((corner->u + (x - x0)) & kLastTexel);
            const int32_t room = RunRoom();
            if (room < 1) {
                return;
            }
            const int32_t width = reference ? 1 : Min32(Min32(runs.right - x + 1, kTexels - u), room);
            QueueRun(*corner, x, y, width, {u, v, corner->r, corner->g, corner->b});
            x += width;
        }
    }
}
