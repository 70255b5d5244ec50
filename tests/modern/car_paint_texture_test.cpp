// Car paint on RGBA textures: shades worked by hand, the map bytes that
// paint and those that do not, refused paints, and the colour table.
#include "modern/car_paint_texture.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

// Red channel of paint 2 (light 20, dark 12) in shades 0..6, worked by hand
// from the gradient rules and widened v * 8 | v / 4:
// 20 -> 165; 10 + (10 + 6) / 2 = 18 -> 148; 2 * 32 / 3 = 21 -> 173;
// 10 + 6 = 16 -> 132; 32 / 3 = 10 -> 82; 6 + 8 = 14 -> 115; 12 -> 99.
const uint8_t kPaint2Red[kCarPaintShades] = {165, 148, 173, 132, 82, 115, 99};

TEST(CarPaintTexture, ShadesOfEachSlot)
{
    // One texel per map byte 0..255; paint 2 in one slot, paint 12 in the other.
    const size_t count = 256;
    std::vector<uint8_t> map(count);
    for (size_t i = 0; i < count; i++) {
        map[i] = (uint8_t)i;
    }
    for (int slot = 0; slot < 2; slot++) {
        SCOPED_TRACE(slot);
        std::vector<uint8_t> rgba(count * 4);
        for (size_t i = 0; i < rgba.size(); i++) {
            rgba[i] = (uint8_t)(i * 7 + 1);
        }
        const std::vector<uint8_t> before = rgba;
        ASSERT_EQ(CarPaintApply(rgba.data(), map.data(), count, slot == 0 ? 2 : 12, slot == 0 ? 12 : 2), 1);
        const uint32_t first = slot == 0 ? 1 : 8;
        for (size_t i = 0; i < count; i++) {
            const uint8_t *texel = rgba.data() + 4 * i;
            const uint8_t *old = before.data() + 4 * i;
            EXPECT_EQ(texel[3], old[3]) << "alpha of texel " << i;
            if (i == 0 || i >= 15) {
                EXPECT_EQ(memcmp(texel, old, 4), 0) << "map byte " << i << " leaves the texel";
            } else if (i >= first && i < first + kCarPaintShades) {
                EXPECT_EQ(texel[0], kPaint2Red[i - first]) << "map byte " << i;
            }
        }
    }
}

TEST(CarPaintTexture, RefusesPaintsBeyond17)
{
    uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t map[2] = {1, 8};
    for (uint32_t paint : {18u, 255u, 0x80000000u}) {
        EXPECT_EQ(CarPaintApply(rgba, map, 2, paint, 0), 0) << paint;
        EXPECT_EQ(CarPaintApply(rgba, map, 2, 0, paint), 0) << paint;
    }
    const uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(memcmp(rgba, untouched, 8), 0) << "a refused paint writes nothing";
    EXPECT_EQ(CarPaintApply(nullptr, map, 2, 0, 0), 0);
    EXPECT_EQ(CarPaintApply(rgba, nullptr, 2, 0, 0), 0);
    EXPECT_EQ(CarPaintApply(rgba, map, 2, 17, 17), 1);
}

TEST(CarPaintTexture, ColoursAreThePrintedTable)
{
    // Light and dark 5-bit r, g, b of paints 0..17 as the paint table prints them.
    const uint8_t kTable[18][6] = {
        {19, 19, 15, 9, 9, 6},  {0, 4, 8, 0, 2, 4},     {20, 16, 2, 12, 9, 2},  {18, 18, 18, 8, 8, 8},
        {19, 10, 4, 11, 6, 2},  {6, 7, 8, 2, 3, 4},     {2, 14, 5, 0, 8, 2},    {16, 6, 4, 8, 3, 1},
        {8, 10, 16, 4, 5, 8},   {17, 4, 4, 4, 3, 3},    {4, 6, 11, 1, 2, 5},    {20, 7, 7, 10, 4, 4},
        {3, 3, 3, 1, 1, 1},     {17, 9, 15, 7, 3, 6},   {5, 6, 4, 1, 2, 0},     {19, 17, 9, 10, 8, 2},
        {12, 16, 18, 3, 6, 8},  {11, 13, 9, 4, 5, 3},
    };
    for (uint32_t paint = 0; paint < 18; paint++) {
        CarPaintColor colour;
        ASSERT_EQ(CarPaintColorGet(paint, &colour), 1);
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(colour.light[c], kTable[paint][c]) << "paint " << paint << " channel " << c;
            EXPECT_EQ(colour.dark[c], kTable[paint][3 + c]) << "paint " << paint << " channel " << c;
        }
    }
    CarPaintColor colour;
    EXPECT_EQ(CarPaintColorGet(18, &colour), 0);
}

} // namespace
