// The 2D replay on the processor, from packets built by hand with the
// console's command words: which vertices, colours, texels, attributes and
// batches each primitive gives, and what the environment words, the
// overscan and the sky cameras change.
#include "modern/modern_overlay.h"
#include "render/frame_capture.h"
#include "render/render_world.h"

#include <gtest/gtest.h>

#include <math.h>
#include <vector>

namespace {

// 426.6667 is 240 x 16 / 9, and the band on each side is (426.6667 - 320) / 2 = 53.33 logical
// units.
constexpr float kWide = 426.6667f, kBand = 53.333344f; // 16:9 logical width and overscan

// A packet of the given words in the given table; skyTile -1 marks it as not part of the sky,
// which the sky quad builder turns down.
CapturePacket Packet(std::vector<uint32_t> words, uint8_t table = 0, uint8_t flags = 0)
{
    CapturePacket p{};
    p.table = table;
    p.flags = flags;
    p.skyTile = -1;
    p.wordCount = (uint8_t)words.size();
    for (size_t i = 0; i < words.size(); i++) {
        p.words[i] = words[i];
    }
    return p;
}

// x goes in the low half and y in the high half, each cut to 16 bits, so Xy(10, 20) is 0x0014000A
// and a negative coordinate keeps only its low 16 bits.
constexpr uint32_t Xy(int32_t x, int32_t y)
{
    return (uint32_t)(uint16_t)y << 16 | (uint16_t)x;
}

struct Point {
    float x, y;
};

// Every test starts from an empty batch list and a fresh state, on a 320-wide logical screen with
// no overscan drawn into a 320 x 240 target; tests that loop call SetUp and TearDown again so each
// row starts from empty.
class OverlayReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ModernOverlayBatchesAllocate(&m_list, 4000, 64), 1);
        ModernOverlayBatchesReset(&m_list, 0, 1);
        ModernOverlayStateInit(&m_state, 0);
        m_replay = OverlayReplay{&m_list, 320.0f, 0.0f, 320, 240, 0, -1, 0.0f, nullptr, nullptr};
    }
    void TearDown() override { ModernOverlayBatchesRelease(&m_list); }
    void UseSixteenByNine(void)
    {
        m_replay.logicalWidth = kWide;
        m_replay.overscan = kBand;
        m_replay.targetWidth = 1706;
        m_replay.targetHeight = 960;
    }
    void Replay(const CapturePacket &packet) { ModernReplay2DPacket(&m_replay, &packet, &m_state); }
    // A vertex back in logical units.
    Point At(uint32_t i) const
    {
        const OverlayVertex &v = m_list.vertices[i];
        // Undoes the clip-space mapping: x runs from -1 at the band's left edge to 1 at its right,
        // y from 1 at the top to -1 at logical row 240, so on the default screen a vertex at clip
        // (0, 0) is (160, 120).
        return {(v.x + 1.0f) * m_replay.logicalWidth / 2.0f - m_replay.overscan, (1.0f - v.y) * 120.0f};
    }
    OverlayBatchList m_list{};
    OverlayState m_state{};
    OverlayReplay m_replay{};
};

// Corners in the order of a quad's two triangles: 0 1 2, 1 3 2.
constexpr int kQuadCorner[6] = {0, 1, 2, 1, 3, 2};

TEST_F(OverlayReplayTest, Polygons)
{
    struct Corner {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    const struct {
        const char *name;
        std::vector<uint32_t> words;
        uint32_t attribute, palette;
        std::vector<Corner> corners; // in the packet's order
    } rows[] = {
        {"flat triangle F3", {0x20102030, Xy(10, 20), Xy(30, 20), Xy(10, 40)}, 0x8000 | 0x25, 0,
         {{10, 20, 0x30, 0x20, 0x10, 255, 0, 0}, {30, 20, 0x30, 0x20, 0x10, 255, 0, 0},
          {10, 40, 0x30, 0x20, 0x10, 255, 0, 0}}},
        {"semi flat textured quad FT4: page from the second texture word",
         {0x2E405060, Xy(0, 0), 0x7893'1008, Xy(16, 0), 0x0115'1018, Xy(0, 16), 0x0000'2008, Xy(16, 16), 0x0000'2018},
         0x115, 0x7893,
         {{0, 0, 0x60, 0x50, 0x40, 0, 8, 16}, {16, 0, 0x60, 0x50, 0x40, 0, 24, 16},
          {0, 16, 0x60, 0x50, 0x40, 0, 8, 32}, {16, 16, 0x60, 0x50, 0x40, 0, 24, 32}}},
        {"gouraud quad G4", {0x38000010, Xy(1, 2), 0x00002000, Xy(3, 4), 0x00300000, Xy(5, 6), 0x00404040, Xy(7, 8)},
         0x8000 | 0x25, 0,
         {{1, 2, 0x10, 0, 0, 255, 0, 0}, {3, 4, 0, 0x20, 0, 255, 0, 0}, {5, 6, 0, 0, 0x30, 255, 0, 0},
          {7, 8, 0x40, 0x40, 0x40, 255, 0, 0}}},
        {"raw gouraud textured quad GT4 takes the neutral colour",
         {0x3D112233, Xy(0, 0), 0x0001'0000, 0x00445566, Xy(8, 0), 0x0002'0008, 0x00778899, Xy(0, 8), 0x0800,
          0x00AABBCC, Xy(8, 8), 0x0808},
         0x002, 0x0001,
         {{0, 0, 128, 128, 128, 255, 0, 0}, {8, 0, 128, 128, 128, 255, 8, 0}, {0, 8, 128, 128, 128, 255, 0, 8},
          {8, 8, 128, 128, 128, 255, 8, 8}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp runs again so that each row's vertices start at index 0.
        SetUp();
        // The untextured rows expect attribute 0x8000 | 0x25: the low bits of this mode word
        // together with the 0x8000 flag the untextured ones carry; the textured rows take theirs
        // from the packet.
        ModernOverlayStateApplyWord(&m_state, 0xE1000025); // the untextured ones' draw mode
        Replay(Packet(row.words));
        const bool quad = row.corners.size() == 4;
        ASSERT_EQ(m_list.vertexCount, quad ? 6u : 3u);
        for (uint32_t i = 0; i < m_list.vertexCount; i++) {
            // A quad gives six vertices, two triangles, so vertex i is the packet's corner
            // kQuadCorner[i]; a triangle's vertices keep the packet's order.
            const Corner &c = row.corners[quad ? kQuadCorner[i] : i];
            const OverlayVertex &v = m_list.vertices[i];
            EXPECT_NEAR(At(i).x, c.x, 1e-4) << i;
            EXPECT_NEAR(At(i).y, c.y, 1e-4) << i;
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(v.w, 1.0f);
            EXPECT_EQ(v.r, c.r) << i;
            EXPECT_EQ(v.g, c.g) << i;
            EXPECT_EQ(v.b, c.b) << i;
            EXPECT_EQ(v.a, c.a) << i;
            EXPECT_EQ(v.u, c.u) << i;
            EXPECT_EQ(v.v, c.v) << i;
            EXPECT_EQ(v.attribute, row.attribute) << i;
            EXPECT_EQ(v.palette, row.palette) << i;
            EXPECT_EQ(v.window, 0xFFFFu);
        }
        TearDown();
    }
}

// The size bits pick 1 x 1, 8 x 8, 16 x 16 or a size word; vertex 4 is corner 3, so its position
// and texels are the origin (4, 6) and the texture word's low bytes (u 0x40, v 0x30) plus the
// size.
TEST_F(OverlayReplayTest, RectanglesBySizeBits)
{
    const struct {
        const char *name;
        std::vector<uint32_t> words;
        float w, h;
        uint32_t attribute;
        float u, v;
    } rows[] = {
        {"tile of a given size", {0x60FF0000, Xy(4, 6), Xy(20, 10)}, 20, 10, 0x8000, 0, 0},
        {"1 x 1 tile", {0x68FF0000, Xy(4, 6)}, 1, 1, 0x8000, 0, 0},
        {"8 x 8 sprite", {0x74808080, Xy(4, 6), 0x0012'3040}, 8, 8, 0, 0x40, 0x30},
        {"16 x 16 sprite", {0x7C808080, Xy(4, 6), 0x0012'3040}, 16, 16, 0, 0x40, 0x30},
        {"sprite of a given size", {0x64808080, Xy(4, 6), 0x0012'3040, Xy(24, 12)}, 24, 12, 0, 0x40, 0x30},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Replay(Packet(row.words));
        ASSERT_EQ(m_list.vertexCount, 6u);
        EXPECT_NEAR(At(4).x, 4 + row.w, 1e-4) << "corner 3";
        EXPECT_NEAR(At(4).y, 6 + row.h, 1e-4);
        if (row.attribute == 0) {
            EXPECT_EQ(m_list.vertices[4].u, row.u + row.w);
            EXPECT_EQ(m_list.vertices[4].v, row.v + row.h);
        }
        EXPECT_EQ(m_list.vertices[0].attribute, row.attribute);
        // Sprites take palette 0x12 from the texture word's high half; tiles carry 0x8000 and no
        // palette.
        EXPECT_EQ(m_list.vertices[0].palette, row.attribute ? 0u : 0x12u);
        TearDown();
    }
}

// A line is the console's pixels from end to end, nearest the line, as
// runs of whole pixels along its longer axis.
TEST_F(OverlayReplayTest, LinesAreRunsOfWholePixelsFromEndToEnd)
{
    // Flat, shallow: y = 0.4 x gives rows 0 0 1 1 2 2 2 3 3 4 4 for x = 0..10,
    // five runs; corner 3 of each run is (its end + 1, its row + 1).
    Replay(Packet({0x40010203, Xy(0, 0), Xy(10, 4)}));
    // Five runs of six vertices each; vertex 4 is run 0's corner 3, 12 run 2's corner 0, 16 run
    // 2's corner 3 and 28 run 4's corner 3, so run 2 covers x 4..6 on row 2.
    ASSERT_EQ(m_list.vertexCount, 30u);
    const struct {
        uint32_t vertex;
        float x, y;
    } corners[] = {{0, 0, 0}, {4, 2, 1}, {12, 4, 2}, {16, 7, 3}, {28, 11, 5}};
    for (const auto &c : corners) {
        EXPECT_NEAR(At(c.vertex).x, c.x, 1e-4) << c.vertex;
        EXPECT_NEAR(At(c.vertex).y, c.y, 1e-4) << c.vertex;
    }
    // A flat line carries the same 0x8000 flag as the untextured polygons.
    EXPECT_EQ(m_list.vertices[0].attribute & 0x8000u, 0x8000u);
    // Gouraud, steep and drawn upwards: x = 0.4 (10 - y) from (4, 0) up to
    // (0, 10), five column runs from the top; the top takes the end's colour,
    // the bottom the start's.
    Replay(Packet({0x50000011, Xy(0, 10), 0x00002200, Xy(4, 0)}));
    // Vertices 30 onward are the second line's; 58 is 30 + 4 x 6 + 4, corner 3 of its fifth run.
    ASSERT_EQ(m_list.vertexCount, 60u);
    EXPECT_NEAR(At(30).x, 4.0f, 1e-4) << "the top run's corner 0 at (4, 0)";
    EXPECT_NEAR(At(30).y, 0.0f, 1e-4);
    EXPECT_EQ(m_list.vertices[30].g, 0x22);
    EXPECT_EQ(m_list.vertices[30].r, 0);
    EXPECT_NEAR(At(58).x, 1.0f, 1e-4) << "the bottom run's corner 3 at (1, 11)";
    EXPECT_NEAR(At(58).y, 11.0f, 1e-4);
    EXPECT_EQ(m_list.vertices[58].r, 0x11);
    EXPECT_EQ(m_list.vertices[58].g, 0);
}

TEST_F(OverlayReplayTest, PolylinesEndAtTheirMarkOrTheirEighthPoint)
{
    // The 0x55555555 mark ends the polyline, so the point after it is not drawn: two segments of
    // six vertices give 12.
    Replay(Packet({0x48FFFFFF, Xy(0, 0), Xy(10, 0), Xy(10, 10), 0x55555555, Xy(99, 99)}));
    EXPECT_EQ(m_list.vertexCount, 12u) << "three points, two segments";
    SetUp();
    std::vector<uint32_t> nine = {0x48FFFFFF};
    for (int i = 0; i < 9; i++) {
        nine.push_back(Xy(i * 10, 0));
    }
    Replay(Packet(nine));
    // With no mark, reading stops after the eighth point and the ninth is dropped.
    EXPECT_EQ(m_list.vertexCount, 7u * 6u) << "eight points read, seven segments";
}

TEST_F(OverlayReplayTest, APacketOneWordShortDrawsNothing)
{
    // Each packet is one word short of its primitive, such as the flat triangle without its third
    // point or the tile without its size.
    const std::vector<std::vector<uint32_t>> shortPackets = {
        {0x20102030, Xy(10, 20), Xy(30, 20)},
        {0x2C808080, Xy(0, 0), 0, Xy(16, 0), 0, Xy(0, 16), 0, Xy(16, 16)},
        {0x38000010, Xy(1, 2), 0x2000, Xy(3, 4), 0x300000, Xy(5, 6), 0x404040},
        {0x60FF0000, Xy(4, 6)},
        {0x64808080, Xy(4, 6), 0x0012'3040},
        {0x40010203, Xy(0, 0)},
        {0x58000011, Xy(0, 0), 0x00002200},
    };
    for (const auto &words : shortPackets) {
        Replay(Packet(words));
    }
    EXPECT_EQ(m_list.vertexCount, 0u);
}

TEST_F(OverlayReplayTest, AnEmptyAreaDropsDrawingUntilAValidOne)
{
    const CapturePacket tile = Packet({0x60FF0000, Xy(0, 0), Xy(4, 4)});
    // The area's top left is (16, 0) and its bottom right (10, 100); the right edge lies left of
    // the left edge, so the area is empty and the tile is dropped.
    Replay(Packet({0xE3000000 | 16u, 0xE4000000 | 10u | 100u << 10}));
    Replay(tile);
    EXPECT_EQ(m_list.vertexCount, 0u);
    // Bottom right (300, 200) makes the area valid again; the offset's 11-bit x 0x7F8 is 2040 -
    // 2048 = -8 and its y is 5.
    Replay(Packet({0xE4000000 | 300u | 200u << 10, 0xE5000000 | 0x7F8u | 5u << 11}));
    Replay(tile);
    ASSERT_EQ(m_list.vertexCount, 6u);
    EXPECT_NEAR(At(0).x, -8.0f, 1e-4) << "the draw offset moves it";
    EXPECT_NEAR(At(0).y, 5.0f, 1e-4);
    ASSERT_EQ(m_list.batchCount, 1u);
    EXPECT_EQ(m_list.batches[0].hasScissor, 1);
    EXPECT_EQ(m_list.batches[0].scissorX, 16);
    // Scissor sizes count both edges: 300 - 16 + 1 = 285 wide, 200 - 0 + 1 = 201 high.
    EXPECT_EQ(m_list.batches[0].scissorWidth, 285);
    EXPECT_EQ(m_list.batches[0].scissorHeight, 201);
}

TEST_F(OverlayReplayTest, FullScreenFillsCoverTheOverscan)
{
    UseSixteenByNine();
    Replay(Packet({0x60000000, Xy(0, 0), Xy(320, 240)}));
    ASSERT_EQ(m_list.vertexCount, 6u);
    EXPECT_LE(m_list.vertices[0].x, -1.0f) << "from -X";
    EXPECT_GE(m_list.vertices[4].x, 1.0f) << "to 320 + X";
    // A full-screen polygon's corners move to the band's edges exactly.
    Replay(Packet({0x28000000, Xy(0, 0), Xy(320, 0), Xy(0, 240), Xy(320, 240)}));
    EXPECT_NEAR(m_list.vertices[6].x, -1.0f, 1e-6);
    EXPECT_NEAR(m_list.vertices[10].x, 1.0f, 1e-6);
    // Not in table 1, and not a smaller tile.
    Replay(Packet({0x60000000, Xy(0, 0), Xy(320, 240)}, 1));
    Replay(Packet({0x60000000, Xy(1, 0), Xy(319, 240)}));
    EXPECT_NEAR(At(12).x, 0.0f, 1e-3);
    EXPECT_NEAR(At(18).x, 1.0f, 1e-3);
}

TEST_F(OverlayReplayTest, PauseLabelInTheClassicPresentation)
{
    m_replay.classic = 1;
    const CapturePacket label = Packet({0x64800080, Xy(100, 50), 0x7893'38D8, Xy(40, 8)});
    Replay(label);
    // Row 0, "012566f00012bf00016f012f00b2356fd012569f": runs 1, 2, 5, 66, f, 1, 2, b, f, 1, 6, f, 1, 2, f, b,
    // 2, 3, 5, 6, f, d, 1, 2, 5, 6, 9, f.
    ASSERT_GE(m_list.batchCount, 1u);
    // The label is drawn on layer 3, and the list is back on layer 1 afterwards for whatever
    // follows.
    EXPECT_EQ(m_list.batches[0].layer, 3);
    EXPECT_EQ(m_list.layer, 1) << "the current layer comes back";
    // The first quad: digit 1 at x 1 of row 0, palette 31710 = (30, 30, 30),
    // each channel x 128 >> 4.
    EXPECT_NEAR(At(0).x, 101.0f, 1e-4);
    EXPECT_NEAR(At(4).x, 102.0f, 1e-4);
    EXPECT_NEAR(At(4).y, 51.0f, 1e-4);
    EXPECT_EQ(m_list.vertices[0].r, 240);
    EXPECT_EQ(m_list.vertices[0].g, 240);
    EXPECT_EQ(m_list.vertices[0].b, 240);
    EXPECT_EQ(m_list.vertices[0].a, 255);
    EXPECT_EQ(m_list.vertices[0].attribute & 0x8000u, 0x8000u);
    // The fourth: the two 6s at x 4..6 (palette 23254 = (22, 22, 22)).
    EXPECT_NEAR(At(6 * 3).x, 104.0f, 1e-4);
    EXPECT_NEAR(At(6 * 3 + 4).x, 106.0f, 1e-4);
    EXPECT_EQ(m_list.vertices[6 * 3].g, 176);

    // SetUp rebuilds the replay from its initializer, and the same label is then one sprite quad
    // of six vertices.
    SetUp();
    Replay(label); // the modern presentation draws the game's own
    EXPECT_EQ(m_list.vertexCount, 6u);
}

// Nine grid floats as these tests read them: the origin at 0 and 1, the column step at 3 and 4,
// the row step at 6 and 7.
RenderCamera GridCamera(std::vector<float> grid, uint32_t row = 1)
{
    RenderCamera c{};
    for (size_t i = 0; i < 9; i++) {
        c.skyGrid[i] = grid[i];
    }
    c.skyRow = row;
    return c;
}

TEST(OverlaySky, PointsMoveToTheSameGridPlace)
{
    // Packet grid: origin (10, 20), column step (4, 0), row step (0, 8):
    // (30, 36) is column 5, row 2. Shown grid: origin (0, 0), steps (2, 1)
    // and (-1, 4): column 5, row 2 lands at (8, 13).
    const RenderCamera packet = GridCamera({10, 20, 0, 4, 0, 0, 0, 8, 0});
    const RenderCamera shown = GridCamera({0, 0, 0, 2, 1, 0, -1, 4, 0});
    float x = 30, y = 36;
    ModernSkyReprojectPoint(&packet, &shown, &x, &y);
    EXPECT_NEAR(x, 8.0f, 1e-5);
    EXPECT_NEAR(y, 13.0f, 1e-5);
    // The column step (4, 0) and row step (8, 0.00001) give a determinant of 4 x 0.00001 - 0 x 8 =
    // 0.00004, below 1e-4, so the point is left where it was.
    const RenderCamera flat = GridCamera({10, 20, 0, 4, 0, 0, 8, 0.00001f, 0});
    x = 30, y = 36;
    ModernSkyReprojectPoint(&flat, &shown, &x, &y);
    EXPECT_EQ(x, 30.0f) << "det below 1e-4";
    // With no shown grid the point is also left unchanged.
    ModernSkyReprojectPoint(&packet, nullptr, &x, &y);
    EXPECT_EQ(y, 36.0f);
}

TEST(OverlaySky, SmoothQuadOnTheShownGrid)
{
    // Tile 26 of a multi-row sky: row 1, column 2 - 8 = -6, shifted by the
    // packet grid's tile index 3 against the shown 1: column -4.
    const RenderCamera packet = GridCamera({0, 0, 0, 0, 0, 3, 0, 0, 0});
    const RenderCamera shown = GridCamera({100, 50, 0, 10, 0, 1, 0, 20, 0});
    CapturePacket p{};
    p.skyTile = 26;
    float xs[4], ys[4];
    // Column -4 and row 1 on the shown grid: x = 100 + (-4) x 10 = 60; corner 3 is one step
    // further on each axis, at (70, 30 + 20).
    ASSERT_EQ(ModernSkyBuildSmoothQuad(&p, &packet, &shown, xs, ys), 1);
    EXPECT_FLOAT_EQ(xs[0], 60.0f);
    EXPECT_FLOAT_EQ(ys[0], 30.0f); // 50 - 1 x 20
    EXPECT_FLOAT_EQ(xs[3], 70.0f);
    EXPECT_FLOAT_EQ(ys[3], 50.0f);
    const RenderCamera single = GridCamera({0, 0, 7, 10, 0, 1, 0, 20, 9}, 0);
    EXPECT_EQ(ModernSkyBuildSmoothQuad(&p, &packet, &single, xs, ys), 0) << "one row: tiles below 24 only";
    p.skyTile = 8;
    // Without a packet grid, tile 8 on a one-row sky starts at the shown grid's second origin, (7,
    // 9).
    ASSERT_EQ(ModernSkyBuildSmoothQuad(&p, nullptr, &single, xs, ys), 1);
    EXPECT_FLOAT_EQ(xs[0], 7.0f) << "the second origin";
    EXPECT_FLOAT_EQ(ys[0], 9.0f);
    p.skyTile = -1;
    // Tiles -1 and 96 both lie outside the sky, so no quad is built.
    EXPECT_EQ(ModernSkyBuildSmoothQuad(&p, &packet, &shown, xs, ys), 0);
    p.skyTile = 96;
    EXPECT_EQ(ModernSkyBuildSmoothQuad(&p, &packet, &shown, xs, ys), 0);
}

} // namespace
