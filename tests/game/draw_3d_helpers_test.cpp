// The 3D drawers' shared helpers, against values worked by hand.
#include "game/draw/draw_3d.h"

#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <stdint.h>

namespace {

using zvtest::Xy;

// One BilerpVertex and BilerpSxy case: four corner values, a grid of columns by rows, and the grid
// point (i, j).
struct BilerpRow {
    const char *name;
    int32_t corners[4];
    int32_t columns, rows, i, j;
    int32_t expected;
};

// Worked as top = c1 + (c0 - c1) × wx / 4096, bottom likewise from c3 and
// c2, then bottom + (top - bottom) × wy / 4096, each rounded down.
TEST(DrawBilerp, ComponentTable)
{
    // The centre (1, 1) of a 2 by 2 grid gives top = 20 + (10 - 20) × 2048 / 4096 = 15, bottom =
    // 40 + (30 - 40) / 2 = 35, then 35 + (15 - 35) / 2 = 25. With no columns top is c0 and bottom
    // c2, and with no rows only the top line counts.
    const BilerpRow rows[] = {
        {"origin is c0", {10, 20, 30, 40}, 2, 2, 0, 0, 10},
        {"far corner is c3", {10, 20, 30, 40}, 2, 2, 2, 2, 40},
        {"top edge middle", {10, 20, 30, 40}, 2, 2, 1, 0, 15},
        {"centre", {10, 20, 30, 40}, 2, 2, 1, 1, 25},
        {"left edge middle", {10, 20, 30, 40}, 2, 2, 0, 1, 20},
        {"quarter of 64", {0, 64, 0, 64}, 4, 1, 1, 0, 16},
        {"negative difference rounds down", {-3, 0, -3, 0}, 2, 1, 1, 0, -2},
        {"negative half rounds down", {-1, 0, -1, 0}, 2, 1, 1, 0, -1},
        {"positive half rounds down", {1, 0, 1, 0}, 2, 1, 1, 0, 0},
        // c0 - c1 = 65535 is held to 32767: -32768 + 32767 / 2 = -16384.25.
        {"difference clamped", {32767, -32768, 32767, -32768}, 2, 1, 1, 0, -16385},
        {"difference clamped at origin", {32767, -32768, 32767, -32768}, 2, 1, 0, 0, -1},
        {"no columns: vertical only", {10, 20, 30, 40}, 0, 2, 5, 1, 20},
        {"no rows: horizontal only", {10, 20, 30, 40}, 2, 0, 1, 9, 15},
        {"neither: c0", {10, 20, 30, 40}, 0, 0, 3, 3, 10},
        {"level 6 step", {0, 6400, 0, 6400}, 64, 1, 63, 0, 6300},
    };
    for (const BilerpRow &row : rows) {
        SCOPED_TRACE(row.name);
        GteShortVector vertices[4]{};
        int32_t sxy[4];
        for (int32_t k = 0; k < 4; k++) {
            // Only x and z are checked, with z showing the depth is carried through. sxy packs the
            // same corner value as x with y fixed at 100, so BilerpSxy must agree with
            // BilerpVertex.
            vertices[k].x = (int16_t)row.corners[k];
            vertices[k].y = (int16_t)-row.corners[k];
            vertices[k].z = 7;
            sxy[k] = (int32_t)Xy(row.corners[k], 100);
        }
        const GteShortVector v = BilerpVertex(vertices, row.columns, row.rows, row.i, row.j);
        EXPECT_EQ(v.x, row.expected);
        EXPECT_EQ(v.z, 7);
        EXPECT_EQ((uint32_t)BilerpSxy(sxy, row.columns, row.rows, row.i, row.j), Xy(row.expected, 100));
    }
    // y alone, with x fixed: -32 + (0 - -32) / 2 in the middle row.
    const int32_t sxy[4] = {(int32_t)Xy(0, 0), (int32_t)Xy(64, 0), (int32_t)Xy(0, -32), (int32_t)Xy(64, -32)};
    // x halfway across gives 32, while y, interpolated separately inside the packed word, gives
    // -16.
    EXPECT_EQ((uint32_t)BilerpSxy(sxy, 2, 2, 1, 1), Xy(32, -16));
}

TEST(DrawBilerp, BytesStayInTheirRange)
{
    const uint8_t corners[4] = {0, 255, 0, 255};
    // 255 - 255 × 3072 / 4096 = 63.75.
    EXPECT_EQ(BilerpByte(corners, 4, 1, 1, 0), 63);
    // i equal to columns puts the whole weight on c1.
    EXPECT_EQ(BilerpByte(corners, 4, 1, 4, 1), 255);
    EXPECT_EQ(BilerpByte(corners, 4, 1, 0, 0), 0);
    const uint8_t square[4] = {10, 20, 200, 250};
    EXPECT_EQ(BilerpByte(square, 8, 2, 0, 0), 10);
    // The far grid point returns c3 exactly.
    EXPECT_EQ(BilerpByte(square, 8, 2, 8, 2), 250);
}

TEST(DrawBounds, MarginWidensOnlyLeftAndRight)
{
    struct Row {
        const char *name;
        int32_t minX, maxX, minY, maxY;
        // 1 when the quad lies wholly beyond an edge. Only left and right are widened by the
        // 16-pixel margin, so x -16 is kept and -17 is not, while a y of -1 is already out.
        int32_t outside;
    } rows[] = {
        {"inside", 10, 20, 10, 20, 0},
        {"largest x at left - 16 kept", -40, -16, 10, 20, 0},
        {"largest x at left - 17", -40, -17, 10, 20, 1},
        {"smallest x at right + 16 kept", 335, 400, 10, 20, 0},
        {"smallest x at right + 17", 336, 400, 10, 20, 1},
        {"above the top", 10, 20, -30, -1, 1},
        {"touching the top", 10, 20, -30, 0, 0},
        {"below the bottom", 10, 20, 240, 260, 1},
        {"touching the bottom", 10, 20, 239, 260, 0},
        {"straddling everything", -1000, 1000, -1000, 1000, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Corners in an order where the extremes are not all on corner 0.
        const int32_t sxy[4] = {(int32_t)Xy(row.maxX, row.minY), (int32_t)Xy(row.minX, row.minY),
                                (int32_t)Xy(row.minX, row.maxY), (int32_t)Xy(row.maxX, row.maxY)};
        EXPECT_EQ(ScreenQuadOutsideBounds(sxy, 0, 319, 0, 239, 16), row.outside);
    }
    // A null corner array counts as outside.
    EXPECT_EQ(ScreenQuadOutsideBounds(nullptr, 0, 319, 0, 239, 16), 1);
}

TEST(DrawCulling, FacingAndLevels)
{
    struct Row {
        int32_t mirror, clip, visible;
    } faces[] = {{0, 5, 1}, {0, -5, 0}, {0, 0, 0}, {1, 5, 0}, {1, -5, 1}, {1, 0, 0}};
    for (const Row &row : faces) {
        EXPECT_EQ(ModelFaceVisible(row.mirror, row.clip), row.visible) << row.mirror << " " << row.clip;
    }
    // clip123 counts the other way: with mirror 0 a negative clip123 alone keeps the quad, while a
    // positive one with a negative clip012 does not.
    struct QuadRow {
        int32_t mirror, clip012, clip123, visible;
    } quads[] = {{0, 1, 0, 1}, {0, 0, -1, 1}, {0, 0, 0, 0}, {0, -1, 1, 0},
                 {1, 0, 1, 1}, {1, -1, 0, 1}, {1, 0, 0, 0}, {1, 1, -1, 0}};
    for (const QuadRow &row : quads) {
        EXPECT_EQ(CourseQuadVisible(row.mirror, row.clip012, row.clip123), row.visible)
            << row.mirror << " " << row.clip012 << " " << row.clip123;
    }
    // Levels clamp to 0..6.
    const int32_t levels[][2] = {{-5, 0}, {0, 0}, {3, 3}, {6, 6}, {7, 6}, {1000, 6}};
    for (const auto &level : levels) {
        EXPECT_EQ(ClampSubdivisionLevel(level[0]), level[1]);
    }
}

TEST(DrawRoom, BufferPredicate)
{
    // Static and larger than the 100-byte window, so pointers past the window still lie inside a
    // real array.
    static uint8_t buffer[128];
    // The arguments are start, size, write pointer and bytes needed: 60 + 40 ends exactly at 100
    // and fits, while 41 does not.
    EXPECT_EQ(GeometryBufferHasSpace(buffer, 100, buffer + 60, 40), 1);
    EXPECT_EQ(GeometryBufferHasSpace(buffer, 100, buffer + 60, 41), 0);
    EXPECT_EQ(GeometryBufferHasSpace(buffer, 100, buffer + 100, 0), 1);
    EXPECT_EQ(GeometryBufferHasSpace(buffer, 100, buffer + 100, 1), 0);
    // A write pointer past the end or before the start fails even for zero bytes, as does a null
    // start.
    EXPECT_EQ(GeometryBufferHasSpace(buffer, 100, buffer + 101, 0), 0);
    EXPECT_EQ(GeometryBufferHasSpace(buffer + 8, 100, buffer, 0), 0);
    EXPECT_EQ(GeometryBufferHasSpace(nullptr, 100, buffer, 0), 0);
}

} // namespace
