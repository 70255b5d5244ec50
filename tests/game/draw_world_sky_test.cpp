// The sky: its grid measured by hand for a few cameras, and the tiles,
// bands and ground band it queues, read back through the walker. With roll
// 0 a tile step is 64 pixels across and 128 down, so every corner below is
// worked from the anchors in whole pixels.
#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/track/env_script.h"
#include "game/track/environment.h"
#include "render/game_render_world.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using zvtest::Colour;
using zvtest::UvClut;
using zvtest::Xy;

TEST(SkyLayout, GridsWorkedByHand)
{
    struct Row {
        const char *name;
        int32_t y, pitch, yaw, roll, mirror, course;
        SkyGrid expected;
    };
    const Row rows[] = {
        // w = -1, k = 0, first column 512 >> 7.
        {"level", 6000, 0, 0, 0, 0, 0, {-24576, -2304, -24576, -22784, 16384, 0, 0, 32768, 4}},
        // Roll a quarter turn in mirror-course mode: the steps turn, y from
        // the yaw term (k = 14).
        {"rolled", 6000, 0, 100, 1024, 1, 1, {7936, 99840, -12544, 99840, 0, -16384, 32768, 0, 3}},
        // The mirror view: pitch negated, h = 10, w = 44, centre row 36.
        {"mirror view", 6320, 100, 0, 0, 1, 0, {-24576, -12288, -24576, -32768, 16384, 0, 0, 32768, 4}},
        // Yaw 3700 + 512 wraps to 116: k = 58, column 0.
        {"yaw wrap", 6000, 0, 3700, 0, 0, 0, {-39424, -2304, -39424, -22784, 16384, 0, 0, 32768, 0}},
        // Mirrored yaw -600 + 512 wraps to 4008: k = 20, column 31.
        {"mirrored yaw", 6000, 0, 600, 0, 1, 1, {-29696, -2304, -29696, -22784, 16384, 0, 0, 32768, 31}},
        // Pitch 4093 is -3; h = -10 / 32 = 0 and -1 / 2 = 0 toward zero.
        {"truncation", 5990, 4093, 0, 0, 0, 0, {-24576, -2048, -24576, -22528, 16384, 0, 0, 32768, 4}},
        // Pitch 4196 is 100 as 12 bits: w = -51.
        {"pitch wrap", 6000, 4196, 0, 0, 0, 0, {-24576, -15104, -24576, -35584, 16384, 0, 0, 32768, 4}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SkyGrid grid;
        memset(&grid, 0x5A, sizeof(grid));
        MeasureSkyGridLayout(row.y, row.pitch, row.yaw, row.roll, row.mirror, row.course, &grid);
        EXPECT_EQ(memcmp(&grid, &row.expected, sizeof(grid)), 0)
            << grid.anchor0X << " " << grid.anchor0Y << " " << grid.anchor1X << " " << grid.anchor1Y << " "
            << grid.acrossX << " " << grid.acrossY << " " << grid.downX << " " << grid.downY << " "
            << grid.firstColumn;
    }
}

// The tile texture corners as given for the game's sky page.
const uint8_t kTileUv[8][8] = {
    {0, 0, 64, 0, 0, 127, 64, 127},         {64, 0, 128, 0, 64, 127, 128, 127},
    {128, 0, 192, 0, 128, 127, 192, 127},   {192, 0, 255, 0, 192, 127, 255, 127},
    {0, 128, 64, 128, 0, 255, 64, 255},     {64, 128, 128, 128, 64, 255, 128, 255},
    {128, 128, 192, 128, 128, 255, 192, 255}, {192, 128, 255, 128, 192, 255, 255, 255},
};

std::vector<uint32_t> Tile(int32_t x, int32_t y, int32_t tile)
{
    const uint8_t *uv = kTileUv[tile];
    return {Colour(0x2C, 128, 128, 128), Xy(x, y),           UvClut(uv[0], uv[1], 0x798E),
            Xy(x + 64, y),               UvClut(uv[2], uv[3], 24), Xy(x, y + 128),
            UvClut(uv[4], uv[5], 0),     Xy(x + 64, y + 128), UvClut(uv[6], uv[7], 0)};
}

struct Rgb {
    uint32_t r, g, b;
};

// A band from x 0 across 512 pixels, rows top..bottom, shaded top to bottom.
std::vector<uint32_t> Band(int32_t x, int32_t top, int32_t bottom, Rgb upper, Rgb lower)
{
    return {Colour(0x38, upper.r, upper.g, upper.b), Xy(x, top),    Colour(0, upper.r, upper.g, upper.b),
            Xy(x + 512, top),                        Colour(0, lower.r, lower.g, lower.b), Xy(x, bottom),
            Colour(0, lower.r, lower.g, lower.b),    Xy(x + 512, bottom)};
}

std::vector<uint32_t> Flat(int32_t x, int32_t top, int32_t bottom, Rgb colour)
{
    return {Colour(0x28, colour.r, colour.g, colour.b), Xy(x, top), Xy(x + 512, top), Xy(x, bottom),
            Xy(x + 512, bottom)};
}

class SkyDrawTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        m_savedCamera = g_Camera;
        m_savedRowBase = g_SkyRowBase;
        m_savedColours = g_EnvironmentColors;
        m_savedCourse = g_CourseIndex;
        m_savedMirrorMode = g_MirrorMode;
        memcpy(m_savedMap, g_SkyTileMap, sizeof(m_savedMap));
        g_Camera = GameCamera{};
        g_Camera.y = 6000;
        g_SkyRowBase = 0;
        g_CourseIndex = 0;
        g_MirrorMode = 0;
        g_RenderState.mirrorFlag = 0;
        g_RenderState.screen = {0, 0, 320, 240};
        for (int32_t n = 0; n < kEnvColorSlots; n++) {
            g_EnvironmentColors.slot[n].current = {(uint8_t)(10 * n + 1), (uint8_t)(10 * n + 2),
                                                    (uint8_t)(10 * n + 3), 0};
        }
    }
    void TearDown() override
    {
        g_Camera = m_savedCamera;
        g_SkyRowBase = m_savedRowBase;
        g_EnvironmentColors = m_savedColours;
        g_CourseIndex = m_savedCourse;
        g_MirrorMode = m_savedMirrorMode;
        memcpy(g_SkyTileMap, m_savedMap, sizeof(m_savedMap));
        FrameContextTest::TearDown();
    }
    static Rgb Slot(int32_t n)
    {
        return {(uint32_t)(10 * n + 1), (uint32_t)(10 * n + 2), (uint32_t)(10 * n + 3)};
    }
    // The packets of entries 703 and 702, in drawing order.
    void Draw(std::vector<zvtest::OtPacket> *sky, std::vector<zvtest::OtPacket> *ground)
    {
        UseContext(1);
        DrawSkyBackground(&g_Camera);
        for (const zvtest::OtPacket &packet : Packets()) {
            ASSERT_TRUE(packet.entry == 703 || packet.entry == 702) << packet.entry;
            (packet.entry == 703 ? sky : ground)->push_back(packet);
        }
    }

private:
    GameCamera m_savedCamera;
    int32_t m_savedRowBase = 0;
    EnvironmentColors m_savedColours;
    int32_t m_savedCourse = 0;
    int32_t m_savedMirrorMode = 0;
    uint16_t m_savedMap[kSkyMapRows][kSkyMapColumns];
};

// Anchor 0 at (-96, -9), anchor 1 at (-96, -89), first column 4.
TEST_F(SkyDrawTest, OneTileRowAndShadedBandsWithoutARowBase)
{
    std::vector<zvtest::OtPacket> sky, ground;
    Draw(&sky, &ground);
    ASSERT_EQ(sky.size(), 28u);
    ASSERT_EQ(ground.size(), 1u);
    // Queued last, drawn first: the ground in slot 4 one step deep, then
    // bands C, B and A, then the tiles from the last to the first.
    EXPECT_EQ(sky[0].words, Flat(-96, 119, 247, Slot(4)));
    EXPECT_EQ(sky[1].words, Band(-96, -393, -137, Rgb{0, 0, 16}, Slot(1)));
    EXPECT_EQ(sky[2].words, Band(-96, -137, -9, Slot(1), Slot(2)));
    EXPECT_EQ(sky[3].words, Band(-96, -9, 119, Slot(2), Slot(3)));
    for (int32_t k = 0; k < 24; k++) {
        SCOPED_TRACE(k);
        // Column 4 - 8 + k of map row 0, whose tiles run 0..7 twice.
        EXPECT_EQ(sky[4 + (size_t)(23 - k)].words, Tile(-96 + (k - 8) * 64, -89, (k - 4) & 7));
    }
    EXPECT_EQ(ground[0].words, Band(-96, 119, 247, Slot(7), Slot(8)));
}

TEST_F(SkyDrawTest, FourTileRowsWithARowBase)
{
    struct Row {
        int32_t base, row, k;
        int32_t x, y, tile;
    };
    const Row rows[] = {
        {1, 0, 9, -32, -9, 5},    // map row 1, column 5
        {1, 1, 0, -608, -137, 0}, // map row 2, column 12
        {1, 3, 23, 864, -393, 7}, // map row 2, column (4 - 8 + 23) mod 16 = 3
        {4, 0, 1, -544, -9, 1},   // map row 4, column 13
        {4, 1, 1, -544, -137, 0}, // map row 5 lies past the map: tile 0
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "base " << row.base << " row " << row.row << " tile " << row.k);
        g_SkyRowBase = row.base;
        std::vector<zvtest::OtPacket> sky, ground;
        Draw(&sky, &ground);
        ASSERT_EQ(sky.size(), 97u);
        ASSERT_EQ(ground.size(), 1u);
        EXPECT_EQ(sky[0].words, Flat(-96, 119, 247, Slot(4)));
        EXPECT_EQ(sky[1 + (size_t)(3 - row.row) * 24 + (size_t)(23 - row.k)].words, Tile(row.x, row.y, row.tile));
    }
    // A tile number past the tile set draws tile 0.
    g_SkyRowBase = 1;
    g_SkyTileMap[1][13] = 9;
    std::vector<zvtest::OtPacket> sky, ground;
    Draw(&sky, &ground);
    ASSERT_EQ(sky.size(), 97u);
    EXPECT_EQ(sky[1 + 3 * 24 + 22].words, Tile(-544, -9, 0));
}

TEST_F(SkyDrawTest, GroundBandByCourseAndScreenBottom)
{
    struct Row {
        int32_t course, bottom;
        int32_t steps; // 0: the deep quad is skipped
    };
    const Row rows[] = {{0, 240, 1}, {0, 480, 3}, {0, 1000, 7}, {0, 2000, 0}, {10, 240, 1},
                        {2, 240, 1}, {6, 480, 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "course " << row.course << " bottom " << row.bottom);
        g_CourseIndex = row.course;
        g_RenderState.screen.bottom = (int16_t)row.bottom;
        std::vector<zvtest::OtPacket> sky, ground;
        Draw(&sky, &ground);
        const bool ownGround = row.course < 8 && (row.course & 3) == 2;
        if (ownGround) {
            ASSERT_EQ(ground.size(), 0u);
            ASSERT_EQ(sky.size(), 28u);
            EXPECT_EQ(sky[0].words, Band(-96, 119, 119 + 128 * row.steps, Slot(5), Slot(6)));
            continue;
        }
        ASSERT_EQ(ground.size(), 1u);
        EXPECT_EQ(ground[0].words, Band(-96, 119, 247, Slot(7), Slot(8)));
        if (row.steps == 0) {
            EXPECT_EQ(sky.size(), 27u);
            EXPECT_EQ(sky[0].code, 0x38u);
            continue;
        }
        ASSERT_EQ(sky.size(), 28u);
        EXPECT_EQ(sky[0].words, Flat(-96, 119, 119 + 128 * row.steps, Slot(4)));
    }
}

// Camera y -58000: w = 999, anchor 0 at row 991. Band A (991..1119), the
// tiles (911..1039) and the ground reach past row 1023 and are skipped;
// bands B and C are drawn.
TEST_F(SkyDrawTest, QuadsWithCornersPastElevenBitsAreSkipped)
{
    g_Camera.y = -58000;
    std::vector<zvtest::OtPacket> sky, ground;
    Draw(&sky, &ground);
    EXPECT_TRUE(ground.empty());
    ASSERT_EQ(sky.size(), 2u);
    EXPECT_EQ(sky[0].words, Band(-96, 607, 863, Rgb{0, 0, 16}, Slot(1)));
    EXPECT_EQ(sky[1].words, Band(-96, 863, 991, Slot(1), Slot(2)));
}

} // namespace
