// One frame of the graphics path end to end: an ordering table built with
// the GPU library's calls, drawn through the GP0 queue and the rasteriser,
// the display set up with the library's display environment, presented by
// VSync in a real window and read back from the X server. The expected
// picture is worked by hand: overlapping tiles, the last drawn on top,
// each pixel shown 2 x 2. The colours are ones a 5-bit channel shows
// exactly (0, 82, 165, 255 for 0, 10, 20, 31), so the picture is the same
// whether drawing keeps 8 bits a channel or the console's 5.
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/window/window_test_kit.h"

namespace {

using namespace zvwin;

int QuietPrintf(const char *, ...)
{
    return 0;
}

struct Box {
    int16_t x, y, w, h;
    uint8_t r, g, b;
    bool covers(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    uint16_t pixel() const { return (uint16_t)((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10); }
};

void Fill(TilePacket *tile, const Box &box)
{
    SetTile(tile);
    tile->r0 = box.r;
    tile->g0 = box.g;
    tile->b0 = box.b;
    tile->x0 = box.x;
    tile->y0 = box.y;
    tile->w = box.w;
    tile->h = box.h;
}

TEST_F(WindowTest, AnOrderingTableIsDrawnAndPresentedInTheWindow)
{
    GPU_printf = QuietPrintf;
    ResetGraph(0);
    DrawEnv draw;
    SetDefDrawEnv(&draw, 0, 0, 320, 240);
    draw.dtd = 0;
    draw.isbg = 0;
    PutDrawEnv(&draw);

    // Drawn in this order: background, yellow, red, green. Within one slot
    // the primitive added last is drawn first.
    const Box background = {0, 0, 320, 240, 0, 82, 165};
    const Box red = {32, 24, 128, 96, 255, 0, 0};
    const Box yellow = {120, 100, 60, 40, 255, 255, 82};
    const Box green = {96, 72, 128, 96, 0, 255, 0};
    TilePacket tiles[4];
    PacketTag ot[4];
    ClearOTagR(ot, 4);
    Fill(&tiles[0], background);
    AddPrim(&ot[3], &tiles[0]);
    Fill(&tiles[1], red);
    AddPrim(&ot[2], &tiles[1]);
    Fill(&tiles[2], yellow);
    AddPrim(&ot[2], &tiles[2]);
    Fill(&tiles[3], green);
    AddPrim(&ot[1], &tiles[3]);
    DrawOTag(&ot[3]);
    DrawSync(0);

    DispEnv display;
    SetDefDispEnv(&display, 0, 0, 320, 240);
    PutDispEnv(&display);
    SetDispMask(1);
    ASSERT_EQ(Tesk_VideoSetAspectMode(1), 0);
    for (int i = 0; i < 2; i++) {
        VSync(0);
    }
    SDL_WaitForGPUIdle(g_platform.device);

    std::string error;
    const Grab grab = GrabWindow(&error);
    ASSERT_FALSE(grab.pixels.empty()) << error;
    const Box order[] = {green, red, yellow, background}; // topmost first
    EXPECT_TRUE(WindowMatches(grab, 640, 480, [&](int32_t x, int32_t y) {
        for (const Box &box : order) {
            if (box.covers(x / 2, y / 2)) {
                return ScreenColour(box.pixel());
            }
        }
        return Rgb{255, 0, 255};
    }));
}

} // namespace
