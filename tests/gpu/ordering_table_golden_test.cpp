// One frame end to end: a drawing environment and an ordering table built
// with the GPU library's own calls (environment, packet setters, AddPrim),
// drawn with DrawOTag and DrawSync through the GP0 queue, the decoder, the
// state words, the rasteriser and a flush, then read back. The expected
// video memory is worked by hand, pixel by pixel, with the GPU's coverage.
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgpu;

constexpr uint16_t Drawn(uint16_t r, uint16_t g, uint16_t b)
{
    return (uint16_t)(0x8000 | r | g << 5 | b << 10);
}

int QuietPrintf(const char *, ...)
{
    return 0;
}

TEST_F(GpuTest, AnOrderingTableOfEveryFamilyDrawsTheExpectedVideoMemory)
{
    GPU_printf = QuietPrintf;
    ResetGraph(0);

    // Textures: a 15-bit page at (512, 0), a 4-bit page at (576, 0) with
    // its CLUT at (0, 480).
    std::vector<uint16_t> direct(4 * 2);
    for (int32_t i = 0; i < 8; i++) {
        direct[(size_t)i] = (uint16_t)(0x0421 * (i + 1) + 0x0400 * (i & 1));
    }
    UploadVram(512, 0, 4, 2, direct);
    UploadVram(576, 0, 1, 1, {0x3021}); // indices 1, 2, 0, 3
    const std::vector<uint16_t> clut = {0x0000, 0x001F, 0x03E0, 0x7C00};
    UploadVram(0, 480, 4, 1, clut);

    // Drawing area (0, 0)-(63, 31), offset (8, 4), no dithering.
    DrawEnv env;
    SetDefDrawEnv(&env, 0, 0, 64, 32);
    env.ofs[0] = 8;
    env.ofs[1] = 4;
    env.dtd = 0;
    PutDrawEnv(&env);

    PacketTag ot[4];
    ClearOTagR(ot, 4);

    PolyF3Packet triangle;
    SetPolyF3(&triangle);
    triangle.r0 = 255, triangle.g0 = 128, triangle.b0 = 64;
    triangle.x0 = 0, triangle.y0 = 0, triangle.x1 = 4, triangle.y1 = 0, triangle.x2 = 0, triangle.y2 = 4;
    AddPrim(&ot[3], &triangle);

    PolyFT4Packet quad;
    SetPolyFT4(&quad);
    quad.r0 = quad.g0 = quad.b0 = 128;
    quad.x0 = 10, quad.y0 = 0, quad.u0 = 0, quad.v0 = 0, quad.clut = 0;
    quad.x1 = 14, quad.y1 = 0, quad.u1 = 4, quad.v1 = 0, quad.tpage = GetTPage(2, 0, 512, 0);
    quad.x2 = 10, quad.y2 = 2, quad.u2 = 0, quad.v2 = 2;
    quad.x3 = 14, quad.y3 = 2, quad.u3 = 4, quad.v3 = 2;
    AddPrim(&ot[2], &quad);

    LineG2Packet line;
    SetLineG2(&line);
    line.r0 = line.g0 = line.b0 = 0;
    line.x0 = 0, line.y0 = 8;
    line.r1 = line.g1 = line.b1 = 96;
    line.x1 = 3, line.y1 = 8;
    AddPrim(&ot[2], &line);

    // A sprite after the textured quad would sample the quad's page; the
    // draw mode in front of it selects the 4-bit page.
    const RECT noWindow = {0, 0, 0, 0};
    DrawModePacket mode;
    SetDrawMode(&mode, 0, 0, GetTPage(0, 0, 576, 0), &noWindow);
    SpritePacket sprite;
    SetSprt(&sprite);
    sprite.r0 = sprite.g0 = sprite.b0 = 128;
    sprite.x0 = 20, sprite.y0 = 0, sprite.u0 = 0, sprite.v0 = 0, sprite.clut = GetClut(0, 480);
    sprite.w = 4, sprite.h = 1;
    AddPrim(&ot[1], &sprite);
    AddPrim(&ot[1], &mode);

    TilePacket tile;
    SetTile(&tile);
    tile.r0 = 0, tile.g0 = 0, tile.b0 = 255;
    tile.x0 = 30, tile.y0 = -6, tile.w = 3, tile.h = 3; // two of its rows lie above the area
    AddPrim(&ot[0], &tile);

    DrawOTag(&ot[3]);
    DrawSync(0);
    EXPECT_EQ(g_drawState.drawOffset.x, 8);
    EXPECT_EQ(g_drawState.scissorRect.w, 64);

    // Everything lands shifted by the offset (8, 4).
    const int32_t w = 48, h = 16;
    std::vector<uint16_t> expected((size_t)w * h, 0);
    auto put = [&](int32_t x, int32_t y, uint16_t value) { expected[(size_t)(y + 4) * w + (x + 8)] = value; };
    for (int32_t y = 0; y < 4; y++) { // the triangle: x + y < 4
        for (int32_t x = 0; x < 4 - y; x++) {
            put(x, y, Drawn(31, 16, 8));
        }
    }
    for (int32_t v = 0; v < 2; v++) { // the quad's texels, one per pixel
        for (int32_t u = 0; u < 4; u++) {
            put(10 + u, v, (uint16_t)(0x8000 | direct[(size_t)v * 4 + u]));
        }
    }
    for (int32_t x = 0; x < 4; x++) { // the line, 0 to 96 in steps of 24
        put(x, 8, Drawn((uint16_t)(3 * x), (uint16_t)(3 * x), (uint16_t)(3 * x)));
    }
    put(20, 0, (uint16_t)(0x8000 | clut[1])); // the sprite: index 0 is not drawn
    put(21, 0, (uint16_t)(0x8000 | clut[2]));
    put(23, 0, (uint16_t)(0x8000 | clut[3]));
    for (int32_t x = 30; x < 33; x++) { // the tile's last row
        put(x, -4, Drawn(0, 0, 31));
    }
    EXPECT_TRUE(PixelsEqual(expected, ReadVram(0, 0, w, h), w, h));
}

} // namespace
