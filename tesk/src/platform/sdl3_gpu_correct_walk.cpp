// The pixel correction's rows of the common quads, walked without the
// spans' values: the console's spans and the GPU's row intervals both come
// from the edges' x stepped a row at a time (an edge with height crosses a
// row at the same exact x for both rules), the console's u and v from the
// exact plane, and the values of a span only where a pixel is queued or
// compared. The runs are the general rows' (sdl3_gpu_correct.cpp), which a
// randomized test checks quad by quad.
#include "tesk/src/platform/sdl3_gpu_correct_local.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The rows a prepared triangle draws, worked out once: from its top vertex
// to its bottom one, without the bottom row where that edge is flat (a flat
// bottom edge is never drawn), none where it has no height; the short edge
// is 0-1 above vertex 1, else 1-2.
struct WalkRows {
    int32_t first, last, middle;
};

static WalkRows WalkRowsOf(const PreparedTriangle &t)
{
    WalkRows rows;
    rows.first = t.y[0];
    rows.last = t.y[0] == t.y[2] ? t.y[0] - 1 : t.y[1] == t.y[2] ? t.y[2] - 1 : t.y[2];
    rows.middle = t.y[1];
    return rows;
}

// Whether a quad's rows may be walked on the fixed-point edges below: both
// triangles with area, and the quad within 2047 pixels each way (where the
// edges' x stays exact and the exact planes' values fit).
static bool InWalkReach(const QuadSetup &setup)
{
    static const int32_t kWalkReach = 2047;
    for (int32_t t = 0; t < 2; t++) {
        const PreparedTriangle &p = setup.prepared[t];
        if (setup.gpu[t].empty || p.y[2] - p.y[0] > kWalkReach ||
            Max32(Max32(p.x[0], p.x[1]), p.x[2]) - Min32(Min32(p.x[0], p.x[1]), p.x[2]) > kWalkReach) {
            return false;
        }
    }
    return true;
}

bool EndsWalkUsable(const QuadSetup &setup)
{
    return InWalkReach(setup);
}

bool IntegralWalkUsable(const QuadSetup &setup)
{
    for (int32_t t = 0; t < 2; t++) {
        if (!setup.prepared[t].flat || !setup.plane[t].stepsFit) {
            return false;
        }
    }
    return InWalkReach(setup);
}

// Whether the flat walk below may stand in for the general rows: a quad in
// the walk's reach of one colour, the GPU's plane and the console's steps
// in range.
bool FlatWalkUsable(const QuadSetup &setup, const GpuPlane planes[2])
{
    for (int32_t t = 0; t < 2; t++) {
        if (!setup.prepared[t].flat || !planes[t].usable || !setup.plane[t].stepsFit) {
            return false;
        }
    }
    return InWalkReach(setup);
}

// A triangle's GPU steps as the band test takes them, worked out once a
// quad: a pixel's step modulo 2^32 and, with SSE2, the first four pixels'
// offsets and four pixels' step.
struct NearSteps {
    uint32_t stepU, stepV;
#if defined(__SSE2__)
    __m128i offsetU, offsetV, fourU, fourV;
#endif
};

static NearSteps NearStepsOf(const GpuPlane &p)
{
    NearSteps n;
    n.stepU = (uint32_t)p.stepU;
    n.stepV = (uint32_t)p.stepV;
#if defined(__SSE2__)
    n.offsetU = _mm_setr_epi32(0, (int32_t)n.stepU, (int32_t)(2 * n.stepU), (int32_t)(3 * n.stepU));
    n.offsetV = _mm_setr_epi32(0, (int32_t)n.stepV, (int32_t)(2 * n.stepV), (int32_t)(3 * n.stepV));
    n.fourU = _mm_set1_epi32((int32_t)(4 * n.stepU));
    n.fourV = _mm_set1_epi32((int32_t)(4 * n.stepV));
#endif
    return n;
}

// One triangle's part of a row of the flat walk: its console span and the
// console's 16.16 u and v at the span's first pixel, the GPU's interval
// and its plane there (empty ranges as lo > hi).
struct FlatRow {
    int32_t spanLo, spanHi;
    int32_t drawnLo, drawnHi;
    int64_t startU, startV; // once started
    bool started;
    PlaneRow plane;
    const NearSteps *near; // the plane's steps for the band test
};

// The pixels of a row inside the area: both triangles' spans, the empty
// ones (lo > hi) left out; false when none.
static inline bool RowOfSpans(const int32_t spanLo[2], const int32_t spanHi[2], const CorrectArea &area, int32_t *lo,
                              int32_t *hi)
{
    const bool hasA = spanLo[kTriA] <= spanHi[kTriA], hasB = spanLo[kTriB] <= spanHi[kTriB];
    *lo = Max32(Min32(hasA ? spanLo[kTriA] : INT32_MAX, hasB ? spanLo[kTriB] : INT32_MAX), area.left);
    *hi = Min32(Max32(hasA ? spanHi[kTriA] : INT32_MIN, hasB ? spanHi[kTriB] : INT32_MIN), area.right);
    return *lo <= *hi;
}

// The console's u and v at the first pixel of a row's span, worked out the
// first time they are asked for.
static inline void FlatRowStart(FlatRow *row, const ExactPlane &plane, int32_t y)
{
    if (!row->started) {
        ExactPlaneAt(plane, row->spanLo, y, &row->startU, &row->startV);
        row->started = true;
    }
}

enum { kMaskPixels = 64 };

// The pixels of [lo, hi] inside [first, last] (at most 64), as a mask
// from first.
static inline uint64_t RangeBits(int32_t lo, int32_t hi, int32_t first, int32_t last)
{
    lo = Max32(lo, first);
    hi = Min32(hi, last);
    if (lo > hi) {
        return 0;
    }
    const int32_t count = hi - lo + 1;
    const uint64_t ones = count >= kMaskPixels ? ~(uint64_t)0 : ((uint64_t)1 << count) - 1;
    return ones << (lo - first);
}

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
    return ClearOfBoundary(plane) & (((whole ^ (console >> kFixedShift)) & kept) == 0);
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

// Whether a linear plane value keeps clear of the band from its first
// value to its last: the same texel at both ends, and clear of the band at
// both (so everywhere between).
static inline bool ClearAlong(int64_t firstValue, int64_t lastValue)
{
    return ((int)((firstValue >> 32) == (lastValue >> 32)) & (int)ClearOfBoundary(firstValue) &
            (int)ClearOfBoundary(lastValue)) != 0;
}

// Pieces are mostly short and of every length: the band test takes their
// pixels in blocks of a fixed 8 (those past a piece are masked off by the
// caller), so its loops' ends are mostly foreseeable.
enum { kNearBlock = 8 };

// The pixels of one block whose fraction of u or of v (the 32.32 values'
// low words, stepped modulo 2^32) lies in the band.
static inline uint32_t NearBlock(uint32_t u, uint32_t v, const NearSteps &steps)
{
#if defined(__SSE2__)
    // Four pixels a vector: band <= f <= ~band as a signed comparison of
    // f - band, sign bit flipped, with ~band - band.
    const __m128i flip = _mm_set1_epi32((int32_t)0x80000000u);
    const __m128i band = _mm_set1_epi32((int32_t)kPlaneBand);
    const __m128i limit = _mm_set1_epi32((int32_t)((~kPlaneBand - kPlaneBand) ^ 0x80000000u));
    __m128i lanesU = _mm_add_epi32(_mm_set1_epi32((int32_t)u), steps.offsetU);
    __m128i lanesV = _mm_add_epi32(_mm_set1_epi32((int32_t)v), steps.offsetV);
    uint32_t near = 0;
    for (int32_t i = 0; i < kNearBlock; i += 4) {
        const __m128i nearU = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(lanesU, band), flip), limit);
        const __m128i nearV = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(lanesV, band), flip), limit);
        near |= (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(nearU, nearV))) << i;
        lanesU = _mm_add_epi32(lanesU, steps.fourU);
        lanesV = _mm_add_epi32(lanesV, steps.fourV);
    }
    return near;
#else
    uint32_t near = 0;
    for (int32_t i = 0; i < kNearBlock; i++) {
        near |= (uint32_t)((u - kPlaneBand > ~kPlaneBand - kPlaneBand) | (v - kPlaneBand > ~kPlaneBand - kPlaneBand))
                << i;
        u += steps.stepU;
        v += steps.stepV;
    }
    return near;
#endif
}

// The pixels of a piece whose GPU value lies in the band of a texel
// boundary along u or v.
static inline uint64_t PieceNearBoundary(int64_t gpuU, int64_t gpuV, const NearSteps &steps, int32_t count)
{
    uint32_t u = (uint32_t)gpuU, v = (uint32_t)gpuV;
    uint64_t bits = NearBlock(u, v, steps);
    for (int32_t block = kNearBlock; block < count; block += kNearBlock) {
        u += steps.stepU * kNearBlock;
        v += steps.stepV * kNearBlock;
        bits |= (uint64_t)NearBlock(u, v, steps) << block;
    }
    return bits;
}

// How far from its span's first pixel a pixel may lie for the console's
// stepped value and the GPU's to differ by less than the band: the
// console's start and step are each truncated from the exact plane (under
// 1/65536 each, the step's loss growing with the distance), and the GPU's
// value is the same plane, biased by 1/65536 and rounded by far less. With
// the distance at most 48, the two lie within 50/65536 of each other, less
// than the band (about 65.5/65536): where the GPU's value clears the band,
// both take the same texel.
enum { kNearReach = 48 };

// PairMismatches of a piece compared texel by texel: its first pixel from,
// its count pixels, the GPU's values at both ends.
static uint64_t PieceComparedMismatches(FlatRow tri[2], const ExactPlane planes[2], int32_t y, const uint8_t twin[4],
                                        int32_t c, const PlaneRow &p, int32_t from, int32_t count, int64_t gpuU,
                                        int64_t gpuV, int64_t gpuVLast, bool inPage)
{
    const int32_t keptU = twin[0] & ~twin[2] & kLastTexel, keptV = twin[1] & ~twin[3] & kLastTexel;
    const int64_t stepU = planes[c].stepU, stepV = planes[c].stepV;
    FlatRowStart(&tri[c], planes[c], y);
    const int64_t consoleU = tri[c].startU + stepU * ((int64_t)from - tri[c].spanLo);
    const int64_t consoleV = tri[c].startV + stepV * ((int64_t)from - tri[c].spanLo);
    // Both v values step linearly: where each keeps its texel from the
    // piece's first pixel to its last and the GPU's stays clear of the band
    // at both (so everywhere between), v compares the same on the whole
    // piece and only u is stepped.
    const int64_t consoleVLast = consoleV + stepV * (count - 1);
    const bool vFixed = (consoleV >> kFixedShift) == (consoleVLast >> kFixedShift) && ClearAlong(gpuV, gpuVLast);
    if (vFixed && !SameTexelAt<false>(gpuV, consoleV, keptV)) {
        return ~(uint64_t)0;
    }
    if (inPage) {
        return PieceMismatches<true>(consoleU, consoleV, stepU, stepV, gpuU, gpuV, p, count, keptU, keptV, vFixed);
    }
    return PieceMismatches<false>(consoleU, consoleV, stepU, stepV, gpuU, gpuV, p, count, keptU, keptV, vFixed);
}

// The pixels of a piece (a mask from first) whose console values come
// from triangle c and the GPU draws with triangle d, where their texels
// may differ: where the same triangle gives both near its span's start,
// found by the GPU's distance to a texel boundary alone, else stepped in
// integers and compared without a branch.
static inline uint64_t PairMismatches(FlatRow tri[2], const ExactPlane planes[2], int32_t y, const uint8_t twin[4],
                                      int32_t first, int32_t c, int32_t d, uint64_t piece)
{
    if (piece == 0) {
        return 0;
    }
    const PlaneRow &p = tri[d].plane;
    if (!p.usable) {
        return piece;
    }
    const int32_t from = first + __builtin_ctzll(piece);
    const int32_t to = first + kMaskPixels - __builtin_clzll(piece); // past its last pixel
    const int32_t count = to - from;
    const int64_t gpuU = p.baseU + p.stepU * from, gpuV = p.baseV + p.stepV * from;
    const int64_t gpuULast = gpuU + p.stepU * (count - 1), gpuVLast = gpuV + p.stepV * (count - 1);
    // The GPU's texels lie in 0..255 all along where they do at both ends.
    const bool inPage = ((int)InPage(gpuU) & (int)InPage(gpuULast) & (int)InPage(gpuV) & (int)InPage(gpuVLast)) != 0;
    const uint64_t bits = c == d && inPage && (int64_t)to - 1 - tri[c].spanLo <= kNearReach
                              ? PieceNearBoundary(gpuU, gpuV, *tri[d].near, count)
                              : PieceComparedMismatches(tri, planes, y, twin, c, p, from, count, gpuU, gpuV,
                                                        gpuVLast, inPage);
    return (bits << (from - first)) & piece;
}

// The pixels of [first, last] (at most 64) whose GPU texel may differ from
// the console's, as a mask, and those whose console values are B's. The
// console takes B's values where B's span holds the pixel, else A's; the
// GPU draws it with B where B's interval holds it, else with A, else not
// at all (then it is drawn again).
static uint64_t FlatRowMismatches(FlatRow tri[2], const ExactPlane planes[2], int32_t y, const uint8_t twin[4],
                                  int32_t first, int32_t last, uint64_t *consoleB)
{
    const uint64_t spanB = RangeBits(tri[kTriB].spanLo, tri[kTriB].spanHi, first, last);
    const uint64_t spanA = RangeBits(tri[kTriA].spanLo, tri[kTriA].spanHi, first, last) & ~spanB;
    const uint64_t drawnB = RangeBits(tri[kTriB].drawnLo, tri[kTriB].drawnHi, first, last);
    const uint64_t drawnA = RangeBits(tri[kTriA].drawnLo, tri[kTriA].drawnHi, first, last) & ~drawnB;
    const uint64_t console[2] = {spanA, spanB}, drawn[2] = {drawnA, drawnB};
    *consoleB = spanB;
    uint64_t mask = (spanA | spanB) & ~(drawnA | drawnB);
    // Each triangle with itself, then the pixels one triangle's values
    // stand for and the other draws (along the diagonal, seldom).
    for (int32_t t = 0; t < 2; t++) {
        mask |= PairMismatches(tri, planes, y, twin, first, t, t, console[t] & drawn[t]);
    }
    if (((spanA & drawnB) | (spanB & drawnA)) != 0) {
        mask |= PairMismatches(tri, planes, y, twin, first, kTriA, kTriB, spanA & drawnB);
        mask |= PairMismatches(tri, planes, y, twin, first, kTriB, kTriA, spanB & drawnA);
    }
    return mask;
}

// The walks' edges: x on the row in 32.32 fixed point, stepped by one
// addition a row. Start and step are within 2^-30 and 2^-32 of exact
// (FixedQuotient), so after the at most 512 rows of video memory x is off
// by under 2^-22; an edge's x is a fraction over its height (below 2048
// here), so it lies on a whole number or at least 2^-11 from one. With a
// margin of 2^-20 added, the integer part is x's floor exactly, and the
// fraction is below 2^-19 just where x is whole.
struct FixedEdge {
    int64_t x, step;
};
static const int64_t kEdgeMargin = (int64_t)1 << 12;
static const uint32_t kEdgeWhole = 1u << 13;

static inline int64_t EdgeFloor(int64_t x)
{
    return (x + kEdgeMargin) >> 32;
}

static inline int64_t EdgeWhole(int64_t x)
{
    return (int64_t)((uint32_t)(x + kEdgeMargin) < kEdgeWhole);
}

// num / den in 32.32 fixed point, den > 0. Within the walks' reach num is
// below 2^25 and the quotient below 2^22, so the double quotient is within
// 2^-31 (2^-42 for a step, below 2^12), and rounding it to the grid adds
// under 2^-32; a double division costs a fraction of an integer one.
static inline int64_t FixedQuotient(int64_t num, int64_t den)
{
    const double fixed = (double)num / (double)den * 4294967296.0;
    return (int64_t)(fixed + (fixed < 0 ? -0.5 : 0.5));
}

static inline void NextFixedRow(FixedEdge edges[2][3])
{
    for (int32_t t = 0; t < 2; t++) {
        for (int32_t i = 0; i < 3; i++) {
            edges[t][i].x += edges[t][i].step;
        }
    }
}

// A triangle's sorted edges 0-1, 1-2 and 0-2 at row y (those without
// height stay at 0: no row asks for them).
static void FixedEdgesStart(FixedEdge out[3], const PreparedTriangle &t, int32_t y)
{
    static const int32_t kEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (int32_t i = 0; i < 3; i++) {
        const int32_t s = kEdges[i][0], e = kEdges[i][1];
        const int64_t den = (int64_t)t.y[e] - t.y[s];
        out[i].x = out[i].step = 0;
        if (den != 0) {
            const int64_t dx = (int64_t)t.x[e] - t.x[s];
            out[i].x = FixedQuotient((int64_t)t.x[s] * den + ((int64_t)y - t.y[s]) * dx, den);
            out[i].step = FixedQuotient(dx, den);
        }
    }
}

// A triangle with area, for its rows from the walks alone: the console's
// span is bounded by the short edge (0-1 above vertex 1, else 1-2) and the
// long one (0-2), on sides fixed by which side of the long edge vertex 1
// lies (where the two meet, on a vertex, either order gives the same
// pixels). So is the GPU's interval, as an edge with height crosses a row
// at the same x for both rules: where it bounds the interval's start the
// bound is ceil(x + exclusive / den), where it bounds its end
// floor(x - exclusive / den). On a row without a vertex the edges bounding
// the cross-section decide (the third edge's line passes the row outside
// it, so its bound never does). On a vertex's row an end of the
// cross-section that is the vertex is left out whatever its edges' rule, as
// a pixel on a vertex is never drawn; the other end is an edge's as
// elsewhere. An edge without height is a top edge, inclusive, whose row
// both rules draw, or a bottom one, exclusive, whose row neither draws.
struct WalkTriangle {
    WalkRows rows;
    int32_t top, bottom; // the rows of vertices 0 and 2
    bool shortLeft;
    // The exclusiveness (1 or 0) of the left and the right end, above
    // vertex 1 (index 0) and from its row down (1).
    int64_t leftExclusive[2], rightExclusive[2];
};

static void WalkTrianglePrepare(WalkTriangle *out, const GpuTriangle &g, const PreparedTriangle &p)
{
    out->rows = WalkRowsOf(p);
    out->top = p.y[0];
    out->bottom = p.y[2];
    const int64_t cross = ((int64_t)p.x[2] - p.x[0]) * ((int64_t)p.y[1] - p.y[0]) -
                          ((int64_t)p.y[2] - p.y[0]) * ((int64_t)p.x[1] - p.x[0]);
    out->shortLeft = cross > 0;
    // The console's edges 0-1, 1-2 and 0-2 (sorted) are the GPU's edges
    // between the same vertices.
    int32_t place[3];
    int64_t exclusive[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; i++) {
        place[p.order[i]] = i;
    }
    for (int32_t e = 0; e < 3; e++) {
        const int32_t n = e == 2 ? 0 : e + 1;
        const int32_t low = Min32(place[e], place[n]), high = Max32(place[e], place[n]);
        exclusive[low == 0 && high == 2 ? 2 : low] = g.exclusive[e] != 0 ? 1 : 0;
    }
    for (int32_t below = 0; below < 2; below++) {
        out->leftExclusive[below] = out->shortLeft ? exclusive[below] : exclusive[2];
        out->rightExclusive[below] = out->shortLeft ? exclusive[2] : exclusive[below];
    }
}

// Row y of a walked triangle: the console's span and the GPU's interval,
// empty ones as lo > hi. Worked out without branches: rows are few and
// every test falls either way.
static inline void WalkTriangleRow(const WalkTriangle &w, const FixedEdge edge[3], int32_t y, int32_t *spanLo,
                                   int32_t *spanHi, int32_t *drawnLo, int32_t *drawnHi)
{
    // Outside its rows the edges still give a span; it is emptied.
    const int32_t below = y >= w.rows.middle;
    const int64_t s = edge[below].x, l = edge[2].x;
    const int64_t left = w.shortLeft ? s : l, right = w.shortLeft ? l : s;
    const int64_t leftFloor = EdgeFloor(left), rightFloor = EdgeFloor(right);
    const int64_t leftWhole = EdgeWhole(left), rightWhole = EdgeWhole(right);
    // Vertices 0 and 2 end both edges on their rows, vertex 1 the short one.
    const int64_t ends = (int64_t)((y == w.top) | (y == w.bottom)), middle = (int64_t)(y == w.rows.middle);
    const int64_t leftVertex = ends | (middle & (int64_t)w.shortLeft);
    const int64_t rightVertex = ends | (middle & (int64_t)!w.shortLeft);
    const bool inRows = (y >= w.rows.first) & (y <= w.rows.last);
    *spanLo = inRows ? (int32_t)(leftFloor + (leftWhole ^ 1)) : 1;
    *spanHi = inRows ? (int32_t)rightFloor : 0;
    *drawnLo = inRows ? (int32_t)(leftFloor + (w.leftExclusive[below] | (leftWhole ^ 1) | leftVertex)) : 1;
    *drawnHi = inRows ? (int32_t)(rightFloor - ((w.rightExclusive[below] & rightWhole) | rightVertex)) : 0;
}

// A flat quad with a fractional step, rows walked without the spans'
// values: the same pixels and runs as the general rows. The console's u and
// v at a span's first pixel come from its exact plane, on the rows that
// need them (a pixel drawn again, a piece compared texel by texel). Where a
// span has no width (the row of vertex 0 or 2, both edges meeting on the
// vertex) the general rows take the edges' values and no step instead;
// both are the vertex's own texel exactly, and a single pixel is never
// stepped.
void CorrectFlatWalk(QuadSetup *setup, const GpuPlane planes[2], const BatchVertex &templ)
{
    g_correctionCounters.walkedQuads++;
    const ExactPlane *exact = setup->plane;
    // Both triangles are flat and share two vertices: one colour.
    const PreparedTriangle &a = setup->prepared[kTriA];
    ConsoleTexel texel = {0, 0, a.r[0], a.g[0], a.b[0]};
    const PixelWords words = Draw_CompatibilityPixelWords(templ, texel.r, texel.g, texel.b);
    WalkTriangle walked[2];
    FixedEdge edges[2][3];
    NearSteps near[2];
    for (int32_t t = 0; t < 2; t++) {
        WalkTrianglePrepare(&walked[t], setup->gpu[t], setup->prepared[t]);
        FixedEdgesStart(edges[t], setup->prepared[t], setup->top);
        near[t] = NearStepsOf(planes[t]);
    }
    for (int32_t y = setup->top; y <= setup->bottom; y++, NextFixedRow(edges)) {
        FlatRow tri[2];
        for (int32_t t = 0; t < 2; t++) {
            WalkTriangleRow(walked[t], edges[t], y, &tri[t].spanLo, &tri[t].spanHi,
                            &tri[t].drawnLo, &tri[t].drawnHi);
        }
        const int32_t spanLo[2] = {tri[kTriA].spanLo, tri[kTriB].spanLo};
        const int32_t spanHi[2] = {tri[kTriA].spanHi, tri[kTriB].spanHi};
        int32_t lo, hi;
        if (!RowOfSpans(spanLo, spanHi, setup->area, &lo, &hi)) {
            continue;
        }
        for (int32_t t = 0; t < 2; t++) {
            tri[t].started = false;
            tri[t].plane = PlaneAlongRow(planes[t], y); // asked for only where the GPU draws
            tri[t].near = &near[t];
        }
        for (int32_t first = lo; first <= hi; first += kMaskPixels) {
            const int32_t last = Min32(hi, first + kMaskPixels - 1);
            uint64_t consoleB;
            uint64_t mask = FlatRowMismatches(tri, exact, y, templ.twin, first, last, &consoleB);
            // The pixels drawn again take B's values where B's span holds
            // them, else A's.
            if ((mask & consoleB) != 0) {
                FlatRowStart(&tri[kTriB], exact[kTriB], y);
            }
            if ((mask & ~consoleB) != 0) {
                FlatRowStart(&tri[kTriA], exact[kTriA], y);
            }
            for (; mask != 0; mask &= mask - 1) {
                const int32_t bit = __builtin_ctzll(mask);
                const int32_t x = first + bit;
                const int32_t c = (int32_t)((consoleB >> bit) & 1);
                const int64_t along = (int64_t)x - tri[c].spanLo;
                texel.u = (int32_t)(((tri[c].startU + exact[c].stepU * along) >> kFixedShift) & kLastTexel);
                texel.v = (int32_t)(((tri[c].startV + exact[c].stepV * along) >> kFixedShift) & kLastTexel);
                if (!QueueTexturedPixel(templ, words, x, y, texel)) {
                    return; // a flush could not empty the batch: the rest is dropped
                }
            }
        }
    }
}

// The console's values at pixel x of triangle t's span on row y, as the
// general rows step them: for the pixel alone where the span has width.
static ConsoleTexel SpanValues(const QuadSetup &setup, int32_t t, int32_t y, int32_t x)
{
    ConsoleTexel texel;
    if (SpanValuesAt(setup.prepared[t], setup.plane[t], y, x, &texel)) {
        return texel;
    }
    TriangleSpan span;
    SpanStepper stepper;
    TextureTriangleSpanAt(setup.prepared[t], y, &span);
    SpanStepperInitPlane(&stepper, span, setup.plane[t], y);
    return SpanStepperAt(stepper, x);
}

// CorrectRowEnds over rows taken from the fixed-point edges: the spans and
// the GPU's intervals as the flat walk finds them, a span's values only
// where a pixel is queued. flatColour as CorrectRowEnds takes it.
void CorrectEndsWalk(QuadSetup *setup, const BatchVertex &templ, bool gouraud, const ConsoleTexel *flatColour)
{
    g_correctionCounters.walkedQuads++;
    WalkTriangle walked[2];
    FixedEdge edges[2][3];
    for (int32_t t = 0; t < 2; t++) {
        WalkTrianglePrepare(&walked[t], setup->gpu[t], setup->prepared[t]);
        FixedEdgesStart(edges[t], setup->prepared[t], setup->top);
    }
    for (int32_t y = setup->top; y <= setup->bottom; y++, NextFixedRow(edges)) {
        int32_t spanLo[2], spanHi[2], drawnLo[2], drawnHi[2];
        for (int32_t t = 0; t < 2; t++) {
            WalkTriangleRow(walked[t], edges[t], y, &spanLo[t], &spanHi[t], &drawnLo[t], &drawnHi[t]);
        }
        int32_t lo, hi;
        if (!RowOfSpans(spanLo, spanHi, setup->area, &lo, &hi)) {
            continue;
        }
        // The span ends inside the row, each once, in RowEnds' order (an
        // empty span's ends lie outside every span).
        const int32_t candidates[kSpanEnds] = {spanLo[kTriA], spanHi[kTriA], spanLo[kTriB], spanHi[kTriB]};
        const bool hasA = spanLo[kTriA] <= spanHi[kTriA], hasB = spanLo[kTriB] <= spanHi[kTriB];
        const bool has[kSpanEnds] = {hasA, hasA, hasB, hasB};
        int32_t ends[kSpanEnds];
        int32_t count = 0;
        for (int32_t i = 0; i < kSpanEnds; i++) {
            const int32_t x = candidates[i];
            bool seen = !has[i] || x < lo || x > hi;
            for (int32_t j = 0; j < count && !seen; j++) {
                seen = ends[j] == x;
            }
            if (!seen) {
                ends[count++] = x;
            }
        }
        for (int32_t i = 0; i < count; i++) {
            const int32_t x = ends[i];
            const bool inB = x >= spanLo[kTriB] && x <= spanHi[kTriB];
            const bool drawnB = x >= drawnLo[kTriB] && x <= drawnHi[kTriB];
            const bool drawnA = x >= drawnLo[kTriA] && x <= drawnHi[kTriA];
            // As GpuShowsConsoleTriangle: a Gouraud pixel drawn by the other
            // triangle than the console's shows that triangle's colours.
            const bool shown = !gouraud ? drawnB || drawnA : drawnB ? inB : !inB && drawnA;
            if (shown) {
                continue;
            }
            const ConsoleTexel texel =
                flatColour != nullptr ? *flatColour : SpanValues(*setup, inB ? kTriB : kTriA, y, x);
            if (!QueuePixel(templ, x, y, texel)) {
                return; // a flush could not empty the batch: the rest is dropped
            }
        }
    }
}

// An integral quad's rows from the fixed-point edges: a span's stepping is
// the exact plane's at its first pixel, as the general rows take it where
// the span has width; where it has none (both edges meeting on vertex 0
// or 2) they take the edges' values and no step, the vertex's own texel
// either way, and a one-pixel span's run is one pixel wide whatever its
// step.
void CorrectIntegralWalk(QuadSetup *setup, const BatchVertex &templ, bool reference)
{
    g_correctionCounters.walkedQuads++;
    WalkTriangle walked[2];
    FixedEdge edges[2][3];
    IntegralRow row;
    for (int32_t t = 0; t < 2; t++) {
        WalkTrianglePrepare(&walked[t], setup->gpu[t], setup->prepared[t]);
        FixedEdgesStart(edges[t], setup->prepared[t], setup->top);
        const PreparedTriangle &p = setup->prepared[t];
        SpanStepper &s = row.stepper[t];
        s.step[kSpanU] = setup->plane[t].stepU;
        s.step[kSpanV] = setup->plane[t].stepV;
        const int32_t colours[3] = {p.r[0], p.g[0], p.b[0]};
        for (int32_t i = kSpanR; i < kSpanValues; i++) {
            s.start[i] = (int64_t)colours[i - kSpanR] * kFixedOne; // one colour: the quad is flat
            s.step[i] = 0;
        }
    }
    for (int32_t y = setup->top; y <= setup->bottom; y++, NextFixedRow(edges)) {
        int32_t drawnLo, drawnHi;
        for (int32_t t = 0; t < 2; t++) {
            WalkTriangleRow(walked[t], edges[t], y, &row.spanLo[t], &row.spanHi[t], &drawnLo,
                            &drawnHi);
        }
        if (!RowOfSpans(row.spanLo, row.spanHi, setup->area, &row.lo, &row.hi)) {
            continue;
        }
        for (int32_t t = 0; t < 2; t++) {
            SpanStepper &s = row.stepper[t];
            if (row.spanLo[t] <= row.spanHi[t]) {
                s.first = row.spanLo[t];
                ExactPlaneAt(setup->plane[t], s.first, y, &s.start[kSpanU], &s.start[kSpanV]);
            }
        }
        if (!CorrectIntegralRow(templ, row, y, reference)) {
            return; // a flush could not empty the batch: the rest is dropped
        }
    }
}
