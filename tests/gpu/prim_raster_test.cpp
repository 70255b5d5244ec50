// Console primitives through Draw_PushPrim and a flush, read back from video
// memory. Expected pixels are worked by hand with the GPU's own coverage
// (pixel centres at integer packet coordinates, top-left rule), plus the
// console's own pixels that the pixel correction adds to opaque quads. Colours are chosen
// so 8-bit levels read back exactly (c x 31 + 127) / 255 = c / 8.
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgpu;

// Opaque primitives write alpha 1: drawn pixels read back with the mask bit.
constexpr uint16_t Drawn(uint16_t r, uint16_t g, uint16_t b)
{
    return (uint16_t)(0x8000 | r | g << 5 | b << 10);
}
constexpr uint16_t Grey(uint16_t level)
{
    return Drawn(level, level, level);
}

constexpr uint32_t At(int32_t x, int32_t y)
{
    return (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF);
}

// Video memory as the test expects it, over a window of it.
struct Expect {
    int32_t x0, y0, w, h;
    std::vector<uint16_t> pixels;
    Expect(int32_t x, int32_t y, int32_t width, int32_t height)
        : x0(x), y0(y), w(width), h(height), pixels((size_t)width * (size_t)height, 0)
    {
    }
    void put(int32_t x, int32_t y, uint16_t value) { pixels[(size_t)(y - y0) * w + (x - x0)] = value; }
    ::testing::AssertionResult matches() const { return PixelsEqual(pixels, ReadVram(x0, y0, w, h), w, h, x0, y0); }
};

// A 15-bit page of distinct texels at (512, 0), 8 x 4, every one with its
// top bit clear and none 0x0000.
std::vector<uint16_t> DirectTexels(void)
{
    std::vector<uint16_t> texels(8 * 4);
    for (int32_t v = 0; v < 4; v++) {
        for (int32_t u = 0; u < 8; u++) {
            texels[(size_t)v * 8 + u] = (uint16_t)((u + 1) | (v + 1) << 5 | ((u * 3 + v) & 31) << 10);
        }
    }
    return texels;
}

TEST_F(GpuTest, PolygonsDrawTheirPixels)
{
    const std::vector<uint16_t> texels = DirectTexels();
    UploadVram(512, 0, 8, 4, texels);
    Expect expect(0, 0, 24, 8);

    // Flat triangle (0, 0), (4, 0), (0, 4): the hypotenuse is a right edge,
    // so row y holds x = 0 .. 3 - y.
    ASSERT_EQ(PushWords({0x204080FF, At(0, 0), At(4, 0), At(0, 4)}), 4);
    for (int32_t y = 0; y < 4; y++) {
        for (int32_t x = 0; x < 4 - y; x++) {
            expect.put(x, y, Drawn(31, 16, 8));
        }
    }
    // Gouraud quad 4 x 2 from black to 128: level 32 x per column.
    ASSERT_EQ(PushWords({0x38000000, At(8, 0), 0x00808080, At(12, 0), 0x00000000, At(8, 2), 0x00808080, At(12, 2)}),
              8);
    for (int32_t y = 0; y < 2; y++) {
        for (int32_t x = 0; x < 4; x++) {
            expect.put(8 + x, y, Grey((uint16_t)(4 * x)));
        }
    }
    // Textured quad 4 x 2 on the 15-bit page at x 512, colour 128: texels as
    // they are, one per pixel.
    const uint32_t page = (uint32_t)PageWord(8, 0, 2) << 16;
    ASSERT_EQ(PushWords({0x2C808080, At(16, 0), 0x00000000, At(20, 0), page | 0x0004, At(16, 2), 0x00000200,
                         At(20, 2), 0x00000204}),
              9);
    for (int32_t v = 0; v < 2; v++) {
        for (int32_t u = 0; u < 4; u++) {
            expect.put(16 + u, v, (uint16_t)(0x8000 | texels[(size_t)v * 8 + u]));
        }
    }
    // The console also draws each quad's right column and the bottom vertex
    // of its first triangle, which the pixel correction adds: the Gouraud
    // quad there at its stepped colour (128 on the right, 0 at (8, 2)), the
    // textured one with texels (4, 0), (4, 1) and (0, 2).
    for (int32_t y = 0; y < 2; y++) {
        expect.put(12, y, Grey(16));
        expect.put(20, y, (uint16_t)(0x8000 | texels[(size_t)y * 8 + 4]));
    }
    expect.put(8, 2, Grey(0));
    expect.put(16, 2, (uint16_t)(0x8000 | texels[16]));
    // Runs: four for the Gouraud quad (its two top corners, (12, 1) and
    // (8, 2)), five for the textured quad, whose texel steps by one a pixel
    // (each row's pixels of triangle A, then of B, as one run).
    EXPECT_EQ(g_batch.nVertices, 11 + 4 * 9);
    EXPECT_TRUE(expect.matches());
}

TEST_F(GpuTest, LinesDrawBothEnds)
{
    Expect expect(0, 0, 20, 12);
    // Horizontal, vertical and zero-length flat lines.
    ASSERT_EQ(PushWords({0x40FFFFFF, At(0, 4), At(3, 4)}), 3);
    ASSERT_EQ(PushWords({0x4000FF00, At(6, 4), At(6, 7)}), 3);
    ASSERT_EQ(PushWords({0x40FF0000, At(9, 4), At(9, 4)}), 3);
    for (int32_t x = 0; x <= 3; x++) {
        expect.put(x, 4, Grey(31));
    }
    for (int32_t y = 4; y <= 7; y++) {
        expect.put(6, y, Drawn(0, 31, 0));
    }
    expect.put(9, 4, Drawn(0, 0, 31));
    // A polyline right then down: the corner pixel belongs to both.
    ASSERT_EQ(PushWords({0x480000FF, At(12, 4), At(15, 4), At(15, 7), 0x55555555}), 5);
    for (int32_t x = 12; x <= 15; x++) {
        expect.put(x, 4, Drawn(31, 0, 0));
    }
    for (int32_t y = 5; y <= 7; y++) {
        expect.put(15, y, Drawn(31, 0, 0));
    }
    // Gouraud from black to 96 over four pixels: level 24 x.
    ASSERT_EQ(PushWords({0x50000000, At(0, 10), 0x00606060, At(3, 10)}), 4);
    for (int32_t x = 0; x <= 3; x++) {
        expect.put(x, 10, Grey((uint16_t)(3 * x)));
    }
    EXPECT_TRUE(expect.matches());
}

TEST_F(GpuTest, RectanglesDrawTilesAndSprites)
{
    // A 4-bit page at (576, 0) with indices 1..7, 0 (transparent), 8..15,
    // and its CLUT at (0, 480).
    UploadVram(576, 0, 2, 2, {0x4321, 0x0765, 0xBA98, 0xFEDC});
    std::vector<uint16_t> clut(16);
    for (uint16_t k = 1; k < 16; k++) {
        clut[k] = (uint16_t)(k | (31 - k) << 5 | ((2 * k) & 31) << 10);
    }
    UploadVram(0, 480, 16, 1, clut);
    const std::vector<uint16_t> texels = DirectTexels();
    UploadVram(512, 0, 8, 4, texels);
    Expect expect(0, 0, 40, 10);

    // Tiles: variable 3 x 2, 1 x 1 and 8 x 8.
    ASSERT_EQ(PushWords({0x60FF0000, At(0, 0), 0x00020003}), 3);
    ASSERT_EQ(PushWords({0x680000FF, At(4, 0)}), 2);
    ASSERT_EQ(PushWords({0x70008000, At(6, 0)}), 2);
    for (int32_t y = 0; y < 2; y++) {
        for (int32_t x = 0; x < 3; x++) {
            expect.put(x, y, Drawn(0, 0, 31));
        }
    }
    expect.put(4, 0, Drawn(31, 0, 0));
    for (int32_t y = 0; y < 8; y++) {
        for (int32_t x = 6; x < 14; x++) {
            expect.put(x, y, Drawn(0, 16, 0));
        }
    }
    // A sprite 8 x 2 of the 4-bit page through its CLUT (the current page).
    Draw_SetTexpageMode(PageWord(9, 0, 0));
    ASSERT_EQ(PushWords({0x64808080, At(16, 0), (uint32_t)ClutWord(0, 480) << 16, 0x00020008}), 4);
    const int indices[2][8] = {{1, 2, 3, 4, 5, 6, 7, 0}, {8, 9, 10, 11, 12, 13, 14, 15}};
    for (int32_t v = 0; v < 2; v++) {
        for (int32_t u = 0; u < 8; u++) {
            const int index = indices[v][u];
            expect.put(16 + u, v, index == 0 ? 0 : (uint16_t)(0x8000 | clut[index]));
        }
    }
    // A raw 16 x 16 sprite from (4, 2) of the 15-bit page: its colour word
    // is ignored; texels past the loaded 8 x 4 are 0x0000 and not drawn.
    Draw_SetTexpageMode(PageWord(8, 0, 2));
    ASSERT_EQ(PushWords({0x7D0000FF, At(24, 0), 0x00000204}), 3);
    for (int32_t v = 2; v < 4; v++) {
        for (int32_t u = 4; u < 8; u++) {
            expect.put(24 + u - 4, v - 2, (uint16_t)(0x8000 | texels[(size_t)v * 8 + u]));
        }
    }
    EXPECT_TRUE(expect.matches());
}

} // namespace
