// One frame per frame context end to end: the 240-line display set-up, one
// tile queued through the primitive buffer's room check, the context's
// environments put, its ordering tables drawn and synced, then video memory
// read back through the GPU library. Each context draws into its own half,
// clipped to it, and displays the other half.
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgame;
using namespace zvgpu;

constexpr int16_t kWidth = 384, kHeight = 480; // the display area and a margin right of it

struct Tile {
    int16_t x, y, w, h;
};

// Queues the tiles into ordering table 0 of the context, draws the frame as
// the main loop does and returns the video memory the test looks at.
std::vector<uint16_t> DrawFrame(int32_t parity, const std::vector<Tile> &tiles, uint8_t r, uint8_t g, uint8_t b)
{
    FrameContext &context = BeginFrame(parity);
    for (const Tile &t : tiles) {
        TilePacket *tile = RenderStateNew<TilePacket>();
        EXPECT_NE(tile, nullptr);
        if (tile == nullptr) {
            continue;
        }
        SetTile(tile);
        tile->r0 = r, tile->g0 = g, tile->b0 = b;
        tile->x0 = t.x, tile->y0 = t.y, tile->w = t.w, tile->h = t.h;
        AddPrim(&context.ot0[0], tile);
    }
    return DrawFrameAndRead(context, kWidth, kHeight);
}

void Paint(std::vector<uint16_t> &pixels, int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t value)
{
    zvgame::Paint(pixels, kWidth, x0, y0, w, h, value);
}

TEST_F(GpuTest, EachFrameContextDrawsTheHalfTheOtherDisplays)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RECT everything = {0, 0, kWidth, kHeight};
    ClearImage(&everything, 8, 8, 8);
    ASSERT_EQ(SetupDisplay240(kBackgroundR, kBackgroundG, kBackgroundB), 240);

    // A tile inside, and one across the bottom-right corner of the 320 x 240
    // area, which the drawing area clips.
    const std::vector<Tile> tiles = {{10, 20, 30, 40}, {300, 230, 40, 20}};
    std::vector<uint16_t> expected((size_t)kWidth * kHeight, kUntouched);

    // Context 0 draws the upper half and shows the lower one.
    std::vector<uint16_t> vram = DrawFrame(0, tiles, 0xFF, 0, 0);
    Paint(expected, 0, 0, 320, 240, kBackground);
    Paint(expected, 10, 20, 30, 40, Pixel(31, 0, 0));
    Paint(expected, 300, 230, 20, 10, Pixel(31, 0, 0));
    EXPECT_TRUE(PixelsEqual(expected, vram, kWidth, kHeight));
    VideoCaptureState state = {};
    ASSERT_EQ(Tesk_VideoGetCaptureState(&state), 0);
    EXPECT_EQ(state.drawLeft, 0);
    EXPECT_EQ(state.drawTop, 0);
    EXPECT_EQ(state.drawWidth, 320);
    EXPECT_EQ(state.drawHeight, 240);
    EXPECT_EQ(state.displayLeft, 0);
    EXPECT_EQ(state.displayTop, 240);

    // Context 1 draws the lower half through its drawing offset, leaves the
    // upper half as context 0 drew it and shows it.
    vram = DrawFrame(1, tiles, 0, 0xFF, 0);
    Paint(expected, 0, 240, 320, 240, kBackground);
    Paint(expected, 10, 260, 30, 40, Pixel(0, 31, 0));
    Paint(expected, 300, 470, 20, 10, Pixel(0, 31, 0));
    EXPECT_TRUE(PixelsEqual(expected, vram, kWidth, kHeight));
    ASSERT_EQ(Tesk_VideoGetCaptureState(&state), 0);
    EXPECT_EQ(state.drawTop, 240);
    EXPECT_EQ(state.drawHeight, 240);
    EXPECT_EQ(state.displayLeft, 0);
    EXPECT_EQ(state.displayTop, 0);

    EndFrame();
}

} // namespace
