// The pixel correction's rows of the common quads, walked without the
// spans' values: the console's spans come from its edge walks compared
// exactly, the GPU's row intervals from the same walks (an edge with height
// crosses a row at the same exact x for both rules), the console's u and v
// from the plane walk, and the values of a span only where a pixel is
// queued. The runs are the general rows' (sdl3_gpu_correct.cpp), which a
// randomized test checks quad by quad.
#include "tesk/src/platform/sdl3_gpu_correct_local.h"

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

// The GPU's edges read off the console's walks: an edge with height crosses
// row y at the same x = quotient + rest / den as the console's walk of that
// edge, so where it bounds the interval's start the bound is
// ceil(x + exclusive / den), and where it bounds its end
// floor(x - exclusive / den), as the GPU's own walks give them. An edge
// without height keeps the rows where sign dx (y - y_e) reaches exclusive:
// y >= y_e + exclusive where sign dx > 0, y <= y_e - exclusive where below.
struct FlatGpuEdges {
    int64_t rowFirst, rowLast; // the rows the edges without height keep
    int32_t count;             // edges with height
    int32_t walkEdge[3];       // their console walks (0-1, 1-2, 0-2 sorted)
    bool start[3];             // they bound the interval's start, else its end
    bool exclusive[3];
};

static void FlatGpuEdgesPrepare(FlatGpuEdges *out, const GpuTriangle &g, const PreparedTriangle &p)
{
    int32_t place[3];
    for (int32_t i = 0; i < 3; i++) {
        place[p.order[i]] = i;
    }
    out->rowFirst = INT32_MIN;
    out->rowLast = INT32_MAX;
    out->count = 0;
    for (int32_t e = 0; e < 3; e++) {
        const int32_t n = e == 2 ? 0 : e + 1;
        if (g.faces[e] == 0) {
            const int64_t k = g.sign * (g.x[n] - g.x[e]);
            if (k > 0) {
                out->rowFirst = Max64(out->rowFirst, g.y[e] + g.exclusive[e]);
            } else if (k < 0) {
                out->rowLast = Min64(out->rowLast, g.y[e] - g.exclusive[e]);
            } else if (g.exclusive[e]) {
                out->rowFirst = INT32_MAX; // no row reaches it
            }
            continue;
        }
        const int32_t low = Min32(place[e], place[n]), high = Max32(place[e], place[n]);
        out->walkEdge[out->count] = low == 0 && high == 2 ? 2 : low;
        out->start[out->count] = g.faces[e] > 0;
        out->exclusive[out->count] = g.exclusive[e] != 0;
        out->count++;
    }
}

static inline bool FlatGpuRowInterval(const GpuTriangle &g, const FlatGpuEdges &edges, const TriangleWalk &walk,
                                      int32_t y, int32_t *left, int32_t *right)
{
    if (y < edges.rowFirst || y > edges.rowLast) {
        return false;
    }
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    for (int32_t i = 0; i < edges.count; i++) {
        const RowWalk &w = walk.edge[edges.walkEdge[i]];
        if (edges.start[i]) {
            lo = Max64(lo, w.quotient + ((edges.exclusive[i] || w.rest != 0) ? 1 : 0));
        } else {
            hi = Min64(hi, w.quotient - ((edges.exclusive[i] && w.rest == 0) ? 1 : 0));
        }
    }
    return GpuIntervalInside(g, y, lo, hi, left, right);
}

// CorrectRowEnds over rows taken from the walks alone: the spans by
// WalkRowSpan, the GPU's coverage as its row intervals (the pixels
// GpuTriangleCovers draws), a span's values only where a pixel is queued.
// Both triangles have area. flatColour as CorrectRowEnds takes it.
void CorrectEndsWalk(QuadSetup *setup, const BatchVertex &templ, bool gouraud, const ConsoleTexel *flatColour)
{
    g_correctionCounters.walkedQuads++;
    FlatGpuEdges gpuEdges[2];
    for (int32_t t = 0; t < 2; t++) {
        FlatGpuEdgesPrepare(&gpuEdges[t], setup->gpu[t], setup->prepared[t]);
    }
    for (int32_t y = setup->top; y <= setup->bottom; y++, NextQuadRow(setup)) {
        int32_t first[2], last[2], drawnLo[2], drawnHi[2];
        bool has[2];
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int32_t t = 0; t < 2; t++) {
            has[t] = WalkRowSpan(setup->prepared[t], setup->walk[t], y, &first[t], &last[t]);
            if (has[t]) {
                lo = Min32(lo, first[t]);
                hi = Max32(hi, last[t]);
            }
        }
        lo = Max32(lo, setup->area.left);
        hi = Min32(hi, setup->area.right);
        if (lo > hi) {
            continue;
        }
        for (int32_t t = 0; t < 2; t++) {
            if (!FlatGpuRowInterval(setup->gpu[t], gpuEdges[t], setup->walk[t], y, &drawnLo[t], &drawnHi[t])) {
                drawnLo[t] = 1;
                drawnHi[t] = 0;
            }
        }
        // The span ends inside the row, each once, in RowEnds' order.
        int32_t ends[kSpanEnds];
        int32_t count = 0;
        for (int32_t t = 0; t < 2; t++) {
            const int32_t candidates[2] = {first[t], last[t]};
            for (int32_t i = 0; i < 2 && has[t]; i++) {
                const int32_t x = candidates[i];
                bool seen = x < lo || x > hi;
                for (int32_t j = 0; j < count && !seen; j++) {
                    seen = ends[j] == x;
                }
                if (!seen) {
                    ends[count++] = x;
                }
            }
        }
        SpanStepper stepper[2];
        bool stepped[2] = {false, false};
        for (int32_t i = 0; i < count; i++) {
            const int32_t x = ends[i];
            const bool inB = has[kTriB] && x >= first[kTriB] && x <= last[kTriB];
            const bool drawnB = x >= drawnLo[kTriB] && x <= drawnHi[kTriB];
            const bool drawnA = x >= drawnLo[kTriA] && x <= drawnHi[kTriA];
            // As GpuShowsConsoleTriangle: a Gouraud pixel drawn by the other
            // triangle than the console's shows that triangle's colours.
            const bool shown = !gouraud ? drawnB || drawnA : drawnB ? inB : !inB && drawnA;
            if (shown) {
                continue;
            }
            ConsoleTexel texel;
            if (flatColour != nullptr) {
                texel = *flatColour;
            } else {
                const int32_t t = inB ? kTriB : kTriA;
                if (!stepped[t]) {
                    // StepTriangle's stepping of the span.
                    TriangleSpan span;
                    TriangleWalkSpanEdges(setup->prepared[t], setup->walk[t], y, &span);
                    if (!PlaneWalkStepper(&stepper[t], span, setup->plane[t], &setup->planeWalk[t]) &&
                        !SpanStepperFromPlane(&stepper[t], span, setup->plane[t], y)) {
                        TextureTriangleSpanValues(setup->prepared[t], y, &span);
                        SpanStepperInitPlane(&stepper[t], span, setup->plane[t], y);
                    }
                    stepped[t] = true;
                }
                texel = SpanStepperAt(stepper[t], x);
            }
            if (!QueuePixel(templ, x, y, texel)) {
                return; // a flush could not empty the batch: the rest is dropped
            }
        }
    }
}

// Whether the walked ends may stand in for the general rows.
bool EndsWalkUsable(const QuadSetup &setup)
{
    return !setup.gpu[kTriA].empty && !setup.gpu[kTriB].empty;
}

// Whether the flat walk below may stand in for the general rows: both
// triangles with area, one colour, and walks and planes in range.
bool FlatWalkUsable(const QuadSetup &setup, const PlaneRow steps[2])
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
// Whether a plane value lies outside the band around a texel boundary.
static inline bool ClearOfBoundary(int64_t plane)
{
    const uint32_t fraction = (uint32_t)plane;
    return fraction - kPlaneBand <= ~kPlaneBand - kPlaneBand; // band <= fraction <= ~band
}

// SameTexel of one pixel against the console's 16.16 value, the window as
// one mask: (a & and) | or equals (b & and) | or exactly where a and b agree
// on the bits kept = and & ~or (8 bits, so the console's texel needs no
// mask). kInPage: the caller knows the GPU's texel lies in 0..255 and
// needs no holding there.
template <bool kInPage>
static inline bool SameTexelAt(int64_t plane, int64_t console, int32_t kept)
{
    int64_t whole = plane >> 32; // floor
    if (!kInPage) {
        whole = whole < 0 ? 0 : whole > (int64_t)kLastTexel ? (int64_t)kLastTexel : whole;
    }
    return ClearOfBoundary(plane) & (((whole ^ (console >> 16)) & kept) == 0);
}

static inline bool InPage(int64_t plane)
{
    return (uint64_t)(plane >> 32) <= (uint64_t)kLastTexel;
}

// The mismatches of a piece of count pixels (at most 64) from its first
// values; with vFixed only u is compared (v compares the same all along).
template <bool kInPage>
static uint64_t PieceMismatches(int64_t consoleU, int64_t consoleV, int64_t consoleStepU, int64_t consoleStepV,
                                int64_t gpuU, int64_t gpuV, const PlaneRow &p, int32_t count, int32_t keptU,
                                int32_t keptV, bool vFixed)
{
    uint64_t bits = 0;
    if (vFixed) {
        for (int32_t i = 0; i < count; i++) {
            bits |= (uint64_t)!SameTexelAt<kInPage>(gpuU, consoleU, keptU) << i;
            consoleU += consoleStepU;
            gpuU += p.stepU;
        }
        return bits;
    }
    for (int32_t i = 0; i < count; i++) {
        // Both tests without a branch: the answer falls either way.
        const int32_t same = (int32_t)SameTexelAt<kInPage>(gpuU, consoleU, keptU) &
                             (int32_t)SameTexelAt<kInPage>(gpuV, consoleV, keptV);
        bits |= (uint64_t)(same ^ 1) << i;
        consoleU += consoleStepU;
        consoleV += consoleStepV;
        gpuU += p.stepU;
        gpuV += p.stepV;
    }
    return bits;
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
        const int64_t consoleU = tri[c].startU + stepU[c] * ((int64_t)from - tri[c].spanLo);
        const int64_t consoleV = tri[c].startV + stepV[c] * ((int64_t)from - tri[c].spanLo);
        const int64_t gpuU = p.baseU + p.stepU * from, gpuV = p.baseV + p.stepV * from;
        // Both v values step linearly: where each keeps its texel from the
        // piece's first pixel to its last and the GPU's stays clear of the
        // band at both (so everywhere between), v compares the same on the
        // whole piece and only u is stepped. Likewise the GPU's texels lie in
        // 0..255 all along where they do at both ends.
        const int32_t count = to - from;
        const int64_t gpuULast = gpuU + p.stepU * (count - 1), gpuVLast = gpuV + p.stepV * (count - 1);
        const int64_t consoleVLast = consoleV + stepV[c] * (count - 1);
        const bool vFixed = (gpuV >> 32) == (gpuVLast >> 32) && (consoleV >> 16) == (consoleVLast >> 16) &&
                            ClearOfBoundary(gpuV) && ClearOfBoundary(gpuVLast);
        if (vFixed && !SameTexelAt<false>(gpuV, consoleV, keptV)) {
            mask |= MaskRange(from, to, first);
            continue;
        }
        const bool inPage = InPage(gpuU) && InPage(gpuULast) && InPage(gpuV) && InPage(gpuVLast);
        const uint64_t bits =
            inPage ? PieceMismatches<true>(consoleU, consoleV, stepU[c], stepV[c], gpuU, gpuV, p, count, keptU, keptV,
                                           vFixed)
                   : PieceMismatches<false>(consoleU, consoleV, stepU[c], stepV[c], gpuU, gpuV, p, count, keptU, keptV,
                                            vFixed);
        mask |= bits << (from - first);
    }
    return mask;
}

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

// A flat quad with a fractional step, rows walked without the spans'
// values: the same pixels and runs as the general rows. The console's u and
// v at a span's first pixel come from the plane walk on every row. Where a
// span has no width (the row of vertex 0 or 2, both edges meeting on the
// vertex) the general rows take the edges' values and no step instead;
// both are the vertex's own texel exactly, and a single pixel is never
// stepped.
void CorrectFlatWalk(QuadSetup *setup, const TextureGradient gradient[2], const PlaneRow steps[2],
                                     const BatchVertex &templ)
{
    g_correctionCounters.walkedQuads++;
    const int64_t stepU[2] = {setup->plane[kTriA].stepU, setup->plane[kTriB].stepU};
    const int64_t stepV[2] = {setup->plane[kTriA].stepV, setup->plane[kTriB].stepV};
    // Both triangles are flat and share two vertices: one colour.
    const PreparedTriangle &a = setup->prepared[kTriA];
    ConsoleTexel texel = {0, 0, a.r[0], a.g[0], a.b[0]};
    FlatGpuEdges gpuEdges[2];
    for (int32_t t = 0; t < 2; t++) {
        FlatGpuEdgesPrepare(&gpuEdges[t], setup->gpu[t], setup->prepared[t]);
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
