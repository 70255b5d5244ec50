// The depth probe's mathematics: triangles clipped against the near plane
// with 0 to 3 vertices behind it, and pixel centres tested against
// projected pieces, with the points, weights and depths worked by hand.
#include "modern/modern_diagnostics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Point = ModernProbePoint;

TEST(ModernDepthProbeTest, ClipsAgainstTheNearPlaneKeepingPointsAndAddingCrossings)
{
    // Near 1: the plane is z = -1; a vertex at z > -1 is behind it. A
    // crossing's bias goes with it along the edge.
    const struct {
        const char *name;
        Point triangle[3];
        std::vector<Point> expected;
    } cases[] = {
        {"none behind", {{0, 0, -2, 0}, {1, 0, -2, 0}, {0, 1, -3, 0}}, {{0, 0, -2, 0}, {1, 0, -2, 0}, {0, 1, -3, 0}}},
        // A behind: A-B crosses halfway, C-A halfway.
        {"one behind",
         {{0, 0, 0, 8}, {2, 0, -2, 0}, {0, 2, -2, 0}},
         {{1, 0, -1, 4}, {2, 0, -2, 0}, {0, 2, -2, 0}, {0, 1, -1, 4}}},
        // B and C behind: A-B crosses at 2/3, C-A at 1/3 from C.
        {"two behind", {{0, 0, -3, 0}, {3, 0, 0, 6}, {0, 3, 0, 0}}, {{0, 0, -3, 0}, {2, 0, -1, 4}, {0, 2, -1, 0}}},
        {"three behind", {{0, 0, 0, 0}, {1, 0, -0.5f, 0}, {0, 1, 2, 0}}, {}},
    };
    for (const auto &c : cases) {
        Point out[4] = {};
        const int32_t count = ModernDepthProbeClipNear(c.triangle, 1.0f, out);
        ASSERT_EQ(count, (int32_t)c.expected.size()) << c.name;
        for (int32_t i = 0; i < count; i++) {
            EXPECT_FLOAT_EQ(out[i].x, c.expected[i].x) << c.name << " point " << i;
            EXPECT_FLOAT_EQ(out[i].y, c.expected[i].y) << c.name << " point " << i;
            EXPECT_FLOAT_EQ(out[i].z, c.expected[i].z) << c.name << " point " << i;
            EXPECT_FLOAT_EQ(out[i].bias, c.expected[i].bias) << c.name << " point " << i;
        }
    }
}

TEST(ModernDepthProbeTest, TestsPixelCentresAgainstPiecesOfEitherWinding)
{
    // Scales 1 on a 4 x 4 target, near 1 and far 3 (depth = 1.5 + 1.5 / z).
    // At z = -1 a view point (x, y) lands on the screen at (2x + 2, 2 - 2y):
    // P0 (0, 0), P1 (4, 0), P2 (0, 4), P3 (4, 4). Biases of 0, 1 and 2 in
    // units of 2^-20 add 0, 1 and 2 to the depths.
    const ModernProbeView view = {1.0f, 1.0f, 1.5f, -1.5f, 4, 4};
    const Point p0 = {-1, 1, -1, 0}, p1 = {1, 1, -1, 1048576}, p2 = {-1, -1, -1, 2097152};
    const Point p3 = {1, -1, -1, 0};
    const Point degenerate0 = {-1, 1, -1, 0}, degenerate1 = {0, 0, -1, 0}, degenerate2 = {1, -1, -1, 0};
    const struct {
        const char *name;
        Point piece[3];
        int32_t x, y;
        int32_t hit;
        float depth;
    } cases[] = {
        // Centre (1.5, 1.5): weights 0.25, 0.375, 0.375; depth 0.375 + 0.75.
        {"inside", {p0, p1, p2}, 1, 1, 1, 1.125f},
        {"inside, clockwise", {p0, p2, p1}, 1, 1, 1, 1.125f},
        {"outside", {p0, p1, p2}, 3, 3, 0, 0.0f},
        // Centre (1.5, 2.5) lies on the shared edge P1-P2: weights 0,
        // 0.375, 0.625 in the first piece; 0.375, 0, 0.625 in the second
        // (P1, P3, P2), whose P3 adds nothing.
        {"shared edge, first piece", {p0, p1, p2}, 1, 2, 1, 1.625f},
        {"shared edge, second piece", {p1, p3, p2}, 1, 2, 1, 1.625f},
        {"degenerate", {degenerate0, degenerate1, degenerate2}, 1, 1, 0, 0.0f},
    };
    for (const auto &c : cases) {
        float depth = -7.0f;
        ASSERT_EQ(ModernDepthProbeTriangle(&view, c.piece, c.x, c.y, &depth), c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(depth, c.depth, 1e-6) << c.name;
        }
    }
}

} // namespace
