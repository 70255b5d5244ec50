// The two rasterisation rules the pixel correction compares, on the CPU:
// the console's spans, the GPU's coverage, texture gradients and the
// console's 16.16 stepping. Expected values are worked by hand from the
// console's rules, or come from the reference in tests/support, which walks
// a triangle's edges its own way.
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/support/console_span_reference.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct SpanRow {
    int32_t y;
    bool any;
    int32_t first, last;
};

struct SpanCase {
    const char *name;
    int32_t triangle[3][2];
    std::vector<SpanRow> rows;
};

TEST(GpuCorrectRules, ConsoleSpansOfHandWorkedTriangles)
{
    const SpanCase cases[] = {
        // Both the left and the right edge are inclusive; the top row holds
        // the whole flat top edge.
        {"right angle", {{0, 0}, {3, 0}, {0, 3}},
         {{-1, false, 0, 0}, {0, true, 0, 3}, {1, true, 0, 2}, {2, true, 0, 1}, {3, true, 0, 0}, {4, false, 0, 0}}},
        // A flat bottom edge is never drawn.
        {"flat bottom", {{0, 0}, {0, 4}, {4, 4}},
         {{0, true, 0, 0}, {1, true, 0, 1}, {3, true, 0, 3}, {4, false, 0, 0}}},
        // Ties keep packet order; a flat top from x 1 to 5.
        {"flat top", {{5, 2}, {1, 2}, {3, 6}}, {{2, true, 1, 5}, {4, true, 2, 4}, {6, true, 3, 3}}},
        // Edges between pixels: 1/7 and 5/3 on row 1, 2/7 and 10/3 on row 2,
        // then the short edge from (5, 3) to (1, 7).
        {"off grid", {{0, 0}, {5, 3}, {1, 7}},
         {{1, true, 1, 1}, {2, true, 1, 3}, {3, true, 1, 5}, {5, true, 1, 3}, {7, true, 1, 1}}},
        // Row 7 of the edge from (360, 0) to (0, 10) lies exactly on x 108;
        // evaluated as 360 + 7 / 10 x -360 in doubles it lands a hair right
        // of it and the span would start at 109.
        {"exact end", {{360, 0}, {0, 10}, {400, 10}}, {{7, true, 108, 388}}},
        // No area: nothing.
        {"one row", {{0, 5}, {9, 5}, {4, 5}}, {{5, false, 0, 0}}},
    };
    for (const SpanCase &c : cases) {
        for (const SpanRow &row : c.rows) {
            int32_t first = -99, last = -99;
            const bool any = ConsoleFlatTriangleSpan(c.triangle, row.y, &first, &last);
            ASSERT_EQ(any, row.any) << c.name << " row " << row.y;
            if (row.any) {
                EXPECT_EQ(first, row.first) << c.name << " row " << row.y;
                EXPECT_EQ(last, row.last) << c.name << " row " << row.y;
            }
        }
    }
    EXPECT_EQ(ceil(360.0 + 7.0 / 10.0 * -360.0), 109.0) << "the double evaluation this avoids";
}

TEST(GpuCorrectRules, ConsoleSpansMatchTheReferenceOnRandomTriangles)
{
    std::mt19937 random(1313);
    std::uniform_int_distribution<int32_t> coordinate(-40, 40);
    int rows = 0;
    for (int n = 0; n < 4000; n++) {
        int32_t t[3][2];
        zvgpu::RefPoint p[3];
        for (int i = 0; i < 3; i++) {
            t[i][0] = coordinate(random);
            t[i][1] = coordinate(random) / (n % 3 == 0 ? 8 : 1); // flat edges often
            p[i] = {t[i][0], t[i][1]};
        }
        for (int32_t y = -42; y <= 42; y++) {
            int32_t first = 0, last = 0, refFirst = 0, refLast = 0;
            const bool any = ConsoleFlatTriangleSpan(t, y, &first, &last);
            const bool refAny = zvgpu::RefConsoleSpan(p, y, &refFirst, &refLast);
            ASSERT_EQ(any, refAny) << n << " row " << y;
            if (any) {
                ASSERT_EQ(first, refFirst) << n << " row " << y;
                ASSERT_EQ(last, refLast) << n << " row " << y;
                rows++;
            }
        }
    }
    EXPECT_GT(rows, 50000);
}

// The pixels the predictor says the GPU draws, row by row, as text.
std::string PredictedPixels(const int32_t xs[3], const int32_t ys[3], int32_t y0, int32_t y1)
{
    GpuTriangle t;
    GpuTrianglePrepare(&t, xs, ys);
    std::string out;
    for (int32_t y = y0; y <= y1; y++) {
        out += std::to_string(y) + ":";
        for (int32_t x = -2; x <= 8; x++) {
            if (GpuTriangleCovers(t, x, y)) {
                out += " " + std::to_string(x);
            }
        }
        out += ";";
    }
    return out;
}

TEST(GpuCorrectRules, PredictorDrawsTopAndLeftEdgesButNoVertex)
{
    struct Case {
        int32_t xs[3], ys[3];
        const char *pixels;
    };
    const Case cases[] = {
        // Triangle A of the 4 x 4 quad: the hypotenuse is a right edge; the
        // corner (0, 0) is a vertex and is left out.
        {{0, 4, 0}, {0, 0, 4}, "0: 1 2 3;1: 0 1 2;2: 0 1;3: 0;4:;"},
        // Triangle B: the diagonal is its left edge (drawn), x 4 its right
        // edge and row 4 its bottom (not drawn).
        {{4, 0, 4}, {0, 4, 4}, "0:;1: 3;2: 2 3;3: 1 2 3;4:;"},
        // The same triangle wound the other way draws the same pixels.
        {{4, 4, 0}, {0, 4, 4}, "0:;1: 3;2: 2 3;3: 1 2 3;4:;"},
        // No area, nothing.
        {{0, 2, 4}, {0, 2, 4}, "0:;1:;2:;3:;4:;"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PredictedPixels(c.xs, c.ys, 0, 4), c.pixels);
    }
}

TEST(GpuCorrectRules, SolvedRowIntervalsEqualThePixelByPixelPrediction)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int32_t> coordinate(-30, 30);
    int intervals = 0;
    for (int n = 0; n < 3000; n++) {
        int32_t xs[3], ys[3];
        for (int i = 0; i < 3; i++) {
            xs[i] = coordinate(random);
            ys[i] = coordinate(random) / (n % 4 == 0 ? 10 : 1);
        }
        GpuTriangle t;
        GpuTrianglePrepare(&t, xs, ys);
        for (int32_t y = -31; y <= 31; y++) {
            int32_t lo = 1, hi = 0;
            const bool any = GpuTriangleRowInterval(t, y, &lo, &hi);
            for (int32_t x = -32; x <= 32; x++) {
                ASSERT_EQ(any && x >= lo && x <= hi, GpuTriangleCovers(t, x, y))
                    << "triangle " << n << " pixel " << x << "," << y;
            }
            intervals += any;
        }
    }
    EXPECT_GT(intervals, 20000);
}

BatchVertex At(int16_t x, int16_t y, uint16_t u, uint16_t v)
{
    BatchVertex vertex = {};
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

TEST(GpuCorrectRules, TextureGradientsOfHandWorkedTriangles)
{
    struct Case {
        BatchVertex a, b, c;
        int32_t offsetX, offsetY;
        double xa, ya, dudx, dudy, dvdx, dvdy;
        bool degenerate;
    };
    const Case cases[] = {
        {At(0, 0, 0, 0), At(4, 0, 8, 0), At(0, 2, 0, 6), 0, 0, 0, 0, 2.0, 0.0, 0.0, 3.0, false},
        // Transposed texture and an offset: the anchor moves with it.
        {At(1, 1, 10, 20), At(1, 5, 14, 20), At(3, 1, 10, 21), 100, 50, 101, 51, 0.0, 1.0, 0.5, 0.0, false},
        // u grows with x + y.
        {At(0, 0, 0, 0), At(2, 0, 2, 0), At(0, 3, 3, 0), 0, 0, 0, 0, 1.0, 1.0, 0.0, 0.0, false},
        {At(0, 0, 0, 0), At(2, 2, 9, 9), At(4, 4, 3, 3), 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, true},
    };
    for (const Case &c : cases) {
        TextureGradient g;
        ModernTexturePrepare(&g, &c.a, &c.b, &c.c, c.offsetX, c.offsetY);
        EXPECT_EQ(g.degenerate, c.degenerate);
        EXPECT_DOUBLE_EQ(g.xa, c.xa);
        EXPECT_DOUBLE_EQ(g.ya, c.ya);
        EXPECT_DOUBLE_EQ(g.ua, c.a.u);
        if (!c.degenerate) {
            EXPECT_DOUBLE_EQ(g.dudx, c.dudx);
            EXPECT_DOUBLE_EQ(g.dudy, c.dudy);
            EXPECT_DOUBLE_EQ(g.dvdx, c.dvdx);
            EXPECT_DOUBLE_EQ(g.dvdy, c.dvdy);
        }
    }
}

// A span from x = ln / ld to rn / rd, with u and red given as numerators
// over those denominators.
TriangleSpan Span(int32_t first, int32_t last, int64_t ln, int64_t ld, int64_t rn, int64_t rd, int64_t leftU,
                  int64_t rightU, int64_t leftR = 0, int64_t rightR = 0)
{
    TriangleSpan span = {};
    span.first = first;
    span.last = last;
    span.leftNum = ln;
    span.leftDen = ld;
    span.rightNum = rn;
    span.rightDen = rd;
    span.left[kSpanU] = leftU;
    span.right[kSpanU] = rightU;
    span.left[kSpanR] = leftR;
    span.right[kSpanR] = rightR;
    return span;
}

TEST(GpuCorrectRules, FixedPointSteppingAlongASpan)
{
    struct Case {
        const char *name;
        TriangleSpan span;
        int32_t x;
        int32_t u, r;
    };
    const int64_t kHeld = (int64_t)1 << 46;
    const Case cases[] = {
        // From x 1/2 to 9/2, u 10 to 18: w 4, t 1/8, start (10 + 1) x 65536,
        // step 2 x 65536.
        {"rising", Span(1, 4, 1, 2, 9, 2, 20, 36), 1, 11, 0},
        {"rising", Span(1, 4, 1, 2, 9, 2, 20, 36), 4, 17, 0},
        {"falling", Span(1, 4, 1, 2, 9, 2, 36, 20), 1, 17, 0},
        {"falling", Span(1, 4, 1, 2, 9, 2, 36, 20), 4, 11, 0},
        // Below zero the shift is arithmetic and u wraps: -2 is 254.
        {"negative", Span(0, 0, 0, 1, 4, 1, -2, -2), 0, 254, 0},
        // Colours are held to 0..255: -10 + 77.5 x.
        {"colour low", Span(0, 4, 0, 1, 4, 1, 0, 0, -10, 300), 0, 0, 0},
        {"colour high", Span(0, 4, 0, 1, 4, 1, 0, 0, -10, 300), 4, 0, 255},
        {"colour mid", Span(0, 4, 0, 1, 4, 1, 0, 0, -10, 300), 2, 0, 145},
        // No width, or a negative one: the left value, no step; 7.5 is 7.
        {"zero width", Span(3, 3, 6, 2, 6, 2, 15, 400), 3, 7, 0},
        {"negative width", Span(3, 3, 7, 2, 3, 1, 18, 200), 3, 9, 0},
        // A width of 1/4093: x 3 is the right end, u 255 there.
        {"narrow", Span(3, 3, 3 * 4093 - 1, 4093, 3, 1, 5 * 4093, 255), 3, 255, 0},
        // Made-up values a million times too steep: the step is held.
        {"held", Span(0, 0, 0, 1, 1, 1000000, 0, 255000000000000), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SpanStepper stepper;
        SpanStepperInit(&stepper, c.span);
        const ConsoleTexel texel = SpanStepperAt(stepper, c.x);
        EXPECT_EQ(texel.u, c.u) << c.name << " at " << c.x;
        EXPECT_EQ(texel.r, c.r) << c.name << " at " << c.x;
        EXPECT_LE(stepper.step[kSpanU], kHeld) << c.name;
    }
    SpanStepper held;
    SpanStepperInit(&held, cases[11].span);
    EXPECT_EQ(held.step[kSpanU], kHeld);
}

// Values that are whole on the edge stay whole: u 46 - 29 at row 29 of 35
// on an edge walked from its top, 17.000 however the division rounds.
TEST(GpuCorrectRules, WholeEdgeValuesStepWithoutLosingAUnit)
{
    const BatchVertex a = At(0, 0, 11, 11), b = At(11, 0, 0, 11), c = At(0, 35, 11, 46);
    PreparedTriangle t;
    PrepareTextureTriangle(&t, &a, &b, &c, 0, 0);
    for (int32_t y = 0; y < 35; y++) {
        TriangleSpan span;
        ASSERT_TRUE(TextureTriangleSpanAt(t, y, &span));
        SpanStepper stepper;
        SpanStepperInit(&stepper, span);
        EXPECT_EQ(SpanStepperAt(stepper, span.first).v, 11 + y) << "row " << y;
        EXPECT_EQ(SpanStepperAt(stepper, span.first).u, 11) << "row " << y;
    }
}

// The shortcut through the triangle's plane gives the edges' stepping
// exactly, on seeded random textured triangles.
TEST(GpuCorrectRules, PlaneSteppingEqualsEdgeStepping)
{
    std::mt19937 random(555);
    std::uniform_int_distribution<int32_t> coordinate(-300, 300), texel(0, 255);
    int spans = 0;
    for (int n = 0; n < 3000; n++) {
        BatchVertex v[3];
        for (BatchVertex &vertex : v) {
            vertex = At((int16_t)coordinate(random), (int16_t)(coordinate(random) / (n % 7 == 0 ? 50 : 1)),
                        (uint16_t)texel(random), (uint16_t)texel(random));
            vertex.r = (uint8_t)texel(random);
        }
        PreparedTriangle t;
        PrepareTextureTriangle(&t, &v[0], &v[1], &v[2], 7, -3);
        ExactPlane plane;
        ExactPlanePrepare(&plane, &v[0], &v[1], &v[2], 7, -3);
        for (int32_t y = t.y[0]; y <= t.y[2]; y += 1 + (t.y[2] - t.y[0]) / 16) {
            TriangleSpan span;
            if (!TextureTriangleSpanAt(t, y, &span)) {
                continue;
            }
            SpanStepper edges, fromPlane;
            SpanStepperInit(&edges, span);
            SpanStepperInitPlane(&fromPlane, span, plane, y);
            for (int32_t i = 0; i < kSpanValues; i++) {
                ASSERT_EQ(edges.start[i], fromPlane.start[i]) << "triangle " << n << " row " << y << " value " << i;
                ASSERT_EQ(edges.step[i], fromPlane.step[i]) << "triangle " << n << " row " << y << " value " << i;
            }
            spans++;
        }
    }
    EXPECT_GT(spans, 30000);
}

// The row walks the correction steps from row to row give, on every row
// from above a triangle to below it, exactly what the per-row divisions
// give: the console's span ends, the GPU's row interval and the plane's
// 16.16 stepping. Seeded random triangles, many with flat edges, steep
// edges and far vertices.
BatchVertex RandomVertex(std::mt19937 &random, int n)
{
    std::uniform_int_distribution<int32_t> near(-60, 60), far(-1100, 1100), texel(0, 255);
    const bool wide = n % 5 == 0;
    const int32_t x = wide ? far(random) : near(random);
    const int32_t y = (wide ? far(random) : near(random)) / (n % 3 == 0 ? 12 : 1);
    BatchVertex vertex = At((int16_t)x, (int16_t)y, (uint16_t)texel(random), (uint16_t)texel(random));
    vertex.r = vertex.g = vertex.b = 128;
    return vertex;
}

TEST(GpuCorrectRules, RowWalksEqualTheDividedRows)
{
    std::mt19937 random(4242);
    std::uniform_int_distribution<int32_t> offset(-40, 40);
    int spans = 0, intervals = 0, steppers = 0;
    for (int n = 0; n < 6000; n++) {
        BatchVertex v[3];
        for (BatchVertex &vertex : v) {
            vertex = RandomVertex(random, n);
        }
        const int32_t ox = offset(random), oy = offset(random);
        PreparedTriangle t;
        PrepareTextureTriangle(&t, &v[0], &v[1], &v[2], ox, oy);
        ExactPlane plane;
        ExactPlanePrepare(&plane, &v[0], &v[1], &v[2], ox, oy);
        int32_t xs[3], ys[3];
        for (int i = 0; i < 3; i++) {
            xs[i] = v[i].x + ox;
            ys[i] = v[i].y + oy;
        }
        GpuTriangle gpu;
        GpuTrianglePrepare(&gpu, xs, ys);
        // Big triangles are walked over a band of rows around their middle.
        const int32_t top = t.y[2] - t.y[0] > 300 ? (t.y[0] + t.y[2]) / 2 - 100 : t.y[0] - 3;
        const int32_t bottom = t.y[2] - t.y[0] > 300 ? (t.y[0] + t.y[2]) / 2 + 100 : t.y[2] + 3;
        TriangleWalk walk;
        GpuWalk gpuWalk;
        PlaneWalk planeWalk;
        TriangleWalkStart(&walk, t, top);
        GpuWalkStart(&gpuWalk, gpu, top);
        PlaneWalkStart(&planeWalk, plane, t, top);
        ASSERT_EQ(planeWalk.usable, plane.den != 0) << "triangle " << n; // every triangle here fits
        for (int32_t y = top; y <= bottom; y++) {
            TriangleSpan divided, walked;
            const bool has = TextureTriangleSpanEdges(t, y, &divided);
            ASSERT_EQ(TriangleWalkSpanEdges(t, walk, y, &walked), has) << "triangle " << n << " row " << y;
            if (has) {
                ASSERT_EQ(walked.first, divided.first) << "triangle " << n << " row " << y;
                ASSERT_EQ(walked.last, divided.last) << "triangle " << n << " row " << y;
                ASSERT_EQ(walked.leftNum, divided.leftNum);
                ASSERT_EQ(walked.leftDen, divided.leftDen);
                ASSERT_EQ(walked.rightNum, divided.rightNum);
                ASSERT_EQ(walked.rightDen, divided.rightDen);
                ASSERT_EQ(walked.shortFrom, divided.shortFrom);
                ASSERT_EQ(walked.shortLeft, divided.shortLeft);
                spans++;
                SpanStepper fromPlane, fromWalk;
                const bool planeUsed = SpanStepperFromPlane(&fromPlane, divided, plane, y);
                ASSERT_EQ(PlaneWalkStepper(&fromWalk, walked, plane, &planeWalk), planeUsed)
                    << "triangle " << n << " row " << y;
                if (planeUsed) {
                    ASSERT_EQ(fromWalk.first, fromPlane.first);
                    for (int32_t i = 0; i < kSpanValues; i++) {
                        ASSERT_EQ(fromWalk.start[i], fromPlane.start[i]) << "triangle " << n << " row " << y;
                        ASSERT_EQ(fromWalk.step[i], fromPlane.step[i]) << "triangle " << n << " row " << y;
                    }
                    steppers++;
                }
            }
            int32_t lo = 1, hi = 0, walkedLo = 1, walkedHi = 0;
            const bool any = GpuTriangleRowInterval(gpu, y, &lo, &hi);
            ASSERT_EQ(GpuWalkRowInterval(gpu, gpuWalk, y, &walkedLo, &walkedHi), any)
                << "triangle " << n << " row " << y;
            if (any) {
                ASSERT_EQ(walkedLo, lo) << "triangle " << n << " row " << y;
                ASSERT_EQ(walkedHi, hi) << "triangle " << n << " row " << y;
                intervals++;
            }
            for (RowWalk &edge : walk.edge) {
                RowWalkNext(&edge);
            }
            for (RowWalk &bound : gpuWalk.bound) {
                RowWalkNext(&bound);
            }
            RowWalkNext(&planeWalk.u);
            RowWalkNext(&planeWalk.v);
        }
    }
    EXPECT_GT(spans, 200000);
    EXPECT_GT(intervals, 200000);
    EXPECT_GT(steppers, 150000);
}

} // namespace
