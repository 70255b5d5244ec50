// The start countdown's dot board drawn end to end on the GPU backend:
// frame 140 (digit 3, wiped in over every row) queued alone into the frame
// context the 240-line set-up prepared, drawn as the main loop draws it and
// video memory read back at the 512 dots. Each dot's colour is worked from
// the digit's rows in the glyph table: a set bit is the bright colour
// (255, 32, 0), a clear one the dim (64, 16, 0), both exact in 5 bits; the
// gaps between dots show the dark backing tile (5, 5, 5), read at its
// corner outside the dots (5 rounds or truncates to 5 bits either way).
#include "game/data/game_data.h"
#include "game/race/race_hud.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/countdown_dots.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 320, kHeight = 240;

TEST_F(GpuTest, CountdownDotsShowTheDigitThreeFromTheGlyphTable)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RECT everything = {0, 0, kWidth, kHeight};
    ClearImage(&everything, 8, 8, 8);
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);
    BuildTileStrips();
    FrameContext &context = BeginFrame(0);
    g_RacePaused = 0;
    DrawStartCountdown(140);

    const std::vector<uint16_t> vram = DrawFrameAndRead(context, kWidth, kHeight);

    const uint16_t backing = vram[(size_t)89 * kWidth + 111];
    ASSERT_TRUE(backing == Pixel(0, 0, 0) || backing == Pixel(1, 1, 1)) << backing;
    ASSERT_NE(vram[(size_t)87 * kWidth + 111], backing); // the tile begins at y 88
    const int32_t wrong = WrongCountdownDots(vram, 1);
    for (int32_t r = 0; r < 16; r++) {
        for (int32_t k = 0; k < 32; k++) {
            const int32_t x = 205 - 3 * k, y = 90 + 2 * r;
            // The column between this dot and the next one right, and the
            // line below, are the backing tile's.
            EXPECT_EQ(vram[(size_t)y * kWidth + (size_t)(x + 2)], backing) << x + 2 << ", " << y;
            EXPECT_EQ(vram[(size_t)(y + 1) * kWidth + (size_t)x], backing) << x << ", " << y + 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    EndFrame();
}

} // namespace
