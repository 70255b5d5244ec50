// A screen of the 2D toolkit drawn end to end on the GPU backend: a 4-bit
// font page and its CLUT loaded into video memory, a sprite-font string, a
// number, a shadowed tile and an outlined panel queued into the frame
// context the 240-line set-up prepared, the frame drawn as the main loop
// draws it and video memory read back. Every expected pixel is worked out
// by hand from the font tables: the CLUT colours carry no
// semi-transparency bit and the number's colour is the neutral 128, so
// textured pixels are the texels themselves; tiles and lines use channels of
// 0 and 255 only.
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 384, kHeight = 240; // the drawn area and a margin right of it

// The font page: 4-bit texels at page word 29 (x 832, y 256); its CLUT at
// (0, 480), CLUT index 0.
constexpr int32_t kPageX = 832, kPageY = 256, kClutX = 0, kClutY = 480;
constexpr int32_t kPageWord = 29, kClutWord = kClutY * 64 + kClutX / 16;

// Texel index at (u, v): every sixteenth texel is index 0, which the CLUT
// makes transparent.
int32_t Texel(int32_t u, int32_t v)
{
    return (u + 2 * v) % 16;
}

uint16_t ClutColour(int32_t index)
{
    return index == 0 ? 0 : Pixel((uint16_t)(2 * index), (uint16_t)(31 - index), (uint16_t)(7 * index % 32));
}

void LoadFontPage(void)
{
    std::vector<uint16_t> page((size_t)64 * 256);
    for (int32_t v = 0; v < 256; v++) {
        for (int32_t x = 0; x < 64; x++) {
            uint16_t word = 0;
            for (int32_t k = 0; k < 4; k++) {
                word |= (uint16_t)(Texel(4 * x + k, v) << (4 * k));
            }
            page[(size_t)v * 64 + x] = word;
        }
    }
    RECT pageRect = {kPageX, kPageY, 64, 256};
    LoadImage(&pageRect, page.data());
    std::vector<uint16_t> clut(16);
    for (int32_t i = 0; i < 16; i++) {
        clut[(size_t)i] = ClutColour(i);
    }
    RECT clutRect = {kClutX, kClutY, 16, 1};
    LoadImage(&clutRect, clut.data());
}

void Paint(std::vector<uint16_t> &pixels, int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t value)
{
    zvgame::Paint(pixels, kWidth, x0, y0, w, h, value);
}

// A glyph: its w x h texels from (u, v) at (x, y), transparent texels left.
void PaintGlyph(std::vector<uint16_t> &pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v)
{
    for (int32_t j = 0; j < h; j++) {
        for (int32_t i = 0; i < w; i++) {
            const uint16_t colour = ClutColour(Texel(u + i, v + j));
            if (colour != 0) {
                pixels[(size_t)(y + j) * kWidth + x + i] = colour;
            }
        }
    }
}

TEST_F(GpuTest, AScreenOfTextNumbersAndPanelsDrawsTheExpectedVideoMemory)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RECT everything = {0, 0, kWidth, kHeight};
    ClearImage(&everything, 8, 8, 8);
    LoadFontPage();
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    FrameContext &context = BeginFrame(0);

    // Queued first, on top: the text and the number, each closed by its
    // draw mode with the font page; then the panels.
    DrawSpriteString(10, 10, "Hi 7\xC8", kClutWord);
    EXPECT_EQ(GameDrawNumber(10, 50, 0, 4096, 128, 128, 128, 0, kPageWord - kDraw2dFontPageBase), 4);
    PacketTag *entry = &context.ot0[0];
    g_RenderState.primWrite = DrawShadowedTile(entry, g_RenderState.primWrite, 100, 100);
    DrawRectOutline(entry, 20, 150, 60, 40, 255, 255, 0, kDraw2dBlendNone);
    DrawSolidRect(entry, 20, 150, 60, 40, 0, 0, 255, kDraw2dBlendNone);

    const std::vector<uint16_t> vram = DrawFrameAndRead(context, kWidth, kHeight);

    std::vector<uint16_t> expected((size_t)kWidth * kHeight, kUntouched);
    Paint(expected, 0, 0, 320, 240, kBackground);
    // "Hi 7" and byte 200 as "?", 24 rows: H 10 wide at (84, 0), i 4 at
    // (156, 24), the space 4, 7 12 at (204, 48), ? 12 at (24, 72).
    PaintGlyph(expected, 10, 10, 10, 24, 84, 0);
    PaintGlyph(expected, 20, 10, 4, 24, 156, 24);
    PaintGlyph(expected, 28, 10, 12, 24, 204, 48);
    PaintGlyph(expected, 40, 10, 12, 24, 24, 72);
    // 4096 in 6 x 12 digits at u = digit x 6.
    PaintGlyph(expected, 10, 50, 6, 12, 24, 0);
    PaintGlyph(expected, 16, 50, 6, 12, 0, 0);
    PaintGlyph(expected, 22, 50, 6, 12, 54, 0);
    PaintGlyph(expected, 28, 50, 6, 12, 36, 0);
    // The shadowed tile: white 196 x 32, black 194 x 28 one in and two down.
    Paint(expected, 100, 100, 196, 32, Pixel(31, 31, 31));
    Paint(expected, 101, 102, 194, 28, Pixel(0, 0, 0));
    // The panel and its outline: two rows at top and bottom, one column at
    // each side.
    const uint16_t yellow = Pixel(31, 31, 0);
    Paint(expected, 20, 150, 60, 40, Pixel(0, 0, 31));
    Paint(expected, 20, 150, 60, 2, yellow);
    Paint(expected, 20, 188, 60, 2, yellow);
    Paint(expected, 20, 152, 1, 36, yellow);
    Paint(expected, 79, 152, 1, 36, yellow);
    EXPECT_TRUE(PixelsEqual(expected, vram, kWidth, kHeight));

    EndFrame();
}

} // namespace
