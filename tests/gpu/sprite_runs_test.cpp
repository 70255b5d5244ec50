// Opaque textured rectangles on the software GPU driver: every pixel inside
// the drawing area takes the console's texel, u + column and v + row through
// 8 bits, drawn by the correction runs alone where they cover what the
// rectangle's own quad would draw. Expected pictures and run counts are
// worked by hand from the console's rules.
#include "tests/gpu/gpu_test_kit.h"

#include <stdlib.h>

#include <vector>

namespace {

using namespace zvgpu;

constexpr uint32_t At(int32_t x, int32_t y)
{
    return (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF);
}

constexpr uint16_t kBackground = 0x0421;

// A raw opaque sprite of variable size.
int PushSprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v)
{
    return PushWords({0x65000000, At(x, y), (uint32_t)(v << 8 | u), (uint32_t)(h << 16 | w)});
}

struct SpriteCase {
    const char *name;
    int32_t areaLeft, areaTop, areaRight, areaBottom;
    int32_t offsetX, offsetY;
    int32_t x, y; // packet position
    int32_t w, h, u, v;
    bool reference, mask;
    int32_t runs; // queued
    bool quad;    // the rectangle's own quad queued too
};

// The window read back: x 0..95, y 288..351.
constexpr int32_t kLeft = 0, kTop = 288, kWidth = 96, kHeight = 64;

TEST_F(GpuTest, SpritesDrawTheConsolesEightBitTexelsInsideTheAreaOnce)
{
    LoadTexelPage();
    // 12 x 4 at (20, 300) from (250, 254): each row is u 250..255 then
    // 0..5, two runs; v runs 254, 255, 0, 1.
    const SpriteCase cases[] = {
        {"across u 255 and v 255", 0, 0, 1023, 511, 0, 0, 20, 300, 12, 4, 250, 254, false, false, 8, false},
        {"area's left at 24", 24, 0, 1023, 511, 0, 0, 20, 300, 12, 4, 250, 254, false, false, 8, false},
        {"area's right at 25", 0, 0, 25, 511, 0, 0, 20, 300, 12, 4, 250, 254, false, false, 4, false},
        {"area's top at 302", 0, 302, 1023, 511, 0, 0, 20, 300, 12, 4, 250, 254, false, false, 4, false},
        {"area's bottom at 300", 0, 0, 1023, 300, 0, 0, 20, 300, 12, 4, 250, 254, false, false, 2, false},
        {"area on all four sides", 22, 301, 29, 302, 0, 0, 20, 300, 12, 4, 250, 254, false, false, 4, false},
        {"drawing offset", 0, 0, 1023, 511, 16, 290, 4, 10, 12, 4, 250, 254, false, false, 8, false},
        {"reference pixels", 0, 0, 1023, 511, 0, 0, 20, 300, 12, 4, 250, 254, true, false, 48, false},
        {"mask set and checked", 0, 0, 1023, 511, 0, 0, 20, 300, 12, 4, 250, 254, false, true, 8, false},
        {"outside the area", 40, 0, 1023, 511, 0, 0, 20, 300, 12, 4, 250, 254, false, false, 0, true},
    };
    for (const SpriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reference) {
            setenv("TESK_REFERENCE_CORRECTION_PIXELS", "1", 1);
            Draw_ResetSwitchesForTests();
        }
        Draw_SetMask(c.mask ? 1 : 0, c.mask ? 1 : 0);
        Draw_SetAreaStart(c.areaLeft, c.areaTop);
        Draw_SetAreaEnd(c.areaRight, c.areaBottom);
        Draw_SetOffset(c.offsetX, c.offsetY);
        FillVram(kLeft, kTop, kWidth, kHeight, kBackground);
        Draw_FlushBuffer();
        ASSERT_EQ(PushSprite(c.x, c.y, c.w, c.h, c.u, c.v), 4);
        EXPECT_EQ(g_batch.nVertices, 4 * c.runs + (c.quad ? 4 : 0));
        const std::vector<uint16_t> got = ReadVram(kLeft, kTop, kWidth, kHeight);
        unsetenv("TESK_REFERENCE_CORRECTION_PIXELS");
        Draw_ResetSwitchesForTests();
        Draw_SetMask(0, 0);
        Draw_SetOffset(0, 0);

        const int32_t x0 = c.x + c.offsetX, y0 = c.y + c.offsetY;
        std::vector<uint16_t> want((size_t)kWidth * kHeight, kBackground);
        for (int32_t y = kTop; y < kTop + kHeight; y++) {
            for (int32_t x = kLeft; x < kLeft + kWidth; x++) {
                if (x >= x0 && x < x0 + c.w && y >= y0 && y < y0 + c.h && x >= c.areaLeft && x <= c.areaRight &&
                    y >= c.areaTop && y <= c.areaBottom) {
                    want[(size_t)(y - kTop) * kWidth + (x - kLeft)] =
                        PageTexel((c.u + x - x0) & 255, (c.v + y - y0) & 255);
                }
            }
        }
        EXPECT_TRUE(PixelsEqual(want, got, kWidth, kHeight, kLeft, kTop));
        if (c.runs == 8 && !c.reference) {
            // The wrap itself: u 255 then u 0 along row 300 (v 254), and
            // v 1 on row 303.
            const auto at = [&](int32_t x, int32_t y) { return got[(size_t)(y - kTop) * kWidth + (x - kLeft)]; };
            EXPECT_EQ(at(25, 300), 0xFEFF);
            EXPECT_EQ(at(26, 300), 0xFE00);
            EXPECT_EQ(at(31, 303), 0x8105);
        }
    }
}

// At scale factor 2 console pixel p is target pixels 2p and 2p + 1 and the
// scissor starts at target 2 x left, so a sprite cut by the area's left is
// drawn by its runs alone, as at factor 1: every target pixel of the quad
// inside the scissor is a run's, two a console pixel.
TEST_F(GpuTest, AtScaleTwoASpriteCutByTheAreasLeftIsDrawnByItsRunsAlone)
{
    g_gpu.setInternalRes = 2;
    ApplyPendingInternalRes();
    ASSERT_EQ(g_gpu.internalRes, 2);
    LoadTexelPage();
    Draw_SetAreaStart(24, 296);
    Draw_SetAreaEnd(95, 351);
    FillVram(kLeft, kTop, kWidth, kHeight, kBackground);
    struct Case {
        int32_t x, y, u;
        int32_t first, last; // target columns drawn on rows 2y and 2y + 1
    };
    const Case cases[] = {
        {30, 300, 10, 60, 75}, // inside the area
        {20, 310, 20, 48, 55}, // from the area's left at 24
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        Draw_FlushBuffer();
        ASSERT_EQ(PushSprite(c.x, c.y, 8, 1, c.u, 0), 4);
        EXPECT_EQ(g_batch.nVertices, 4) << "one run and no quad";
        const std::vector<uint16_t> got = ReadScaledVram(0, 2 * c.y, 2 * kWidth, 2);
        std::vector<uint16_t> want(2 * 2 * kWidth, kBackground);
        for (int32_t x = c.first; x <= c.last; x++) {
            want[(size_t)x] = PageTexel(c.u + x / 2 - c.x, 0);
            want[(size_t)(2 * kWidth + x)] = want[(size_t)x];
        }
        EXPECT_TRUE(PixelsEqual(want, got, 2 * kWidth, 2, 0, 2 * c.y));
    }
    g_gpu.setInternalRes = 1;
    ApplyPendingInternalRes();
}

} // namespace
