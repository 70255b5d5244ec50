// The car panels queued into a frame context and walked back out: the performance
// graph frame by frame (bars, slide, heights, grid), the figures panel's level
// and the engine figures, the name plate, the alternate panels and the
// tire slider. Places are worked by hand from the panel rules: bar i stands
// at x = 102 + 12i on base y = x + 222, the grid's lines run from
// (82, 318 - k), the slider's compounds sit at x 247, 231, 215, 199, 184.
#include "data/car_model.h"
#include "game/car/car_tables.h"
#include "game/data/garage_data.h"
#include "game/menu/car_panels.h"
#include "game/menu/menu_runtime.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/frame_record.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::OtPacket;
using zvtest::PrimKind;

// Colours are packed as the GPU's 0xBBGGRR low word, the layout Lines reads from a packet's first
// word. That is red 166, green 53, blue 172 here; red 84, green 28, blue 148 for bar 2; and 180 on
// all three for the grid grey.
constexpr uint32_t kBarColour0 = 172u << 16 | 53u << 8 | 166u; // (166, 53, 172) as 0xBBGGRR
constexpr uint32_t kBarColour2 = 148u << 16 | 28u << 8 | 84u;
constexpr uint32_t kGridGrey = 180u << 16 | 180u << 8 | 180u;

// A drawn line: its vertices in packet order and the colour of its first word.
struct Line {
    std::vector<std::pair<int32_t, int32_t>> points;
    uint32_t colour;
};

// Each test queues panels straight into the frame context's ordering tables against a zeroed model
// and table that the globals point at during the test; TearDown restores the previous pointers.
class GaragePanelsTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        memset(&m_model, 0, sizeof m_model);
        memset(&m_table, 0, sizeof m_table);
        m_savedModel = g_CarModelAsset;
        m_savedTable = g_CarTable;
        g_CarModelAsset = &m_model;
        g_CarTable = &m_table;
    }
    void TearDown() override
    {
        g_CarModelAsset = m_savedModel;
        g_CarTable = m_savedTable;
        FrameContextTest::TearDown();
    }
    // Resets both ordering tables and rewinds the primitive write pointer, so the next walk finds
    // only what was queued after the clear.
    void Clear(void)
    {
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
        g_RenderState.primWrite = g_DrawBuffer->primitives;
    }
    // Header bytes 11, 12 and 13 are the targets of bars 0, 1 and 2.
    void SetSpec(uint8_t a, uint8_t b, uint8_t c)
    {
        m_model.header[11] = a;
        m_model.header[12] = b;
        m_model.header[13] = c;
    }
    // Little-endian: 280 becomes bytes 0x18, 0x01, and -32768 becomes 0x00, 0x80.
    void Set16(int32_t at, int32_t value)
    {
        m_model.header[at] = (uint8_t)(value & 0xFF);
        m_model.header[at + 1] = (uint8_t)((value >> 8) & 0xFF);
    }
    static std::vector<DecodedPrim> Prims(void)
    {
        return zvtest::RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries);
    }
    // Every line and polyline of table 0 with its vertices.
    static std::vector<Line> Lines(void)
    {
        std::vector<Line> lines;
        for (const OtPacket &p : Packets(0)) {
            // Only line commands, codes 0x40 to 0x5F, are kept. Bit 0x10 marks a shaded line, in
            // which each vertex after the first follows its own colour word.
            if ((p.code & 0xE0) != 0x40 || p.words.empty()) {
                continue;
            }
            Line line{{}, p.words[0] & 0xFFFFFF};
            const bool shaded = (p.code & 0x10) != 0;
            for (size_t i = 1; i < p.words.size(); i++) {
                // 0x55555555 ends a polyline's vertex list.
                if (p.words[i] == 0x55555555u) {
                    break;
                }
                // In a shaded packet, the even words from index 2 on are colours, so words 1, 3, 5
                // and so on are the vertices.
                if (shaded && i > 1 && (i % 2) == 0) {
                    continue;
                }
                // Each vertex word holds x in its low half and y in its high half, both read
                // signed.
                line.points.push_back({(int16_t)(p.words[i] & 0xFFFF), (int16_t)(p.words[i] >> 16)});
            }
            lines.push_back(line);
        }
        return lines;
    }
    CarModelAsset m_model;
    CarSlotTable m_table;

private:
    CarModelAsset *m_savedModel = nullptr;
    CarSlotTable *m_savedTable = nullptr;
};

// ---- Spec graph ----

TEST_F(GaragePanelsTest, SpecGraphBarsStepOneUnitAFrameTowardTheModelAndTheCompound)
{
    SetSpec(40, 96, 120); // 120 is taken as 96
    // Direction 3, slide 0, all bars 0. Bars 0 to 2 move one unit a frame toward 40, 96 and 96.
    // Bar 3 aims at 10 plus 20 times the compound (50 for compound 2, 90 for 4, 10 for 0), also
    // one unit a frame: 50 to 60 over frames 100 to 110, 90 by 150, 10 by 230.
    CarSpecGraphState graph{3, 0, {0, 0, 0, 0}};
    const struct {
        int32_t frames; // total frames run so far
        int32_t compound;
        int32_t bars[4];
        int32_t slide;
    } steps[] = {
        {1, 2, {1, 1, 1, 1}, 3},       {32, 2, {32, 32, 32, 32}, 96},  {40, 2, {40, 40, 40, 40}, 96},
        {50, 2, {40, 50, 50, 50}, 96}, {96, 2, {40, 96, 96, 50}, 96},  {100, 2, {40, 96, 96, 50}, 96},
        {110, 4, {40, 96, 96, 60}, 96}, {150, 4, {40, 96, 96, 90}, 96}, {230, 0, {40, 96, 96, 10}, 96},
    };
    int32_t ran = 0;
    for (const auto &s : steps) {
        // ran carries across steps, so each step's frames is a running total.
        for (; ran < s.frames; ran++) {
            Clear();
            DrawCarSpecGraph(&graph, s.compound);
        }
        for (int32_t i = 0; i < 4; i++) {
            EXPECT_EQ(graph.bars[i], s.bars[i]) << "bar " << i << " after " << s.frames;
        }
        EXPECT_EQ(graph.slide, s.slide) << s.frames;
    }
    // A compound outside 0..4, read unsigned, aims at 90.
    for (int32_t f = 0; f < 80; f++) {
        DrawCarSpecGraph(&graph, -1);
    }
    EXPECT_EQ(graph.bars[3], 90);
}

TEST_F(GaragePanelsTest, SpecGraphSlidesInAndOutByThree)
{
    // The slide rises by three each frame, 3 after the first and 96 after the 32nd, and stays at
    // 96; direction -3 then takes it back down by three a frame.
    SetSpec(10, 10, 10);
    CarSpecGraphState graph{3, 0, {10, 10, 10, 10}};
    for (int32_t f = 0; f < 32; f++) {
        DrawCarSpecGraph(&graph, 0);
        EXPECT_EQ(graph.slide, 3 * (f + 1));
    }
    DrawCarSpecGraph(&graph, 0);
    EXPECT_EQ(graph.slide, 96);
    graph.direction = -3;
    for (int32_t f = 0; f < 32; f++) {
        Clear();
        DrawCarSpecGraph(&graph, 0);
        EXPECT_EQ(graph.slide, 96 - 3 * (f + 1));
    }
    // After the 32nd falling frame the slide is 0, and that frame queued nothing.
    EXPECT_TRUE(Prims().empty()) << "nothing is queued at position 0";
    Clear();
    DrawCarSpecGraph(&graph, 0);
    EXPECT_EQ(graph.slide, 0);
    EXPECT_TRUE(Prims().empty());
    // Direction 0 sets the slide to 0 at once, whatever it was, and draws nothing.
    graph.direction = 0;
    graph.slide = 50;
    DrawCarSpecGraph(&graph, 0);
    EXPECT_EQ(graph.slide, 0) << "direction 0 parks the graph";
    EXPECT_TRUE(Prims().empty());
}

TEST_F(GaragePanelsTest, SpecGraphHeightsAndGridDepthFollowThePosition)
{
    SetSpec(96, 40, 60);
    // Each case draws one frame from slide from with direction +3. Grid depth is the position less
    // 16, floored at 0, and the position is held at 96: 10 gives 0, 50 gives 34, and 97 is held at
    // 96, giving 80.
    const struct {
        int32_t from; // slide before the frame; direction +3
        int32_t depth;
        bool bar0, bar1, bar2;
        int32_t top0, top2; // first corner y of bars 0 and 2's front faces
    } cases[] = {
        // Position 10: heights max(0, v - 86): 10, 0, 0.
        {7, 0, true, false, false, 324 - 10, 0},
        // Position 50: 50, 0, 14.
        {47, 34, true, false, true, 324 - 50, 348 - 14},
        // Past 96: the bar values whole.
        {94, 80, true, true, true, 324 - 96, 348 - 60},
    };
    for (const auto &c : cases) {
        Clear();
        CarSpecGraphState graph{3, c.from, {96, 40, 60, 10}};
        DrawCarSpecGraph(&graph, 0);
        std::vector<int32_t> gridYs;
        for (const Line &line : Lines()) {
            // Grid lines are the three-point grey polylines starting at x 82: level to x 97, then
            // down and to the right by 56 to (153, y + 56).
            if (line.colour == kGridGrey && line.points.size() == 3 && line.points[0].first == 82) {
                gridYs.push_back(line.points[0].second);
                EXPECT_EQ(line.points[1], std::make_pair(97, line.points[0].second));
                EXPECT_EQ(line.points[2], std::make_pair(153, line.points[0].second + 56));
            }
        }
        std::vector<int32_t> expected;
        // One pair of lines, at y and y + 1, every 16 pixels up from 318 while short of the depth,
        // and a last pair at the depth. Depth 34 gives 318/319, 302/303, 286/287 and 284/285.
        for (int32_t k = 0; k < c.depth; k += 16) {
            expected.push_back(318 - k);
            expected.push_back(319 - k);
        }
        expected.push_back(318 - c.depth);
        expected.push_back(319 - c.depth);
        std::sort(gridYs.begin(), gridYs.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(gridYs, expected) << "position " << c.from + 3;
        const DecodedPrim *front0 = nullptr, *front1 = nullptr, *front2 = nullptr;
        const std::vector<DecodedPrim> prims = Prims();
        for (const DecodedPrim &p : prims) {
            if (p.kind != PrimKind::Quad) {
                continue;
            }
            // Front faces are picked by colour and x: bar 0 at 102, bar 2 at 126 (102 + 24), and
            // bar 1 by its colour alone.
            if (p.colour == kBarColour0 && p.x == 102) {
                front0 = &p;
            } else if (p.colour == (150u << 16 | 39u << 8 | 125u)) {
                front1 = &p;
            } else if (p.colour == kBarColour2 && p.x == 126) {
                front2 = &p;
            }
            EXPECT_EQ(p.entry, 2) << "the graph lies in the third layer";
        }
        ASSERT_EQ(front0 != nullptr, c.bar0) << c.from;
        EXPECT_EQ(front1 != nullptr, c.bar1) << c.from;
        ASSERT_EQ(front2 != nullptr, c.bar2) << c.from;
        // Bar 0, at value 96, is drawn in every case, and the ASSERT above has already stopped the
        // case if it was not found.
        EXPECT_EQ(front0->y, c.top0) << c.from;
        if (front2 != nullptr) {
            EXPECT_EQ(front2->y, c.top2) << c.from;
        }
    }
}

TEST_F(GaragePanelsTest, SpecGraphBarsFallWithoutAModel)
{
    // With no model, every bar falls one unit a frame and stops at 0. 120 is first held to 96, so
    // bar 0 reads 95 after one frame.
    g_CarModelAsset = nullptr;
    CarSpecGraphState graph{3, 96, {120, 50, 0, 10}};
    const int32_t expected[][3] = {{95, 49, 0}, {94, 48, 0}, {93, 47, 0}};
    for (const auto &e : expected) {
        DrawCarSpecGraph(&graph, 0);
        EXPECT_EQ(graph.bars[0], e[0]);
        EXPECT_EQ(graph.bars[1], e[1]);
        EXPECT_EQ(graph.bars[2], e[2]);
    }
}

// ---- Spec panel and engine figures ----

// The glyph runs of the engine figures on row y, left to right, as text.
static std::vector<std::string> FigureRuns(const std::vector<DecodedPrim> &prims, int32_t y, int32_t *firstX,
                                           int32_t *grey)
{
    // Glyph cells lie side by side in one strip starting at u: cells 0 to 9 are the digits and
    // cell 10 the minus sign. A sprite counts when its row, v and width match and its u falls
    // within those 11 cells.
    const GaragePiece &g = g_EngineSpecGlyphs;
    std::vector<std::pair<int32_t, char>> glyphs;
    for (const DecodedPrim &p : prims) {
        if (p.kind == PrimKind::Sprite && p.y == y && p.v == g.v && p.w == g.width && p.u >= g.u &&
            p.u < g.u + 11 * g.width) {
            const int32_t index = (p.u - g.u) / g.width;
            glyphs.push_back({p.x, index == 10 ? '-' : (char)('0' + index)});
            *grey = (int32_t)(p.colour & 0xFF);
        }
    }
    // Sorted by x, glyphs join a run while each stands exactly one width to the right of the last.
    // Any other gap starts a new run, so 280 and 6500 come out apart.
    std::sort(glyphs.begin(), glyphs.end());
    std::vector<std::string> runs;
    int32_t last = -100;
    for (const auto &glyph : glyphs) {
        if (glyph.first != last + g.width) {
            runs.emplace_back();
        }
        runs.back().push_back(glyph.second);
        last = glyph.first;
    }
    *firstX = glyphs.empty() ? -1 : glyphs[0].first;
    return runs;
}

TEST_F(GaragePanelsTest, SpecPanelLevelBrightnessAndOffset)
{
    Set16(16, 280);
    Set16(18, 6500);
    const struct {
        int32_t from, step, level, grey, line1Y;
    } cases[] = {
        {0, 20, 20, 5, 204},      {508, 20, 508, 127, 204}, {0, -10, 0, 0, 204 - 126},
        {508, -10, 498, 124, 204}, {266, -10, 256, 64, 204 - 31},
    };
    for (const auto &c : cases) {
        Clear();
        int32_t level = c.from;
        EXPECT_EQ(AdvanceCarSpecPanel(&level, c.step), c.level);
        EXPECT_EQ(level, c.level);
        int32_t x = 0, grey = -1;
        const std::vector<std::string> runs = FigureRuns(Prims(), c.line1Y, &x, &grey);
        ASSERT_EQ(runs.size(), 2u) << c.from << " by " << c.step;
        EXPECT_EQ(runs[0], "280");
        EXPECT_EQ(runs[1], "6500");
        // Both figures start at x 210 whatever the level.
        EXPECT_EQ(x, 210);
        EXPECT_EQ(grey, c.grey) << c.from << " by " << c.step;
    }
    Clear();
    int32_t level = 300;
    // Step 0 sets the level to 0 and queues nothing.
    EXPECT_EQ(AdvanceCarSpecPanel(&level, 0), 0);
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(Prims().empty()) << "step 0 draws nothing";
    const int32_t offsets[][3] = {{508, -10, 0}, {256, -10, 31}, {0, -10, 126}, {0, 20, 0}};
    for (const auto &o : offsets) {
        EXPECT_EQ(CarSpecPanelOffset(o[0], o[1]), o[2]) << o[0];
    }
}

TEST_F(GaragePanelsTest, EngineFiguresPrintTheExtremesWhole)
{
    Set16(16, -32768);
    Set16(18, 32767);
    // Byte 20 is 255 and byte 21 is 0 for the unsigned ends, and bytes 22 and 23 hold 0xFFFF, read
    // signed as -1.
    m_model.header[20] = 255;
    m_model.header[21] = 0;
    Set16(22, -1);
    DrawCarEngineSpec(0, 400);
    int32_t x = 0, grey = 0;
    EXPECT_EQ(FigureRuns(Prims(), 204, &x, &grey), (std::vector<std::string>{"-32768", "32767"}));
    EXPECT_EQ(grey, 255) << "brightness clamped";
    // Line 2: byte 21, separator, byte 20, unit, slash, the figure at 22.
    const std::vector<std::string> line2 = FigureRuns(Prims(), 217, &x, &grey);
    EXPECT_EQ(line2, (std::vector<std::string>{"0", "255", "-1"}));
    Clear();
    // With no model, the engine figures queue nothing.
    g_CarModelAsset = nullptr;
    DrawCarEngineSpec(0, 128);
    EXPECT_TRUE(Prims().empty());
}

// ---- Name plate and alternate panels ----

TEST_F(GaragePanelsTest, NamePlateShowsOnlyCarsWithAnUnlockLevel)
{
    struct MenuWidgetState widget {};
    // Cars 0 to 12 with a table draw the plate at (256, 360); car 13, car -1 and a missing table
    // draw nothing.
    const struct {
        int32_t car;
        bool table;
        bool drawn;
    } cases[] = {{0, true, true}, {12, true, true}, {13, true, false}, {-1, true, false}, {3, false, false}};
    for (const auto &c : cases) {
        Clear();
        g_CarTable = c.table ? &m_table : nullptr;
        widget.namePlateCar = c.car;
        widget.namePlateLevel = 508;
        widget.namePlateDirection = -10;
        DrawCarNamePlate(&widget);
        // The level steps from 508 to 498 in every case, whether drawn or not.
        EXPECT_EQ(widget.namePlateLevel, 498);
        bool plate = false;
        for (const DecodedPrim &p : Prims()) {
            plate |= p.kind == PrimKind::Sprite && p.x == 256 && p.y == 360 && p.u == g_CarNamePlate.u &&
                     p.v == g_CarNamePlate.v;
        }
        EXPECT_EQ(plate, c.drawn) << "car " << c.car;
    }
    // Direction 0 drops the level to 0.
    widget.namePlateDirection = 0;
    DrawCarNamePlate(&widget);
    EXPECT_EQ(widget.namePlateLevel, 0);
}

TEST_F(GaragePanelsTest, AlternatePanelsDrawNothingWhenClosed)
{
    // Panel A grows to 14 and panel B to 16, one a frame. A growing panel is drawn at its level
    // before the step, so level 0 draws nothing and level 1 a quad one pixel high. At full height
    // A spans 132 to 185 and B 281 to 312.
    const struct {
        int32_t a, b;
        int32_t aTop, aBottom; // -1: no quad
        int32_t bTop, bBottom;
    } cases[] = {
        {0, 0, -1, -1, -1, -1},
        {1, 1, 158, 159, 296, 297},
        {14, 16, 132, 185, 281, 312},
    };
    for (const auto &c : cases) {
        Clear();
        struct MenuWidgetState widget {};
        widget.panelALevel = c.a;
        widget.panelBLevel = c.b;
        widget.panelADirection = 1; // growing: drawn at the level before the step
        widget.panelBDirection = 1;
        DrawMenuAltPanel(&widget);
        int32_t aTop = -1, aBottom = -1, bTop = -1, bBottom = -1;
        for (const DecodedPrim &p : Prims()) {
            // Panel A is the quad at x 168, 28 wide; panel B is the one at x 192, 78 wide.
            if (p.kind == PrimKind::Quad && p.x == 168 && p.w == 28) {
                aTop = p.y, aBottom = p.y + p.h;
            } else if (p.kind == PrimKind::Quad && p.x == 192 && p.w == 78) {
                bTop = p.y, bBottom = p.y + p.h;
            }
        }
        EXPECT_EQ(aTop, c.aTop) << c.a;
        EXPECT_EQ(aBottom, c.aBottom) << c.a;
        EXPECT_EQ(bTop, c.bTop) << c.b;
        EXPECT_EQ(bBottom, c.bBottom) << c.b;
        EXPECT_EQ(widget.panelALevel, std::min(c.a + 1, 14));
        EXPECT_EQ(widget.panelBLevel, std::min(c.b + 1, 16));
    }
    // Shrinking steps first: from 1 to 0 nothing is drawn.
    Clear();
    struct MenuWidgetState widget {};
    widget.panelALevel = 1;
    widget.panelBLevel = 1;
    widget.panelADirection = -1;
    widget.panelBDirection = -1;
    DrawMenuAltPanel(&widget);
    EXPECT_TRUE(Prims().empty());
}

// ---- Tire slider and transmission choice ----

TEST_F(GaragePanelsTest, SliderMarkersStandBesideTheCompound)
{
    // A compound below 0 is placed as 4. The left marker runs at x - 1 from y 76 to 132, and the
    // right one at x + 1, 56 long and starting below 76. Compound 0 gets only the left one, 4 only
    // the right one, and 2 both.
    const struct {
        int32_t compound, x;
        bool left, right;
    } cases[] = {{0, 247, true, false}, {2, 215, true, true}, {4, 184, false, true}, {-3, 184, false, true}};
    for (const auto &c : cases) {
        Clear();
        CustomizeState customize{};
        DrawTireCompoundSlider(&customize, c.compound, 0);
        bool left = false, right = false;
        for (const Line &line : Lines()) {
            // Only vertical two-point lines count as markers.
            if (line.points.size() != 2 || line.points[0].first != line.points[1].first) {
                continue;
            }
            const int32_t x = line.points[0].first, y0 = line.points[0].second, y1 = line.points[1].second;
            left |= x == c.x - 1 && y0 == 76 && y1 == 132;
            right |= x == c.x + 1 && y0 > 76 && y1 - y0 == 56;
        }
        EXPECT_EQ(left, c.left) << "compound " << c.compound;
        EXPECT_EQ(right, c.right) << "compound " << c.compound;
    }
}

TEST_F(GaragePanelsTest, TransmissionCursorOnTheChosenButton)
{
    // The cursor box's left edge is at x 184 for choice 0 and at x 218 for choice 1.
    const int32_t cases[][2] = {{0, 184}, {1, 218}};
    for (const auto &c : cases) {
        Clear();
        DrawTransmissionChoice(c[0], g_DrawBuffer, 0);
        std::vector<int32_t> cursorXs;
        for (const Line &line : Lines()) {
            // The cursor box's outline: green lines on the box's top edge.
            if ((line.colour & 0xFF) == 0 && ((line.colour >> 8) & 0xFF) != 0 && line.points.size() == 2 &&
                line.points[0].second == 104 && line.points[1].second == 104) {
                // The box's top edge may be drawn as several lines, in either direction, so the
                // smallest x among their endpoints is taken as the box's left.
                cursorXs.push_back(std::min(line.points[0].first, line.points[1].first));
            }
        }
        ASSERT_FALSE(cursorXs.empty()) << c[0];
        EXPECT_EQ(*std::min_element(cursorXs.begin(), cursorXs.end()), c[1]) << c[0];
    }
}

} // namespace
