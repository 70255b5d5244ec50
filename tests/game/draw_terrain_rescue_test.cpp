// The near-plane rescue of terrain faces. The fixture's camera has no
// rotation or translation, so a vertex's view position is the vertex itself,
// with a screen distance of 256 and the centre at (160, 120). Ground quads
// lie at y = 20 below the camera, corners 0 and 1 far, 2 and 3 near.
// Expected values are worked by hand or, for the clip itself, in double
// precision; the split is checked by area: the emitted quads' triangles must
// tile the projected polygon exactly (no gap, no overlap, one winding).
#include "game/draw/draw_terrain.h"

#include "game/render/render_state.h"
#include "modern/modern.h"
#include "tests/game/draw_3d_fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <random>
#include <vector>

namespace {

using zvtest::Xy;

constexpr double kH = 256, kCentreX = 160, kCentreY = 120;

int32_t X(int32_t sxy)
{
    return (int16_t)(uint16_t)((uint32_t)sxy & 0xFFFF);
}
int32_t Y(int32_t sxy)
{
    return (int16_t)(uint16_t)((uint32_t)sxy >> 16);
}
// Twice the signed area of a screen triangle; positive the way a face's
// triangle (0, 1, 2) turns when it faces the camera.
int64_t Twice(int32_t a, int32_t b, int32_t c)
{
    return (int64_t)(X(b) - X(a)) * (Y(c) - Y(a)) - (int64_t)(X(c) - X(a)) * (Y(b) - Y(a));
}

struct Point {
    double x, y, z, u, v;
};

// The quad clipped at depth 8 in double precision, round the perimeter.
std::vector<Point> ReferenceClip(const GteShortVector q[4], const uint8_t uv[8])
{
    const int32_t order[4] = {0, 1, 3, 2};
    std::vector<Point> in, out;
    int32_t inside = 0;
    for (int32_t k : order) {
        in.push_back({(double)q[k].x, (double)q[k].y, (double)q[k].z, (double)uv[2 * k], (double)uv[2 * k + 1]});
        inside += q[k].z >= 8 ? 1 : 0;
    }
    if (inside == 4) {
        return in;
    }
    for (size_t e = 0; e < 4; e++) {
        const Point &a = in[e], &b = in[(e + 1) % 4];
        if ((a.z >= 8) != (b.z >= 8)) {
            const double t = (8 - a.z) / (b.z - a.z);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 8, a.u + t * (b.u - a.u),
                           a.v + t * (b.v - a.v)});
        }
        if (b.z >= 8) {
            out.push_back(b);
        }
    }
    return out;
}

double ProjectedArea(const std::vector<Point> &polygon)
{
    double twice = 0;
    for (size_t k = 0; k < polygon.size(); k++) {
        const Point &a = polygon[k], &b = polygon[(k + 1) % polygon.size()];
        const double ax = kH * a.x / a.z + kCentreX, ay = kH * a.y / a.z + kCentreY;
        const double bx = kH * b.x / b.z + kCentreX, by = kH * b.y / b.z + kCentreY;
        twice += ax * by - bx * ay;
    }
    return twice / 2;
}

class DrawTerrainRescueTest : public zvtest::Draw3dTest {
protected:
    void SetUp() override
    {
        Draw3dTest::SetUp();
        ModernSetDrawLimitsForTests(0, 0);
        // Pieces reach far below the screen; the screen test has its own case.
        g_RenderState.screen = {-1024, -1024, 1023, 1023};
    }

    // The clipped polygon as the drawer gets it, projected: twice its area;
    // its corners lie where the double-precision clip puts them, within
    // the rounding of a crossing to whole units (h / z pixels).
    static int64_t PolygonTwiceArea(const GteShortVector q[4], const uint8_t uv[8], int32_t *count)
    {
        int32_t depths[4];
        for (int32_t k = 0; k < 4; k++) {
            GteVector view{};
            int32_t flag = 0;
            RotTrans(&q[k], &view, &flag);
            depths[k] = view.z;
        }
        GteShortVector polygon[5];
        uint8_t polygonUv[10];
        *count = ClipQuadToCameraNear(q, depths, uv, 8, polygon, polygonUv);
        int32_t sxy[5];
        const std::vector<Point> reference = ReferenceClip(q, uv);
        EXPECT_EQ((size_t)*count, reference.size());
        for (int32_t k = 0; k < *count; k++) {
            EXPECT_EQ(SoftwareProjectSxy(&polygon[k], &sxy[k]), 1);
            if ((size_t)k < reference.size()) {
                const Point &r = reference[(size_t)k];
                const double slack = kH / r.z + 1.5;
                EXPECT_NEAR(X(sxy[k]), kH * r.x / r.z + kCentreX, slack) << k;
                EXPECT_NEAR(Y(sxy[k]), kH * r.y / r.z + kCentreY, slack) << k;
                EXPECT_NEAR(polygonUv[2 * k], r.u, 1) << k;
                EXPECT_NEAR(polygonUv[2 * k + 1], r.v, 1) << k;
            }
        }
        int64_t twice = 0;
        for (int32_t k = 1; k + 1 < *count; k++) {
            twice += Twice(sxy[0], sxy[k], sxy[k + 1]);
        }
        return twice;
    }

    // Rescues the quad and checks that the pieces tile the polygon with the
    // face's winding; returns the number of pieces.
    static int32_t RescueAndCheckTiling(const GteShortVector q[4], const uint8_t uv[8])
    {
        TerrainRescue out{};
        const int32_t pieces = RescueNearTerrain(q, uv, &out);
        int32_t count = 0;
        const int64_t polygon = PolygonTwiceArea(q, uv, &count);
        int64_t tiled = 0;
        for (int32_t p = 0; p < pieces; p++) {
            const int32_t *s = out.quads[p].sxy;
            const int64_t first = Twice(s[0], s[1], s[2]); // triangle (0, 1, 2)
            const int64_t second = Twice(s[1], s[3], s[2]); // triangle (1, 2, 3) turned as the perimeter
            EXPECT_GE(first, 0) << "piece " << p;
            EXPECT_GE(second, 0) << "piece " << p;
            tiled += first + second;
        }
        EXPECT_EQ(tiled, polygon);
        return pieces;
    }
};

void Ground(GteShortVector q[4], const int32_t xs[4], const int32_t zs[4])
{
    for (int32_t k = 0; k < 4; k++) {
        q[k] = {(int16_t)xs[k], 20, (int16_t)zs[k], 0};
    }
}

TEST_F(DrawTerrainRescueTest, CrossingsTileTheClippedPolygon)
{
    struct Row {
        const char *name;
        int32_t xs[4], zs[4];
        int32_t vertices; // of the clipped polygon
        int32_t pieces;
    } rows[] = {
        {"no corner behind, one near", {-20, 20, -20, 20}, {200, 200, 100, 100}, 4, 1},
        {"corner 2 behind: pentagon", {-20, 20, -20, 20}, {200, 200, -40, 60}, 5, 2},
        {"corner 3 behind: pentagon", {-20, 20, -20, 20}, {200, 200, 60, -40}, 5, 2},
        // Turned a quarter: 0 near left, 1 far left, 2 near right, 3 far right.
        {"corner 0 behind: pentagon", {-20, -20, 20, 20}, {-40, 200, 60, 200}, 5, 2},
        {"near edge behind: quad", {-20, 20, -20, 20}, {200, 200, -40, -40}, 4, 1},
        {"edge 0-2 behind: quad", {-20, -20, 20, 20}, {-40, 200, -40, 200}, 4, 1},
        {"only corner 1 in front: triangle", {-20, 20, -20, 20}, {-10, 200, -40, -40}, 3, 1},
        // Turned half round, corner 3 pulled in.
        {"only corner 2 in front: triangle", {20, -20, 20, -20}, {-40, -40, 200, -10}, 3, 1},
    };
    const uint8_t uv[8] = {0, 0, 64, 0, 0, 64, 64, 64};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        GteShortVector q[4];
        Ground(q, row.xs, row.zs);
        int32_t count = 0;
        PolygonTwiceArea(q, uv, &count);
        EXPECT_EQ(count, row.vertices);
        EXPECT_EQ(RescueAndCheckTiling(q, uv), row.pieces);
    }
}

// A pentagon's second piece is (p0, p3, p4, p4): its last two corners agree.
TEST_F(DrawTerrainRescueTest, APentagonIsTwoQuadsTheSecondRepeatingItsLastVertex)
{
    GteShortVector q[4];
    const int32_t xs[4] = {-20, 20, -20, 20}, zs[4] = {200, 200, -40, 60};
    Ground(q, xs, zs);
    const uint8_t uv[8] = {0, 0, 64, 0, 0, 64, 64, 64};
    TerrainRescue out{};
    ASSERT_EQ(RescueNearTerrain(q, uv, &out), 2);
    EXPECT_EQ(out.quads[1].sxy[2], out.quads[1].sxy[3]);
    EXPECT_EQ(out.quads[1].uv[4], out.quads[1].uv[6]);
    EXPECT_EQ(out.quads[1].uv[5], out.quads[1].uv[7]);
    EXPECT_EQ(out.quads[0].sxy[0], out.quads[1].sxy[0]);
    EXPECT_EQ(out.quads[0].sxy[2], out.quads[1].sxy[1]); // A's p3 is B's second corner
}

TEST_F(DrawTerrainRescueTest, RandomCrossingsTileTheirPolygons)
{
    std::mt19937 random(32);
    std::uniform_int_distribution<int32_t> centre(-8, 8), depth(-30, 60), half(10, 18), angle(0, 4095);
    int32_t checked = 0, pentagons = 0;
    for (int32_t n = 0; n < 4000 && checked < 300; n++) {
        // A square on the ground turned about the vertical.
        const double a = angle(random) * 2 * M_PI / 4096, s = half(random);
        const double cx = centre(random), cz = depth(random);
        const double corners[4][2] = {{-s, s}, {s, s}, {-s, -s}, {s, -s}};
        GteShortVector q[4];
        bool front = false, behind = false;
        for (int32_t k = 0; k < 4; k++) {
            const double x = corners[k][0] * cos(a) - corners[k][1] * sin(a) + cx;
            const double z = corners[k][0] * sin(a) + corners[k][1] * cos(a) + cz;
            q[k] = {(int16_t)lround(x), 20, (int16_t)lround(z), 0};
            front = front || q[k].z >= 8;
            behind = behind || q[k].z < 8;
        }
        // Keep crossings whose clipped polygon projects inside the screen
        // and the software projection's range, and faces the camera.
        const uint8_t uv[8] = {0, 0, 255, 0, 0, 255, 255, 255};
        if (!front || !behind) {
            continue;
        }
        const std::vector<Point> clipped = ReferenceClip(q, uv);
        bool inside = true;
        for (const Point &p : clipped) {
            const double x = kH * p.x / p.z + kCentreX, y = kH * p.y / p.z + kCentreY;
            inside = inside && fabs(x) < 980 && fabs(y) < 980;
        }
        if (!inside || ProjectedArea(clipped) < 50) {
            continue;
        }
        SCOPED_TRACE(n);
        const int32_t pieces = RescueAndCheckTiling(q, uv);
        EXPECT_GE(pieces, 1);
        pentagons += clipped.size() == 5 ? 1 : 0;
        checked++;
    }
    EXPECT_EQ(checked, 300);
    EXPECT_GT(pentagons, 20);
}

TEST_F(DrawTerrainRescueTest, WhatCannotBeRescuedGivesNothing)
{
    const uint8_t uv[8] = {};
    TerrainRescue out{};
    GteShortVector q[4];
    {
        SCOPED_TRACE("all corners behind depth 8");
        const int32_t xs[4] = {-20, 20, -20, 20}, zs[4] = {7, 7, -40, -40};
        Ground(q, xs, zs);
        EXPECT_EQ(RescueNearTerrain(q, uv, &out), 0);
    }
    {
        SCOPED_TRACE("nothing within half the screen distance");
        const int32_t xs[4] = {-20, 20, -20, 20}, zs[4] = {300, 300, 129, 129};
        Ground(q, xs, zs);
        EXPECT_EQ(RescueNearTerrain(q, uv, &out), 0);
        const int32_t closer[4] = {300, 300, 128, 129};
        Ground(q, xs, closer);
        EXPECT_EQ(RescueNearTerrain(q, uv, &out), 1);
    }
    {
        SCOPED_TRACE("the software projection fails without a screen distance");
        const int32_t xs[4] = {-20, 20, -20, 20}, zs[4] = {200, 200, -40, -40};
        Ground(q, xs, zs);
        SetGeomScreen(0);
        EXPECT_EQ(RescueNearTerrain(q, uv, &out), 0);
        SetGeomScreen(256);
    }
    {
        SCOPED_TRACE("a face turned away");
        const int32_t xs[4] = {20, -20, 20, -20}, zs[4] = {200, 200, -40, -40};
        Ground(q, xs, zs);
        EXPECT_EQ(RescueNearTerrain(q, uv, &out), 0);
        g_RenderState.mirrorFlag = 1;
        EXPECT_EQ(RescueNearTerrain(q, uv, &out), 1);
        g_RenderState.mirrorFlag = 0;
    }
}

// Crossing points: previous + (8 - previous depth) × (current - previous) /
// (current depth - previous depth), toward zero, for coordinates and u, v.
TEST_F(DrawTerrainRescueTest, ClipInterpolatesTowardZero)
{
    const GteShortVector q[4] = {{-30, 5, 32, 0}, {30, 5, 32, 0}, {-31, 5, -4, 0}, {31, 5, -4, 0}};
    const int32_t depths[4] = {32, 32, -4, -4};
    const uint8_t uv[8] = {200, 0, 10, 3, 0, 255, 255, 100};
    GteShortVector out[5];
    uint8_t outUv[10];
    ASSERT_EQ(ClipQuadToCameraNear(q, depths, uv, 8, out, outUv), 4);
    // Walk 0-1 (both in: 1), 1-3 (crossing, t = 24/36), 3-2 (both out),
    // 2-0 (crossing, t = 24/36, then 0).
    // 1 -> 3: x 30 + 24 × 1 / 36 = 30; z 32 + 24 × -36 / 36 = 8; u 10 +
    // 24 × 245 / 36 = 10 + 163; v 3 + 24 × 97 / 36 = 3 + 64.
    // 2 -> 0 runs from 2 (depth -4): x -31 + 12 × 1 / 36 = -31; u 0 +
    // 12 × 200 / 36 = 66; v 255 + 12 × -255 / 36 = 255 - 85.
    const int32_t expected[4][5] = {
        {30, 5, 32, 10, 3}, {30, 5, 8, 173, 67}, {-31, 5, 8, 66, 170}, {-30, 5, 32, 200, 0}};
    for (int32_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[k].x, expected[k][0]);
        EXPECT_EQ(out[k].y, expected[k][1]);
        EXPECT_EQ(out[k].z, expected[k][2]);
        EXPECT_EQ(outUv[2 * k], expected[k][3]);
        EXPECT_EQ(outUv[2 * k + 1], expected[k][4]);
    }
    // Unclipped: the corners round the perimeter 0, 1, 3, 2.
    const int32_t far[4] = {40, 40, 40, 40};
    ASSERT_EQ(ClipQuadToCameraNear(q, far, uv, 8, out, outUv), 4);
    EXPECT_EQ(out[2].x, 31);
    EXPECT_EQ(outUv[4], 255);
    EXPECT_EQ(out[3].x, -31);
    const int32_t none[4] = {7, 7, 7, -1};
    EXPECT_EQ(ClipQuadToCameraNear(q, none, uv, 8, out, outUv), 0);
}

TEST_F(DrawTerrainRescueTest, SoftwareProjection)
{
    struct Row {
        int16_t x, y, z;
        int32_t ok;
        int32_t sx, sy;
    } rows[] = {
        {10, 20, 40, 1, 224, 248},     // 256 × 10 / 40 + 160, 256 × 20 / 40 + 120
        {-10, 1, 3, 1, -693, 205},     // -2560 / 3 = -853 toward zero
        {100, -100, 8, 1, 1023, -1024}, // clamped
        {1, 1, 0, 0, 0, 0},
        {1, 1, -5, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.x * 1000 + row.z);
        const GteShortVector v = {row.x, row.y, row.z, 0};
        int32_t sxy = 0;
        ASSERT_EQ(SoftwareProjectSxy(&v, &sxy), row.ok);
        if (row.ok != 0) {
            EXPECT_EQ((uint32_t)sxy, Xy(row.sx, row.sy));
        }
    }
    // The unit's translation and offset count.
    SetDepth(100);
    SetGeomOffset(10, -20);
    const GteShortVector v = {50, 25, 28, 0};
    int32_t sxy = 0;
    ASSERT_EQ(SoftwareProjectSxy(&v, &sxy), 1);
    EXPECT_EQ((uint32_t)sxy, Xy(100 + 10, 50 - 20));
}

TEST_F(DrawTerrainRescueTest, QuadKeptByWindingMirrorAndScreen)
{
    const int32_t facing[4] = {(int32_t)Xy(10, 10), (int32_t)Xy(50, 10), (int32_t)Xy(10, 50), (int32_t)Xy(50, 50)};
    const int32_t away[4] = {facing[1], facing[0], facing[3], facing[2]};
    // Only triangle (1, 2, 3) faces: corner 0 folded over.
    const int32_t folded[4] = {(int32_t)Xy(60, 60), facing[1], facing[2], facing[3]};
    const int32_t left[4] = {(int32_t)Xy(-40, 10), (int32_t)Xy(-1, 10), (int32_t)Xy(-40, 50), (int32_t)Xy(-1, 50)};
    struct Row {
        const char *name;
        const int32_t *quad;
        int32_t mirror, margin, kept;
    } rows[] = {
        {"facing", facing, 0, 0, 1},         {"turned away", away, 0, 0, 0},
        {"second triangle", folded, 0, 0, 1}, {"mirrored facing", facing, 1, 0, 0},
        {"mirrored away", away, 1, 0, 1},     {"left of the screen", left, 0, 0, 0},
        {"within the margin", left, 0, 1, 1},
    };
    g_RenderState.screen = {0, 0, 319, 239};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        g_RenderState.mirrorFlag = row.mirror;
        ModernSetDrawLimitsForTests(row.margin, 0);
        EXPECT_EQ(TerrainQuadKept(row.quad), row.kept);
    }
    ModernSetDrawLimitsForTests(-1, -1);
}

} // namespace
