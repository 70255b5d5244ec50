// The logo editor's canvas drawn on the GPU backend: video memory beside
// the 64 x 64 canvas is filled with a marker (palette entry 15, which the
// canvas never uses), and no pixel of the zoomed canvas quad may show it,
// at zoom 0 and at full zoom scrolled to the far corner.
#include "game/menu/menu_runtime.h"
#include "game/menu/team_logo.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"

#include <string.h>

#include <random>
#include <string>

namespace {

using namespace zvgpu;

int QuietPrintf(const char *, ...)
{
    return 0;
}

constexpr uint16_t kMarker = 0x801F; // pure red, entry 15 only

TEST_F(GpuTest, CanvasQuadNeverShowsVideoMemoryBesideTheCanvas)
{
    GPU_printf = QuietPrintf;
    uint32_t savedCanvas[kTeamLogoWordCount];
    uint16_t savedClut[kTeamLogoColourCount];
    memcpy(savedCanvas, g_TeamLogoCanvas, sizeof savedCanvas);
    memcpy(savedClut, g_TeamLogoClut, sizeof savedClut);
    // Colours 1..14 have no red; 15, the marker's index, is pure red.
    for (int32_t i = 1; i < 15; i++) {
        g_TeamLogoClut[i] = (uint16_t)(0x8000 | (8 + i) << 5 | (20 - i) << 10);
    }
    g_TeamLogoClut[15] = kMarker;
    std::mt19937 random(58);
    for (int32_t y = 0; y < kTeamLogoSize; y++) {
        for (int32_t x = 0; x < kTeamLogoSize; x++) {
            SetTeamLogoPixel(g_TeamLogoCanvas, x, y, 1 + (int32_t)(random() % 14));
        }
    }
    const struct {
        int32_t zoom, scroll;
        int32_t width, height; // of the quad: texels shown x 2 (or 4) and x 4 (or 8)
    } cases[] = {{0, 0, 128, 256}, {0, 32, 128, 256}, {256, 32, 128, 256}, {256, 0, 136, 272}, {128, 32, 128, 256}};
    for (const auto &c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " scroll " + std::to_string(c.scroll));
        ResetGraph(0);
        SetupDisplay480(0, 0, 0);
        g_DrawBuffer = &g_FrameContexts[0];
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        FillVram(0, 0, 320, 480, 0);
        // Right of the canvas and below it: texel index 15 everywhere.
        FillVram(672, 0, 64, 200, 0xFFFF);
        FillVram(640, 112, 32, 88, 0xFFFF);
        FillVram(640, 0, 16, 112, 0xFFFF);
        TeamLogoEditorState editor{};
        ResetTeamLogoEditor(&editor);
        editor.fade = 256;
        editor.zoom = c.zoom;
        editor.viewSize = 544 - c.zoom * 17 / 16;
        editor.scrollX = editor.scrollY = c.scroll;
        editor.canvasPanelSlide = 25;
        editor.palettePanelSlide = 16;
        editor.paletteOpen = 1; // no cursor box over the canvas
        DrawTeamLogoCanvas(&editor, 1, 1);
        PutDrawEnv(&g_DrawBuffer->draw);
        DrawOTag(&g_DrawBuffer->ot0[kOrderingTableLast]);
        DrawSync(0);

        // The quad starts at (136, 76) when the panel is in.
        const std::vector<uint16_t> quad = ReadVram(136, 76, 140, 280);
        int32_t drawnRight = 0, drawnDown = 0;
        for (int32_t y = 0; y < 280; y++) {
            for (int32_t x = 0; x < 140; x++) {
                const uint16_t pixel = quad[(size_t)y * 140 + x];
                ASSERT_NE(pixel & 0x7FFF, kMarker & 0x7FFF) << "a texel beside the canvas at " << 136 + x << ", "
                                                            << 76 + y;
                // Canvas colours have green; the frame is grey, the rest black.
                if ((pixel & 0x3E0) != 0 && (pixel & 0x1F) == 0) {
                    drawnRight = x + 1 > drawnRight ? x + 1 : drawnRight;
                    drawnDown = y + 1 > drawnDown ? y + 1 : drawnDown;
                }
            }
        }
        EXPECT_EQ(drawnRight, c.width);
        EXPECT_EQ(drawnDown, c.height);
    }
    g_DrawBuffer = nullptr;
    memcpy(g_TeamLogoCanvas, savedCanvas, sizeof savedCanvas);
    memcpy(g_TeamLogoClut, savedClut, sizeof savedClut);
}

} // namespace
