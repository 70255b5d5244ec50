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
    kTexelMask = 255,
    kColourMax = 255,
};

// x on an edge at a row, as num / den with den > 0.
struct EdgeX {
    int64_t num, den;
};

static int64_t FloorDiv(int64_t num, int64_t den)
{
    int64_t quotient, rest;
    FloorDivRest(num, den, &quotient, &rest);
    return quotient;
}

static int64_t CeilDiv(int64_t num, int64_t den)
{
    return -FloorDiv(-num, den);
}

// num / den truncated toward zero, den > 0: a double division is exact
// for operands below 2^53, and integer division is slow.
static int64_t TruncDiv(int64_t num, int64_t den)
{
    static const int64_t kExact = (int64_t)1 << 53;
    if (num > -kExact && num < kExact && den < kExact) {
        return (int64_t)((double)num / (double)den);
    }
    return num / den;
}

// A walk at the row where the numerator is num, moving by step a row.
static void RowWalkStart(RowWalk *out, int64_t num, int64_t step, int64_t den)
{
    out->den = den;
    FloorDivRest(num, den, &out->quotient, &out->rest);
    FloorDivRest(step, den, &out->stepQuotient, &out->stepRest);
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
    // Each vertex's place is the count of those before it: lower ones, and
    // equal ones given earlier. Worked out without a branch.
    const int32_t place0 = (int32_t)(ys[1] < ys[0]) + (int32_t)(ys[2] < ys[0]);
    const int32_t place1 = (int32_t)(ys[0] <= ys[1]) + (int32_t)(ys[2] < ys[1]);
    const int32_t place2 = (int32_t)(ys[0] <= ys[2]) + (int32_t)(ys[1] <= ys[2]);
    order[place0] = 0;
    order[place1] = 1;
    order[place2] = 2;
}

// The two edges of row y of a triangle sorted by y: the short edge (from
// vertex s0 to s1) and the long edge (0 to 2), and the pixels between
// them. False when the row holds none.
struct RowEdges {
    int32_t shortFrom, shortTo;
    EdgeX shortX, longX;
    bool shortLeft;      // the short edge is the left end
    int64_t first, last; // the pixels between them, both included
};

// The ends come from the walk when one is given, else by division.
static bool RowEdgesAt(const int32_t xs[3], const int32_t ys[3], const TriangleWalk *walk, int32_t y,
                       RowEdges *out)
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
    out->shortLeft = EdgeLess(out->shortX, out->longX);
    const EdgeX &l = out->shortLeft ? out->shortX : out->longX;
    const EdgeX &r = out->shortLeft ? out->longX : out->shortX;
    if (walk == nullptr) {
        out->first = CeilDiv(l.num, l.den);
        out->last = FloorDiv(r.num, r.den);
    } else {
        const RowWalk &shortWalk = walk->edge[out->shortFrom], &longWalk = walk->edge[2];
        const RowWalk &leftWalk = out->shortLeft ? shortWalk : longWalk;
        const RowWalk &rightWalk = out->shortLeft ? longWalk : shortWalk;
        out->first = leftWalk.quotient + (leftWalk.rest != 0 ? 1 : 0);
        out->last = rightWalk.quotient;
    }
    return out->last >= out->first;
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
    if (!RowEdgesAt(sx, sy, nullptr, y, &edges)) {
        return false;
    }
    *left = (int32_t)edges.first;
    *right = (int32_t)edges.last;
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
        out->order[i] = order[i];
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

// The colours of an edge from vertex s to vertex e at row y, truncated to
// whole values, or the top vertex's colour on a flat triangle.
static void EdgeColours(const PreparedTriangle &t, int32_t s, int32_t e, int32_t y, int64_t whole[3])
{
    const int64_t den = (int64_t)t.y[e] - t.y[s];
    const int64_t along = (int64_t)y - t.y[s];
    const int32_t *colours[3] = {t.r, t.g, t.b};
    for (int32_t i = 0; i < 3; i++) {
        const int32_t *c = colours[i];
        whole[i] = t.flat ? c[0] : TruncDiv((int64_t)c[s] * den + along * ((int64_t)c[e] - c[s]), den);
    }
}

// The values of an edge from vertex s to vertex e at row y, as numerators
// over the edge's height: u and v exact, colours (EdgeColours) whole.
static void EdgeValues(const PreparedTriangle &t, int32_t s, int32_t e, int32_t y, int64_t values[kSpanValues])
{
    const int64_t den = (int64_t)t.y[e] - t.y[s];
    const int64_t along = (int64_t)y - t.y[s];
    values[kSpanU] = (int64_t)t.u[s] * den + along * ((int64_t)t.u[e] - t.u[s]);
    values[kSpanV] = (int64_t)t.v[s] * den + along * ((int64_t)t.v[e] - t.v[s]);
    int64_t whole[3];
    EdgeColours(t, s, e, y, whole);
    for (int32_t i = 0; i < 3; i++) {
        values[kSpanR + i] = whole[i] * den;
    }
}

void TriangleWalkStart(TriangleWalk *out, const PreparedTriangle &triangle, int32_t y)
{
    static const int32_t kEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (int32_t i = 0; i < 3; i++) {
        const int32_t s = kEdges[i][0], e = kEdges[i][1];
        const int64_t den = (int64_t)triangle.y[e] - triangle.y[s];
        if (den == 0) {
            RowWalkStart(&out->edge[i], 0, 0, 1); // never asked for: no row meets it
            continue;
        }
        const int64_t dx = (int64_t)triangle.x[e] - triangle.x[s];
        RowWalkStart(&out->edge[i], EdgeAtRow(triangle.x[s], triangle.y[s], triangle.x[e], triangle.y[e], y).num, dx,
                     den);
    }
}

static bool SpanEdgesFrom(const PreparedTriangle &triangle, const TriangleWalk *walk, int32_t y, TriangleSpan *out)
{
    RowEdges edges;
    if (!RowEdgesAt(triangle.x, triangle.y, walk, y, &edges)) {
        return false;
    }
    const EdgeX &l = edges.shortLeft ? edges.shortX : edges.longX;
    const EdgeX &r = edges.shortLeft ? edges.longX : edges.shortX;
    out->first = (int32_t)edges.first;
    out->last = (int32_t)edges.last;
    out->flat = triangle.flat;
    out->flatRgb[0] = triangle.r[0];
    out->flatRgb[1] = triangle.g[0];
    out->flatRgb[2] = triangle.b[0];
    out->leftNum = l.num;
    out->leftDen = l.den;
    out->rightNum = r.num;
    out->rightDen = r.den;
    out->shortFrom = edges.shortFrom;
    out->shortTo = edges.shortTo;
    out->shortLeft = edges.shortLeft;
    return true;
}

bool TextureTriangleSpanEdges(const PreparedTriangle &triangle, int32_t y, TriangleSpan *out)
{
    return SpanEdgesFrom(triangle, nullptr, y, out);
}

bool TriangleWalkSpanEdges(const PreparedTriangle &triangle, const TriangleWalk &walk, int32_t y, TriangleSpan *out)
{
    return SpanEdgesFrom(triangle, &walk, y, out);
}

void TextureTriangleSpanValues(const PreparedTriangle &triangle, int32_t y, TriangleSpan *span)
{
    int64_t shortValues[kSpanValues], longValues[kSpanValues];
    EdgeValues(triangle, span->shortFrom, span->shortTo, y, shortValues);
    EdgeValues(triangle, 0, 2, y, longValues);
    for (int32_t i = 0; i < kSpanValues; i++) {
        span->left[i] = span->shortLeft ? shortValues[i] : longValues[i];
        span->right[i] = span->shortLeft ? longValues[i] : shortValues[i];
    }
}

bool TextureTriangleSpanAt(const PreparedTriangle &triangle, int32_t y, TriangleSpan *out)
{
    if (!TextureTriangleSpanEdges(triangle, y, out)) {
        return false;
    }
    TextureTriangleSpanValues(triangle, y, out);
    return true;
}

// Products of span values need up to about 70 bits.
__extension__ typedef __int128 WideInt;


static int64_t HoldFixedWide(WideInt value)
{
    const WideInt limit = kSpanFixedLimit;
    return value > limit ? kSpanFixedLimit : value < -limit ? -kSpanFixedLimit : (int64_t)value;
}

// With the left end at a / dl on x = nl / dl and the right end at b / dr on
// x = nr / dr, the width is w = W / (dl dr) with W = nr dl - nl dr, and
//   start = 65536 (L + t (R - L)), t = (first - x left) / w
//         = 65536 (a W + (first dl - nl)(b dl - a dr)) / (W dl),
//   step  = 65536 (R - L) / w = 65536 (b dl - a dr) / W,
// both truncated toward zero. With no width, start is the left value and
// there is no step.
// num / den truncated toward zero, den > 0, with q = num / den already
// estimated in doubles. Far quotients (and those of the largest
// denominators): q is used as it is unless it lies so near a whole number
// that its rounding could decide, then settled by one multiplication.
static int64_t TruncQuotientFar(int64_t num, int64_t den, double q)
{
    const double nearest = (double)(int64_t)(q + (q < 0 ? -0.5 : 0.5));
    const double off = q > nearest ? q - nearest : nearest - q;
    if (off > 1e-9 * ((q < 0 ? -q : q) + 1.0)) {
        return (int64_t)q;
    }
    const int64_t k = (int64_t)nearest;
    const int64_t rest = num - k * den; // small: k den is within a few den of num
    if (num >= 0) {
        return rest >= 0 ? k : k - 1;
    }
    return rest <= 0 ? k : k + 1;
}

static inline int64_t TruncQuotient(int64_t num, int64_t den, double q)
{
    // Below 2^50 the estimate is off by under one, so its floor is within
    // one of the true floor: settled by one multiplication, without a
    // branch (quotients land on whole numbers as often as not). The rest is
    // worked out modulo 2^64: it lies within 2 den of 0.
    static const double kSettled = 1125899906842624.0; // 2^50
    static const int64_t kSettledDen = (int64_t)1 << 60;
    if (!(q > -kSettled && q < kSettled && den < kSettledDen)) {
        return TruncQuotientFar(num, den, q);
    }
    int64_t k = (int64_t)q;
    k -= (int64_t)((double)k > q); // the estimate's floor
    int64_t rest = (int64_t)((uint64_t)num - (uint64_t)k * (uint64_t)den);
    const int64_t up = (int64_t)(rest >= den);
    k += up;
    rest -= den & -up;
    const int64_t down = (int64_t)(rest < 0);
    k -= down;
    rest += den & -down;
    return k + (int64_t)((num < 0) & (rest != 0)); // toward zero
}

static void SpanStepperExact(SpanStepper *out, const TriangleSpan &span, int32_t i)
{
    const int64_t dl = span.leftDen, dr = span.rightDen;
    const WideInt w = (WideInt)span.rightNum * dl - (WideInt)span.leftNum * dr;
    const WideInt into = (WideInt)span.first * dl - span.leftNum;
    const WideInt a = span.left[i], b = span.right[i];
    if (w <= 0) {
        out->start[i] = HoldFixedWide(a * kFixedOne / dl);
        out->step[i] = 0;
        return;
    }
    const WideInt delta = b * dl - a * dr;
    out->start[i] = HoldFixedWide((a * w + into * delta) * kFixedOne / (w * dl));
    out->step[i] = HoldFixedWide(delta * kFixedOne / w);
}

// The exact values in 64 bits where they fit (every span of a primitive the
// console can send does), else in 128.
// The channels from `from` on (u, v, then the colours).
static void SpanStepperChannels(SpanStepper *out, const TriangleSpan &span, int32_t from)
{
    out->first = span.first;
    if (span.flat && from >= kSpanR) {
        for (int32_t i = kSpanR; i < kSpanValues; i++) {
            out->start[i] = (int64_t)span.flatRgb[i - kSpanR] * kFixedOne;
            out->step[i] = 0;
        }
        return;
    }
    const int64_t dl = span.leftDen, dr = span.rightDen;
    int64_t p = 0, q = 0, w = 0, into = 0;
    const bool narrow = __builtin_mul_overflow(span.rightNum, dl, &p) || __builtin_mul_overflow(span.leftNum, dr, &q) ||
                        __builtin_sub_overflow(p, q, &w) || __builtin_mul_overflow((int64_t)span.first, dl, &p) ||
                        __builtin_sub_overflow(p, span.leftNum, &into);
    const double inverseDl = 1.0 / (double)dl;
    const double inverseW = w > 0 ? 1.0 / (double)w : 0.0;
    const double inverseWdl = inverseW * inverseDl;
    const int32_t values = span.flat ? kSpanR : kSpanValues;
    for (int32_t i = values; i < kSpanValues; i++) {
        out->start[i] = (int64_t)span.flatRgb[i - kSpanR] * kFixedOne;
        out->step[i] = 0;
    }
    for (int32_t i = from; i < values; i++) {
        const int64_t a = span.left[i], b = span.right[i];
        int64_t aFixed, ab, ba, delta, aw, id, sum, num, wdl, stepNum;
        if (narrow || __builtin_mul_overflow(a, (int64_t)kFixedOne, &aFixed) || __builtin_mul_overflow(b, dl, &ab) ||
            __builtin_mul_overflow(a, dr, &ba) || __builtin_sub_overflow(ab, ba, &delta)) {
            SpanStepperExact(out, span, i);
            continue;
        }
        if (w <= 0 || delta == 0) {
            // No width, or the same value at both ends: the left value.
            out->start[i] = SpanHoldFixed(TruncQuotient(aFixed, dl, (double)aFixed * inverseDl));
            out->step[i] = 0;
            continue;
        }
        if (__builtin_mul_overflow(a, w, &aw) || __builtin_mul_overflow(into, delta, &id) ||
            __builtin_add_overflow(aw, id, &sum) || __builtin_mul_overflow(sum, (int64_t)kFixedOne, &num) ||
            __builtin_mul_overflow(w, dl, &wdl) || __builtin_mul_overflow(delta, (int64_t)kFixedOne, &stepNum)) {
            SpanStepperExact(out, span, i);
            continue;
        }
        out->start[i] = SpanHoldFixed(TruncQuotient(num, wdl, (double)num * inverseWdl));
        out->step[i] = SpanHoldFixed(TruncQuotient(stepNum, w, (double)stepNum * inverseW));
    }
}

void SpanStepperInit(SpanStepper *out, const TriangleSpan &span)
{
    SpanStepperChannels(out, span, kSpanU);
}

void ExactPlanePrepare(ExactPlane *out, const BatchVertex *a, const BatchVertex *b, const BatchVertex *c,
                       int32_t offsetX, int32_t offsetY)
{
    const int64_t x1 = (int64_t)b->x - a->x, y1 = (int64_t)b->y - a->y;
    const int64_t x2 = (int64_t)c->x - a->x, y2 = (int64_t)c->y - a->y;
    const int64_t u1 = (int64_t)b->u - a->u, u2 = (int64_t)c->u - a->u;
    const int64_t v1 = (int64_t)b->v - a->v, v2 = (int64_t)c->v - a->v;
    const int64_t det = x1 * y2 - y1 * x2;
    const int64_t sign = det < 0 ? -1 : 1;
    out->x0 = (int64_t)a->x + offsetX;
    out->y0 = (int64_t)a->y + offsetY;
    out->den = det * sign;
    out->u0 = (int64_t)a->u * out->den;
    out->ux = (y2 * u1 - y1 * u2) * sign;
    out->uy = (x1 * u2 - x2 * u1) * sign;
    out->v0 = (int64_t)a->v * out->den;
    out->vx = (y2 * v1 - y1 * v2) * sign;
    out->vy = (x1 * v2 - x2 * v1) * sign;
    out->inverseDen = out->den != 0 ? 1.0 / (double)out->den : 0.0;
    int64_t fixedU = 0, fixedV = 0;
    out->stepsFit = out->den != 0 && !__builtin_mul_overflow(out->ux, (int64_t)kFixedOne, &fixedU) &&
                    !__builtin_mul_overflow(out->vx, (int64_t)kFixedOne, &fixedV);
    out->stepU = out->stepV = 0;
    if (out->stepsFit) {
        // The integer division truncates toward zero, as the console does.
        out->stepU = SpanHoldFixed(fixedU / out->den);
        out->stepV = SpanHoldFixed(fixedV / out->den);
    }
}

// u and v are affine over a triangle, so where a span has width its start
// L + t (R - L) is the plane's value at the first pixel and its step
// (R - L) / w the plane's x gradient: one quotient each instead of the
// edges' values.
static bool PlaneChannel(const ExactPlane &p, int64_t base, int64_t gx, int64_t gy, int64_t x, int64_t y,
                         int64_t *start)
{
    int64_t along, down, sum, total, fixedTotal;
    if (__builtin_mul_overflow(gx, x - p.x0, &along) || __builtin_mul_overflow(gy, y - p.y0, &down) ||
        __builtin_add_overflow(along, down, &sum) || __builtin_add_overflow(sum, base, &total) ||
        __builtin_mul_overflow(total, (int64_t)kFixedOne, &fixedTotal)) {
        return false;
    }
    *start = SpanHoldFixed(TruncQuotient(fixedTotal, p.den, (double)fixedTotal * p.inverseDen));
    return true;
}


// u and v from the plane; false where the span has no width or the values
// do not fit 64 bits.
static bool PlaneUV(SpanStepper *out, const TriangleSpan &span, const ExactPlane &plane, int32_t y)
{
    int64_t p, q, w;
    out->first = span.first;
    if (!plane.stepsFit || __builtin_mul_overflow(span.rightNum, span.leftDen, &p) ||
        __builtin_mul_overflow(span.leftNum, span.rightDen, &q) || __builtin_sub_overflow(p, q, &w) || w <= 0 ||
        !PlaneChannel(plane, plane.u0, plane.ux, plane.uy, span.first, y, &out->start[kSpanU]) ||
        !PlaneChannel(plane, plane.v0, plane.vx, plane.vy, span.first, y, &out->start[kSpanV])) {
        return false;
    }
    out->step[kSpanU] = plane.stepU;
    out->step[kSpanV] = plane.stepV;
    return true;
}

void SpanStepperInitPlane(SpanStepper *out, const TriangleSpan &span, const ExactPlane &plane, int32_t y)
{
    SpanStepperChannels(out, span, PlaneUV(out, span, plane, y) ? kSpanR : kSpanU);
}

bool SpanStepperFromPlane(SpanStepper *out, const TriangleSpan &span, const ExactPlane &plane, int32_t y)
{
    if (!span.flat || !PlaneUV(out, span, plane, y)) {
        return false;
    }
    SpanStepperChannels(out, span, kSpanR);
    return true;
}

// |value| * scale below 2^60, scale >= 0.
static bool SmallProduct(int64_t value, int64_t scale)
{
    static const int64_t kProductLimit = (int64_t)1 << 60;
    int64_t product;
    return value > -kProductLimit && value < kProductLimit &&
           !__builtin_mul_overflow(value < 0 ? -value : value, scale, &product) && product < kProductLimit;
}

void RowWalkSettle(RowWalk *walk)
{
    const int64_t carry = FloorDiv(walk->rest, walk->den);
    walk->quotient += carry;
    walk->rest -= carry * walk->den;
}

void PlaneWalkStart(PlaneWalk *out, const ExactPlane &plane, const PreparedTriangle &triangle, int32_t y)
{
    int64_t minX = triangle.x[0], maxX = triangle.x[0];
    for (int32_t i = 1; i < 3; i++) {
        minX = triangle.x[i] < minX ? triangle.x[i] : minX;
        maxX = triangle.x[i] > maxX ? triangle.x[i] : maxX;
    }
    // Every product the plane's stepping forms over the triangle's box (and
    // the row the walk starts on) stays below 2^60, so the stepping never
    // falls back to the edges there, and neither does the walk overflow.
    const int64_t width = maxX - minX + 1;
    const int64_t height = ((int64_t)triangle.y[2] > y ? (int64_t)triangle.y[2] : y) -
                           ((int64_t)triangle.y[0] < y ? (int64_t)triangle.y[0] : y) + 1;
    const int64_t reachX = (maxX - plane.x0 > plane.x0 - minX ? maxX - plane.x0 : plane.x0 - minX) + width;
    const int64_t reachY = height + (plane.y0 > y ? plane.y0 - y : y - plane.y0);
    out->usable = plane.stepsFit && width < kFixedOne && height < kFixedOne &&
                  SmallProduct(plane.u0, (int64_t)kFixedOne * 4) && SmallProduct(plane.v0, (int64_t)kFixedOne * 4) &&
                  SmallProduct(plane.ux, (int64_t)kFixedOne * 4 * reachX) &&
                  SmallProduct(plane.vx, (int64_t)kFixedOne * 4 * reachX) &&
                  SmallProduct(plane.uy, (int64_t)kFixedOne * 4 * reachY) &&
                  SmallProduct(plane.vy, (int64_t)kFixedOne * 4 * reachY);
    if (!out->usable) {
        return;
    }
    out->x = minX;
    const int64_t dx = minX - plane.x0, dy = (int64_t)y - plane.y0;
    RowWalkStart(&out->u, (plane.u0 + plane.ux * dx + plane.uy * dy) * kFixedOne, plane.uy * kFixedOne, plane.den);
    RowWalkStart(&out->v, (plane.v0 + plane.vx * dx + plane.vy * dy) * kFixedOne, plane.vy * kFixedOne, plane.den);
    FloorDivRest(plane.ux * kFixedOne, plane.den, &out->uxQuotient, &out->uxRest);
    FloorDivRest(plane.vx * kFixedOne, plane.den, &out->vxQuotient, &out->vxRest);
}

bool PlaneWalkStepper(SpanStepper *out, const TriangleSpan &span, const ExactPlane &plane, PlaneWalk *walk)
{
    int64_t p, q, w;
    if (!walk->usable || !span.flat || __builtin_mul_overflow(span.rightNum, span.leftDen, &p) ||
        __builtin_mul_overflow(span.leftNum, span.rightDen, &q) || __builtin_sub_overflow(p, q, &w) || w <= 0) {
        return false;
    }
    PlaneWalkAt(walk, span.first, &out->start[kSpanU], &out->start[kSpanV]);
    out->first = span.first;
    out->step[kSpanU] = plane.stepU;
    out->step[kSpanV] = plane.stepV;
    for (int32_t i = kSpanR; i < kSpanValues; i++) {
        out->start[i] = (int64_t)span.flatRgb[i - kSpanR] * kFixedOne;
        out->step[i] = 0;
    }
    return true;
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

bool SpanValuesAt(const PreparedTriangle &triangle, const ExactPlane &plane, int32_t y, int32_t x, ConsoleTexel *out)
{
    RowEdges edges;
    if (!plane.stepsFit || !RowEdgesAt(triangle.x, triangle.y, nullptr, y, &edges)) {
        return false;
    }
    const EdgeX &l = edges.shortLeft ? edges.shortX : edges.longX;
    const EdgeX &r = edges.shortLeft ? edges.longX : edges.shortX;
    // The width is w / (dl dr); the first pixel lies into / dl right of
    // the left end. Within the reach every product below stays inside 64
    // bits: w below 2^35, into below 2^11.
    const int64_t dl = l.den, dr = r.den;
    const int64_t w = r.num * dl - l.num * dr;
    const bool shortLeft = edges.shortLeft;
    const int32_t leftFrom = shortLeft ? edges.shortFrom : 0, leftTo = shortLeft ? edges.shortTo : 2;
    if (w <= 0) {
        // No width: both edges meet on the one pixel, vertex 0's or 2's,
        // which ends the left edge. Its values there, unstepped, are the
        // vertex's own exactly (the edges' values at either end are).
        const int32_t at = y == triangle.y[leftFrom] ? leftFrom : leftTo;
        out->u = triangle.u[at] & kTexelMask;
        out->v = triangle.v[at] & kTexelMask;
        out->r = ClampColour(triangle.r[at]);
        out->g = ClampColour(triangle.g[at]);
        out->b = ClampColour(triangle.b[at]);
        return true;
    }
    const int64_t into = edges.first * dl - l.num;
    const int64_t d = (int64_t)x - edges.first;
    int64_t u, v;
    ExactPlaneAt(plane, (int32_t)edges.first, y, &u, &v);
    out->u = (int32_t)(((u + plane.stepU * d) >> kFixedShift) & kTexelMask);
    out->v = (int32_t)(((v + plane.stepV * d) >> kFixedShift) & kTexelMask);
    // A colour from cl at the left end to cr at the right: start
    // 65536 (cl w + into dr (cr - cl)) / w and step 65536 (cr - cl) dl dr / w,
    // SpanStepperChannels' quotients with dl taken out of both terms.
    int64_t left[3], right[3];
    EdgeColours(triangle, leftFrom, leftTo, y, left);
    EdgeColours(triangle, shortLeft ? 0 : edges.shortFrom, shortLeft ? 2 : edges.shortTo, y, right);
    const double inverseW = 1.0 / (double)w;
    int32_t *colours[3] = {&out->r, &out->g, &out->b};
    for (int32_t i = 0; i < 3; i++) {
        const int64_t cl = left[i], change = right[i] - left[i];
        int64_t value = cl;
        if (change != 0) {
            const int64_t startNum = (cl * w + into * dr * change) * kFixedOne;
            const int64_t stepNum = change * dl * dr * kFixedOne;
            const int64_t start = SpanHoldFixed(TruncQuotient(startNum, w, (double)startNum * inverseW));
            const int64_t step = SpanHoldFixed(TruncQuotient(stepNum, w, (double)stepNum * inverseW));
            value = (start + step * d) >> kFixedShift;
        }
        *colours[i] = ClampColour(value);
    }
    return true;
}

void TextureGradientFromPlane(TextureGradient *out, const ExactPlane &plane, int32_t u, int32_t v)
{
    // The plane's numerators are the gradient's over den: one reciprocal
    // for the four (the GPU's own float interpolation is further off).
    out->xa = (double)plane.x0;
    out->ya = (double)plane.y0;
    out->ua = u;
    out->va = v;
    out->degenerate = plane.den == 0;
    const double inverse = plane.inverseDen;
    out->dudx = (double)plane.ux * inverse;
    out->dudy = (double)plane.uy * inverse;
    out->dvdx = (double)plane.vx * inverse;
    out->dvdy = (double)plane.vy * inverse;
}

void ModernTexturePrepare(TextureGradient *out, const BatchVertex *a, const BatchVertex *b, const BatchVertex *c,
                          int32_t offsetX, int32_t offsetY)
{
    ExactPlane plane;
    ExactPlanePrepare(&plane, a, b, c, offsetX, offsetY);
    TextureGradientFromPlane(out, plane, a->u, a->v);
}

// ---------------------------------------------------------------------------
// The GPU's coverage.

// Edge e runs from vertex e to vertex e + 1 (edge 2 back to vertex 0);
// inclusive edges are the top and left ones.
static bool EdgeInclusive(const GpuTriangle &t, int64_t dx, int64_t dy)
{
    return t.sign > 0 ? (dy < 0 || (dy == 0 && dx > 0)) : (dy > 0 || (dy == 0 && dx < 0));
}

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
    for (int32_t e = 0; e < 3; e++) {
        const int32_t n = e == 2 ? 0 : e + 1;
        const int64_t dx = out->x[n] - out->x[e], dy = out->y[n] - out->y[e];
        const int64_t a = -out->sign * dy;
        out->faces[e] = (int8_t)(a > 0 ? 1 : a < 0 ? -1 : 0);
        out->exclusive[e] = EdgeInclusive(*out, dx, dy) ? 0 : 1;
    }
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

// Edge e's value at row y as a x + c; it must reach need: 0 on inclusive
// edges and 1 on the others. step is how c moves a row down.
struct EdgeRow {
    int64_t a, c, need, step;
};

static EdgeRow EdgeRowAt(const GpuTriangle &t, int32_t e, int32_t y)
{
    const int32_t n = e == 2 ? 0 : e + 1;
    const int64_t dx = t.x[n] - t.x[e], dy = t.y[n] - t.y[e];
    return {-t.sign * dy, t.sign * (dx * (y - t.y[e]) + dy * t.x[e]), EdgeInclusive(t, dx, dy) ? 0 : 1, t.sign * dx};
}

bool GpuTriangleRowInterval(const GpuTriangle &t, int32_t y, int32_t *left, int32_t *right)
{
    if (t.empty) {
        return false;
    }
    // A triangle with area is bounded on both sides.
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    for (int32_t e = 0; e < 3; e++) {
        const EdgeRow edge = EdgeRowAt(t, e, y);
        const int64_t a = edge.a, c = edge.c, need = edge.need;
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
    return GpuIntervalInside(t, y, lo, hi, left, right);
}

// Each edge's bound is floor((c - need) / |a|) with c moving by sign dx a
// row: the interval starts at minus it where a > 0 and ends at it where
// a < 0; where a is 0 the row is out when it is below 0.
void GpuWalkStart(GpuWalk *out, const GpuTriangle &t, int32_t y)
{
    for (int32_t e = 0; e < 3; e++) {
        const EdgeRow edge = EdgeRowAt(t, e, y);
        RowWalkStart(&out->bound[e], edge.c - edge.need, edge.step, edge.a < 0 ? -edge.a : edge.a == 0 ? 1 : edge.a);
    }
}
