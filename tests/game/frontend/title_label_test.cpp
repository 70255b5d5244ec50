// Label plates drawn from synthetic pictures of known runs, one of each
// source: a tile per run of equal pixels, transparent and plate runs left
// out, and the plate beneath the rows for the font's and the built-in
// pictures only.
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/title_label.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/frame_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::PrimKind;

constexpr int kW = 112;
constexpr int kX = 40;
constexpr int kY = 60;

struct TileRun {
    int32_t x, y, w, h;
    uint32_t colour; // 0xBBGGRR
};

uint32_t Bgr(uint32_t r, uint32_t g, uint32_t b)
{
    return b << 16 | g << 8 | r;
}

class TitleLabelTest : public zvtest::FrameContextTest {
protected:
    // The tiles in queuing order (the walk gives them last queued first).
    static std::vector<TileRun> Draw(const TitleLabelPicture &picture, int32_t rows)
    {
        PacketTag *entry = &g_DrawBuffer->ot0[0];
        uint8_t *end = DrawTitleLabelPicture(entry, Start(), &picture, kX, kY, rows);
        EXPECT_GE(end, Start());
        return Tiles();
    }
    static std::vector<TileRun> Tiles(void)
    {
        std::vector<TileRun> runs;
        for (const zvtest::OtPacket &packet : Packets(0)) {
            const DecodedPrim prim = zvtest::DecodePacket(packet, 0);
            EXPECT_EQ(prim.kind, PrimKind::Tile);
            EXPECT_FALSE(prim.semiTransparent);
            runs.insert(runs.begin(), TileRun{prim.x, prim.y, prim.w, prim.h, prim.colour});
        }
        return runs;
    }
    static void ExpectRuns(const std::vector<TileRun> &got, const std::vector<TileRun> &expected)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].x, expected[i].x);
            EXPECT_EQ(got[i].y, expected[i].y);
            EXPECT_EQ(got[i].w, expected[i].w);
            EXPECT_EQ(got[i].h, expected[i].h);
            EXPECT_EQ(got[i].colour, expected[i].colour);
        }
    }
};

// A mod's picture: alpha 128 and above is opaque, 127 is not; no plate.
TEST_F(TitleLabelTest, ModPictureRunsStopAtTranslucentPixels)
{
    std::vector<uint8_t> rgba((size_t)kW * 16 * 4, 0);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t *p = &rgba[((size_t)y * kW + (size_t)x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    for (int x = 0; x < 10; x++) {
        set(x, 0, 200, 10, 20, 255);
        set(x + 10, 0, 200, 10, 20, 127);
        set(x + 20, 0, 200, 10, 20, 128);
    }
    set(30, 0, 1, 2, 3, 255);
    for (int x = 0; x < kW; x++) {
        set(x, 15, 0, 90, 0, 200);
    }
    TitleLabelPicture picture = {};
    picture.rgba = rgba.data();
    picture.background = -1;
    ExpectRuns(Draw(picture, 16), {{kX, kY, 10, 1, Bgr(200, 10, 20)},
                                   {kX + 20, kY, 10, 1, Bgr(200, 10, 20)},
                                   {kX + 30, kY, 1, 1, Bgr(1, 2, 3)},
                                   {kX, kY + 15, kW, 1, Bgr(0, 90, 0)}});
}

// The font's picture: plate-coloured runs are left out and one tile of the
// plate is queued after the rows, as high as the rows drawn.
TEST_F(TitleLabelTest, FontPictureRunsOverItsPlate)
{
    std::vector<uint8_t> rgb((size_t)kW * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = rgb[i + 1] = rgb[i + 2] = 120;
    }
    auto set = [&](int x, int y, uint8_t v) {
        uint8_t *p = &rgb[((size_t)y * kW + (size_t)x) * 3];
        p[0] = p[1] = p[2] = v;
    };
    set(0, 0, 152);
    set(kW - 1, 0, 72);
    for (int x = 40; x < 50; x++) {
        set(x, 3, 8);
    }
    set(50, 3, 48);
    set(51, 3, 48);
    TitleLabelPicture picture = {};
    picture.rgb = rgb.data();
    picture.background = 0x787878;
    ExpectRuns(Draw(picture, 16), {{kX, kY, 1, 1, Bgr(152, 152, 152)},
                                   {kX + kW - 1, kY, 1, 1, Bgr(72, 72, 72)},
                                   {kX + 40, kY + 3, 10, 1, Bgr(8, 8, 8)},
                                   {kX + 50, kY + 3, 2, 1, Bgr(48, 48, 48)},
                                   {kX, kY, kW, 16, Bgr(120, 120, 120)}});
}

// A built-in picture: 4-bit indices through the palette, 15-bit colours
// widened by shifting (palette 0's index 1 0xCE73 is grey 152, index 2
// 0xC631 grey 136; palette 1's index 1 0xB9DF is 248, 112, 112 and index 2
// 0xB19D 232, 96, 96).
int32_t SyntheticIndex(int32_t picture, int32_t x, int32_t y)
{
    (void)picture;
    if (y == 1 && x >= 5 && x < 8) {
        return 1;
    }
    if (y == 1 && x == 8) {
        return 2;
    }
    if (y == 2 && x >= 100) {
        return 1;
    }
    return 4;
}

TEST_F(TitleLabelTest, BuiltInPictureThroughThePalette)
{
    struct Case {
        int32_t selected, rows;
        std::vector<TileRun> expected;
    };
    const Case cases[] = {
        {0, 16,
         {{kX + 5, kY + 1, 3, 1, Bgr(152, 152, 152)},
          {kX + 8, kY + 1, 1, 1, Bgr(136, 136, 136)},
          {kX + 100, kY + 2, 12, 1, Bgr(152, 152, 152)},
          {kX, kY, kW, 16, Bgr(120, 120, 120)}}},
        {1, 2,
         {{kX + 5, kY + 1, 3, 1, Bgr(248, 112, 112)},
          {kX + 8, kY + 1, 1, 1, Bgr(232, 96, 96)},
          {kX, kY, kW, 2, Bgr(208, 80, 72)}}},
        // 17 rows are drawn as 16; none at all draws nothing.
        {0, 17,
         {{kX + 5, kY + 1, 3, 1, Bgr(152, 152, 152)},
          {kX + 8, kY + 1, 1, 1, Bgr(136, 136, 136)},
          {kX + 100, kY + 2, 12, 1, Bgr(152, 152, 152)},
          {kX, kY, kW, 16, Bgr(120, 120, 120)}}},
        {0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " rows " + std::to_string(c.rows));
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        TitleLabelPicture picture = {};
        picture.indexAt = SyntheticIndex;
        picture.selected = c.selected;
        // The plate: palette 0's index 4 0xBDEF is grey 120; palette 1's
        // 0xA55A is 208, 80, 72.
        picture.background = c.selected ? 0xD05048 : 0x787878;
        ExpectRuns(Draw(picture, c.rows), c.expected);
    }
}

// The drawer's own limits: an entry above 6 or no rows draws nothing; the
// real label pictures are drawn whatever source has them.
TEST_F(TitleLabelTest, LabelsOutsideTheMenuDrawNothing)
{
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    EXPECT_EQ(DrawTitleMenuLabel(entry, Start(), 7, kX, kY, 16, 0), Start());
    EXPECT_EQ(DrawTitleMenuLabel(entry, Start(), -1, kX, kY, 16, 0), Start());
    EXPECT_EQ(DrawTitleMenuLabel(entry, Start(), 0, kX, kY, 0, 0), Start());
    EXPECT_TRUE(Packets(0).empty());
    for (int32_t label = 0; label < kMainMenuEntryCount; label++) {
        SCOPED_TRACE(label);
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        DrawTitleMenuLabel(entry, Start(), label, kX, kY, 16, label == 2);
        const std::vector<TileRun> runs = Tiles();
        ASSERT_FALSE(runs.empty());
        for (const TileRun &run : runs) {
            EXPECT_GE(run.x, kX);
            EXPECT_LE(run.x + run.w, kX + kW);
            EXPECT_GE(run.y, kY);
            EXPECT_LE(run.y + run.h, kY + 16);
        }
    }
}

} // namespace
