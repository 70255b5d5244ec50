// A draw script on the GPU backend: one sprite step gliding two pixels right
// and one down a frame for ten frames, drawn at several clocks into the
// frame context the 240-line set-up prepared, video memory read back. The
// sprite's texels are all CLUT entry 1, so each frame shows a 16 x 8 block
// of that colour where the motion puts it: (10 + 2t, 20 + t), t capped at
// 10.
#include "game/data/game_data.h"
#include "game/draw/draw_scripts.h"
#include "game/draw/ui_image_builder.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 384, kHeight = 240;
// A 4-bit page at page word 29 (x 832, y 256); its CLUT at (0, 480), index 0.
constexpr int32_t kPageX = 832, kPageY = 256, kPageWord = 29;
constexpr uint16_t kSpriteColour = Pixel(31, 4, 9);

void LoadPage(void)
{
    std::vector<uint16_t> page((size_t)64 * 256, 0x1111); // every texel index 1
    RECT pageRect = {kPageX, kPageY, 64, 256};
    LoadImage(&pageRect, page.data());
    std::vector<uint16_t> clut(16, 0);
    clut[1] = kSpriteColour;
    RECT clutRect = {0, 480, 16, 1};
    LoadImage(&clutRect, clut.data());
}

TEST_F(GpuTest, AScriptedSpriteLandsWhereItsMotionSaysAtEachClock)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    const UiAuthoredStep step = {0, 1, 10, {10, 20, 0, 0}, {64, 32, 0, 0}, {16, 8, 0, 0}, 0, 0, 128, 128, 128,
                                 0x00, kPageWord, 0};
    const UiAuthoredScript script = {&step, 1, 40};
    DrawScriptEntry table[2];
    const UiScriptTableRow row = {table, 2, kUiScriptBase + 12000};
    ASSERT_EQ(UiImageBuild(g_UiScriptData, &script, &row, 1), 1);
    ASSERT_EQ(UiScriptConvert(&row, 1), 1);

    const struct {
        int32_t clock, x, y;
    } clocks[] = {{0, 10, 20}, {5, 20, 25}, {9, 28, 29}, {30, 30, 30}};
    for (const auto &c : clocks) {
        SCOPED_TRACE(c.clock);
        RECT everything = {0, 0, kWidth, kHeight};
        ClearImage(&everything, 8, 8, 8);
        LoadPage();
        ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
        FrameContext &context = BeginFrame(0);
        DrawTimedDrawScript(ScriptOf(table), c.clock);
        const std::vector<uint16_t> vram = DrawFrameAndRead(context, kWidth, kHeight);

        std::vector<uint16_t> expected((size_t)kWidth * kHeight, kUntouched);
        Paint(expected, kWidth, 0, 0, 320, 240, kBackground);
        Paint(expected, kWidth, c.x, c.y, 16, 8, kSpriteColour);
        EXPECT_TRUE(PixelsEqual(expected, vram, kWidth, kHeight));
        EndFrame();
    }
}

} // namespace
