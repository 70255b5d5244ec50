// The two rasterisation rules the pixel correction compares. The console
// walks a triangle row by row between its edges, both ends included, and
// steps texture coordinates and colours in 16.16 fixed point; the GPU
// samples pixel centres with the top-left fill rule and interpolates in
// floating point. Span ends are computed exactly in integers: the edge x at
// a row is a fraction, and evaluating it in doubles puts an end one pixel
// off whenever the true x is whole but the division rounds below it. The
// 16.16 start and step are likewise the exact values truncated.
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <math.h>

enum {
    kFixedShift = 16,
    kFixedOne = 1 << kFixedShift,
    kTexelMask = 255,
    kColourMax = 255,
};
// Fixed-point values are held within +-2^46, so a step times any distance
// in video memory stays far inside 64 bits.
static const int64_t kFixedLimit = (int64_t)1 << 46;

// x on an edge at a row, as num / den with den > 0.
struct EdgeX {
    int64_t num, den;
};

static int64_t FloorDiv(int64_t num, int64_t den)
{
    int64_t q = num / den;
    return (num % den != 0 && ((num < 0) != (den < 0))) ? q - 1 : q;
}

static int64_t CeilDiv(int64_t num, int64_t den)
{
    return -FloorDiv(-num, den);
}

static EdgeX EdgeAtRow(int64_t xs, int64_t ys, int64_t xe, int64_t ye, int64_t y)
{
    const int64_t den = ye - ys;
    return {xs * den + (y - ys) * (xe - xs), den};
}

static bool EdgeLess(const EdgeX &a, const EdgeX &b)
{
    return a.num * b.den < b.num * a.den;
}

// Sorts three vertex positions by y, a vertex moving up only past a
// strictly greater y, so ties keep their order.
static void SortByY(int32_t order[3], const int32_t ys[3])
{
    order[0] = 0;
    order[1] = 1;
    order[2] = 2;
    for (int32_t i = 1; i < 3; i++) {
        for (int32_t j = i; j > 0 && ys[order[j - 1]] > ys[order[j]]; j--) {
            const int32_t t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    }
}

// The two edges of row y of a triangle sorted by y: the short edge (from
// vertex s0 to s1) and the long edge (0 to 2). False when the row is empty.
struct RowEdges {
    int32_t shortFrom, shortTo;
    EdgeX shortX, longX;
};

static bool RowEdgesAt(const int32_t xs[3], const int32_t ys[3], int32_t y, RowEdges *out)
{
    if (y < ys[0] || y > ys[2] || ys[0] == ys[2]) {
        return false;
    }
    if (y < ys[1]) {
        out->shortFrom = 0;
        out->shortTo = 1;
    } else {
        if (ys[1] == ys[2]) {
            return false; // a flat bottom edge is never drawn
        }
        out->shortFrom = 1;
        out->shortTo = 2;
    }
    out->shortX = EdgeAtRow(xs[out->shortFrom], ys[out->shortFrom], xs[out->shortTo], ys[out->shortTo], y);
    out->longX = EdgeAtRow(xs[0], ys[0], xs[2], ys[2], y);
    return true;
}

bool ConsoleFlatTriangleSpan(const int32_t triangle[3][2], int32_t y, int32_t *left, int32_t *right)
{
    int32_t ys[3] = {triangle[0][1], triangle[1][1], triangle[2][1]};
    int32_t order[3];
    SortByY(order, ys);
    int32_t sx[3], sy[3];
    for (int32_t i = 0; i < 3; i++) {
        sx[i] = triangle[order[i]][0];
        sy[i] = triangle[order[i]][1];
    }
    RowEdges edges;
    if (!RowEdgesAt(sx, sy, y, &edges)) {
        return false;
    }
    const bool shortLeft = EdgeLess(edges.shortX, edges.longX);
    const EdgeX &l = shortLeft ? edges.shortX : edges.longX;
    const EdgeX &r = shortLeft ? edges.longX : edges.shortX;
    const int64_t first = CeilDiv(l.num, l.den);
    const int64_t last = FloorDiv(r.num, r.den);
    if (last < first) {
        return false;
    }
    *left = (int32_t)first;
    *right = (int32_t)last;
    return true;
}

void PrepareTextureTriangle(PreparedTriangle *out, const BatchVertex *a, const BatchVertex *b, const BatchVertex *c,
                            int32_t offsetX, int32_t offsetY)
{
    const BatchVertex *in[3] = {a, b, c};
    const int32_t ys[3] = {a->y + offsetY, b->y + offsetY, c->y + offsetY};
    int32_t order[3];
    SortByY(order, ys);
    for (int32_t i = 0; i < 3; i++) {
        const BatchVertex *vertex = in[order[i]];
        out->x[i] = vertex->x + offsetX;
        out->y[i] = vertex->y + offsetY;
        out->u[i] = vertex->u;
        out->v[i] = vertex->v;
        out->r[i] = vertex->r;
        out->g[i] = vertex->g;
        out->b[i] = vertex->b;
    }
    out->offsetX = offsetX;
    out->offsetY = offsetY;
    out->flat = a->r == b->r && a->r == c->r && a->g == b->g && a->g == c->g && a->b == b->b && a->b == c->b;
}

// The values of an edge from vertex s to vertex e at row y, as numerators
// over the edge's height: u and v exact, colours truncated to whole values
// first, or the top vertex's colour on a flat triangle.
static void EdgeValues(const PreparedTriangle &t, int32_t s, int32_t e, int32_t y, int64_t values[kSpanValues])
{
    const int64_t den = (int64_t)t.y[e] - t.y[s];
    const int64_t along = (int64_t)y - t.y[s];
    values[kSpanU] = (int64_t)t.u[s] * den + along * ((int64_t)t.u[e] - t.u[s]);
    values[kSpanV] = (int64_t)t.v[s] * den + along * ((int64_t)t.v[e] - t.v[s]);
    const int32_t *colours[3] = {t.r, t.g, t.b};
    for (int32_t i = 0; i < 3; i++) {
        const int32_t *c = colours[i];
        const int64_t whole = t.flat ? c[0] : ((int64_t)c[s] * den + along * ((int64_t)c[e] - c[s])) / den;
        values[kSpanR + i] = whole * den;
    }
}

bool TextureTriangleSpanAt(const PreparedTriangle &triangle, int32_t y, TriangleSpan *out)
{
    RowEdges edges;
    if (!RowEdgesAt(triangle.x, triangle.y, y, &edges)) {
        return false;
    }
    const bool shortLeft = EdgeLess(edges.shortX, edges.longX);
    const EdgeX &l = shortLeft ? edges.shortX : edges.longX;
    const EdgeX &r = shortLeft ? edges.longX : edges.shortX;
    const int64_t first = CeilDiv(l.num, l.den);
    const int64_t last = FloorDiv(r.num, r.den);
    if (last < first) {
        return false;
    }
    out->first = (int32_t)first;
    out->last = (int32_t)last;
    out->leftNum = l.num;
    out->leftDen = l.den;
    out->rightNum = r.num;
    out->rightDen = r.den;
    int64_t shortValues[kSpanValues], longValues[kSpanValues];
    EdgeValues(triangle, edges.shortFrom, edges.shortTo, y, shortValues);
    EdgeValues(triangle, 0, 2, y, longValues);
    for (int32_t i = 0; i < kSpanValues; i++) {
        out->left[i] = shortLeft ? shortValues[i] : longValues[i];
        out->right[i] = shortLeft ? longValues[i] : shortValues[i];
    }
    return true;
}

// Products of span values need up to about 70 bits.
__extension__ typedef __int128 WideInt;

static int64_t HoldFixed(WideInt value)
{
    return value > (WideInt)kFixedLimit ? kFixedLimit : value < -(WideInt)kFixedLimit ? -kFixedLimit : (int64_t)value;
}

// With the left end at a / dl on x = nl / dl and the right end at b / dr on
// x = nr / dr, the width is w = W / (dl dr) with W = nr dl - nl dr, and
//   start = 65536 (L + t (R - L)), t = (first - x left) / w
//         = 65536 (a W + (first dl - nl)(b dl - a dr)) / (W dl),
//   step  = 65536 (R - L) / w = 65536 (b dl - a dr) / W,
// both truncated toward zero. With no width, start is the left value and
// there is no step.
void SpanStepperInit(SpanStepper *out, const TriangleSpan &span)
{
    out->first = span.first;
    const int64_t dl = span.leftDen, dr = span.rightDen;
    const WideInt w = (WideInt)span.rightNum * dl - (WideInt)span.leftNum * dr;
    const WideInt into = (WideInt)span.first * dl - span.leftNum;
    for (int32_t i = 0; i < kSpanValues; i++) {
        const WideInt a = span.left[i], b = span.right[i];
        if (w <= 0) {
            out->start[i] = HoldFixed(a * kFixedOne / dl);
            out->step[i] = 0;
            continue;
        }
        const WideInt delta = b * dl - a * dr;
        out->start[i] = HoldFixed((a * w + into * delta) * kFixedOne / (w * dl));
        out->step[i] = HoldFixed(delta * kFixedOne / w);
    }
}

static int32_t ClampColour(int64_t value)
{
    return value < 0 ? 0 : value > kColourMax ? kColourMax : (int32_t)value;
}

ConsoleTexel SpanStepperAt(const SpanStepper &stepper, int32_t x)
{
    const int64_t d = (int64_t)x - stepper.first;
    int64_t at[kSpanValues];
    for (int32_t i = 0; i < kSpanValues; i++) {
        at[i] = (stepper.start[i] + stepper.step[i] * d) >> kFixedShift; // arithmetic shift
    }
    return {(int32_t)(at[kSpanU] & kTexelMask), (int32_t)(at[kSpanV] & kTexelMask), ClampColour(at[kSpanR]),
            ClampColour(at[kSpanG]), ClampColour(at[kSpanB])};
}

void ModernTexturePrepare(TextureGradient *out, const BatchVertex *a, const BatchVertex *b, const BatchVertex *c,
                          int32_t offsetX, int32_t offsetY)
{
    const int64_t xa = a->x + offsetX, ya = a->y + offsetY;
    const int64_t x1 = b->x + offsetX - xa, y1 = b->y + offsetY - ya;
    const int64_t x2 = c->x + offsetX - xa, y2 = c->y + offsetY - ya;
    const int64_t u1 = (int64_t)b->u - a->u, u2 = (int64_t)c->u - a->u;
    const int64_t v1 = (int64_t)b->v - a->v, v2 = (int64_t)c->v - a->v;
    const int64_t det = x1 * y2 - y1 * x2;
    out->xa = (double)xa;
    out->ya = (double)ya;
    out->ua = a->u;
    out->va = a->v;
    out->degenerate = det == 0;
    if (det == 0) {
        out->dudx = out->dudy = out->dvdx = out->dvdy = 0.0;
        return;
    }
    const double d = (double)det;
    out->dudx = (double)(y2 * u1 - y1 * u2) / d;
    out->dudy = (double)(x1 * u2 - x2 * u1) / d;
    out->dvdx = (double)(y2 * v1 - y1 * v2) / d;
    out->dvdy = (double)(x1 * v2 - x2 * v1) / d;
}

// ---------------------------------------------------------------------------
// The GPU's coverage.

void GpuTrianglePrepare(GpuTriangle *out, const int32_t xs[3], const int32_t ys[3])
{
    for (int32_t i = 0; i < 3; i++) {
        out->x[i] = xs[i];
        out->y[i] = ys[i];
    }
    const int64_t area = (out->y[2] - out->y[0]) * (out->x[1] - out->x[0]) -
                         (out->x[2] - out->x[0]) * (out->y[1] - out->y[0]);
    out->sign = area >= 0 ? 1 : -1;
    out->empty = area == 0;
}

// Edge e runs from vertex e to vertex e + 1 (edge 2 back to vertex 0);
// inclusive edges are the top and left ones.
static bool EdgeInclusive(const GpuTriangle &t, int64_t dx, int64_t dy)
{
    return t.sign > 0 ? (dy < 0 || (dy == 0 && dx > 0)) : (dy > 0 || (dy == 0 && dx < 0));
}

bool GpuTriangleCovers(const GpuTriangle &t, int32_t x, int32_t y)
{
    if (t.empty) {
        return false;
    }
    int32_t zeros = 0;
    for (int32_t e = 0; e < 3; e++) {
        const int32_t n = e == 2 ? 0 : e + 1;
        const int64_t dx = t.x[n] - t.x[e], dy = t.y[n] - t.y[e];
        const int64_t value = t.sign * (dx * (y - t.y[e]) - dy * (x - t.x[e]));
        if (value < 0 || (value == 0 && !EdgeInclusive(t, dx, dy))) {
            return false;
        }
        zeros += value == 0;
    }
    return zeros < 2; // a pixel exactly on a vertex is not drawn
}

// Two vertices on one row are the most a triangle with area can have, so
// an end moves inward at most twice; should it fail after that, the row is
// scanned pixel by pixel instead.
enum { kIntervalEndMoves = 2 };
static const int64_t kIntervalReach = (int64_t)1 << 24;

static bool MoveEndsInward(const GpuTriangle &t, int32_t y, int64_t *lo, int64_t *hi)
{
    for (int32_t move = 0; *lo <= *hi && !GpuTriangleCovers(t, (int32_t)*lo, y); move++) {
        if (move == kIntervalEndMoves) {
            return false;
        }
        ++*lo;
    }
    for (int32_t move = 0; *lo <= *hi && !GpuTriangleCovers(t, (int32_t)*hi, y); move++) {
        if (move == kIntervalEndMoves) {
            return false;
        }
        --*hi;
    }
    return true;
}

static void ScanEnds(const GpuTriangle &t, int32_t y, int64_t *lo, int64_t *hi)
{
    while (*lo <= *hi && !GpuTriangleCovers(t, (int32_t)*lo, y)) {
        ++*lo;
    }
    while (*lo <= *hi && !GpuTriangleCovers(t, (int32_t)*hi, y)) {
        --*hi;
    }
}

bool GpuTriangleRowInterval(const GpuTriangle &t, int32_t y, int32_t *left, int32_t *right)
{
    if (t.empty) {
        return false;
    }
    // Each edge value is a x + c; it must reach 0 on inclusive edges and 1
    // on the others. A triangle with area is bounded on both sides.
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    for (int32_t e = 0; e < 3; e++) {
        const int32_t n = e == 2 ? 0 : e + 1;
        const int64_t dx = t.x[n] - t.x[e], dy = t.y[n] - t.y[e];
        const int64_t a = -t.sign * dy;
        const int64_t c = t.sign * (dx * (y - t.y[e]) + dy * t.x[e]);
        const int64_t need = EdgeInclusive(t, dx, dy) ? 0 : 1;
        if (a == 0) {
            if (c < need) {
                return false; // an edge with no height: the row is all in or all out
            }
        } else if (a > 0) {
            const int64_t from = CeilDiv(need - c, a);
            lo = from > lo ? from : lo;
        } else {
            const int64_t to = FloorDiv(c - need, -a);
            hi = to < hi ? to : hi;
        }
    }
    if (lo == INT32_MIN || hi == INT32_MAX) {
        return false; // unbounded: only a row outside the triangle
    }
    // Far ends are brought in to where the answer can matter; the interval
    // is convex, so a point brought in stays inside it.
    lo = lo < -kIntervalReach ? -kIntervalReach : lo > kIntervalReach ? kIntervalReach : lo;
    hi = hi < -kIntervalReach ? -kIntervalReach : hi > kIntervalReach ? kIntervalReach : hi;
    // Inside the solved interval only a vertex fails the full rule.
    if (!MoveEndsInward(t, y, &lo, &hi)) {
        ScanEnds(t, y, &lo, &hi);
    }
    if (lo > hi) {
        return false;
    }
    *left = (int32_t)lo;
    *right = (int32_t)hi;
    return true;
}
