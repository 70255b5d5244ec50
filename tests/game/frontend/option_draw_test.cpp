// The option pages' pictures as the ordering-table walker reads them: the
// volume bar's segments, the controller diagrams' callout lines for a few
// presets of each controller (end points worked by hand from the callout
// tables), the callouts' hiding while the model turns, the browse arrows'
// green, the controller messages, the class-record panel and the 3D
// controller's models in ordering table 1.
#include "data/model_assets.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/option_local.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/frontend/option_fixture.h"
#include "tests/game/frontend/frame_record.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string.h>
#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::PrimKind;

struct Line {
    int32_t x0, y0, x1, y1;
    bool operator==(const Line &o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

class OptionDrawTest : public zvtest::OptionTest {
protected:
    void SetUp() override
    {
        OptionTest::SetUp();
        ClearModelBank(kModelBankSlotOptionScreen);
    }
    void TearDown() override
    {
        ClearModelBank(kModelBankSlotOptionScreen);
        memset(g_ClassRecords, 0, sizeof g_ClassRecords);
        OptionTest::TearDown();
    }
    static std::vector<DecodedPrim> Frame(void)
    {
        return zvtest::RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries);
    }
    // Flat lines (GP0 0x40) of ordering table 0, in drawing order.
    static std::vector<Line> Lines(void)
    {
        std::vector<Line> out;
        for (const zvtest::OtPacket &p : Packets(0)) {
            if (p.code == 0x40 && p.words.size() >= 3) {
                out.push_back({(int16_t)(p.words[1] & 0xFFFF), (int16_t)(p.words[1] >> 16),
                               (int16_t)(p.words[2] & 0xFFFF), (int16_t)(p.words[2] >> 16)});
            }
        }
        return out;
    }
    static int32_t Count(const std::vector<DecodedPrim> &prims, PrimKind kind, int32_t w, int32_t h)
    {
        return (int32_t)std::count_if(prims.begin(), prims.end(), [&](const DecodedPrim &p) {
            return p.kind == kind && p.w == w && p.h == h;
        });
    }
};

TEST_F(OptionDrawTest, VolumeBarShowsOneSegmentMoreThanTheVolume)
{
    struct Case {
        int32_t volume, segments;
    } cases[] = {{0, 1}, {7, 8}, {15, 16}, {20, 16}, {-3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume);
        UseContext(1);
        DrawVolumeBar(c.volume, 208);
        std::vector<DecodedPrim> segments;
        for (const DecodedPrim &p : Frame()) {
            if (p.kind == PrimKind::Sprite && p.w == 4 && p.h == 24) {
                segments.push_back(p);
            }
        }
        ASSERT_EQ((int32_t)segments.size(), c.segments);
        std::vector<int32_t> xs;
        for (const DecodedPrim &p : segments) {
            EXPECT_EQ(p.y, 212);
            xs.push_back(p.x);
        }
        std::sort(xs.begin(), xs.end());
        for (int32_t i = 0; i < c.segments; i++) {
            EXPECT_EQ(xs[(size_t)i], 98 + 8 * i);
        }
        const std::vector<DecodedPrim> prims = Frame();
        EXPECT_EQ(Count(prims, PrimKind::Sprite, 16, 12), 2) << "end caps";
        EXPECT_EQ(Count(prims, PrimKind::Tile, 178, 28), 1);
        EXPECT_EQ(Count(prims, PrimKind::Tile, 180, 32), 1);
    }
}

// Per callout: down from the label point to the button's height, then two
// rows across to the button.
std::vector<Line> CalloutLines(const std::vector<std::array<int32_t, 4>> &callouts)
{
    std::vector<Line> out;
    for (const auto &c : callouts) { // label x, label y, button x, button y
        out.push_back({c[0], c[1], c[0], c[3]});
        out.push_back({c[0], c[3], c[2], c[3]});
        out.push_back({c[0], c[3] + 1, c[2], c[3] + 1});
    }
    return out;
}

TEST_F(OptionDrawTest, DiagramsDrawTheCalloutsOfTheShownPreset)
{
    struct Case {
        uint8_t type;
        int16_t preset;
        std::vector<std::array<int32_t, 4>> callouts; // in queuing order
    } cases[] = {
        // Digital preset 0: labels 5 4 2 0 1, buttons 1 0 5 4 2.
        {kPadTypeDigital, 0,
         {{248, 360, 212, 296}, {160, 360, 196, 266}, {248, 128, 214, 171}, {68, 128, 106, 171},
          {160, 128, 213, 235}}},
        // Digital preset 5: labels 5 4 2 1 0, buttons 3 1 5 7 2.
        {kPadTypeDigital, 5,
         {{248, 360, 228, 266}, {160, 360, 212, 296}, {248, 128, 214, 171}, {160, 128, 208, 162},
          {68, 128, 213, 235}}},
        // Digital preset 7: labels 4 5 2 1 0, buttons 1 3 5 7 2.
        {kPadTypeDigital, 7,
         {{160, 360, 212, 296}, {248, 360, 228, 266}, {248, 128, 214, 171}, {160, 128, 208, 162},
          {68, 128, 213, 235}}},
        // Twist preset 0: labels 5 4 3 0 1, buttons 9 8 15 14 10.
        {kPadTypeTorvane, 0,
         {{248, 360, 212, 277}, {160, 360, 198, 246}, {68, 360, 100, 265}, {68, 128, 100, 232},
          {160, 128, 212, 214}}},
        // Twist preset 5: labels 5 4 2 0 1, buttons 9 8 13 12 10.
        {kPadTypeTorvane, 5,
         {{248, 360, 212, 277}, {160, 360, 198, 246}, {248, 128, 220, 176}, {68, 128, 100, 176},
          {160, 128, 212, 214}}},
        // Twist preset 7: labels 1 5 2 0 4, buttons 10 11 13 12 8.
        {kPadTypeTorvane, 7,
         {{160, 128, 212, 214}, {248, 360, 228, 245}, {248, 128, 220, 176}, {68, 128, 100, 176},
          {160, 360, 198, 246}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << (int)c.type << " preset " << c.preset);
        UseContext(1);
        g_PadType = c.type;
        g_PadMappingIndex = c.type == kPadTypeDigital ? c.preset : 2;
        g_TorvaneMappingIndex = c.type == kPadTypeTorvane ? c.preset : 2;
        uint8_t *at = g_RenderState.primWrite;
        PacketTag *entry = &g_DrawBuffer->ot0[0];
        at = c.type == kPadTypeDigital ? DrawPadConfigDiagram(entry, at, 0) : DrawTorvaneConfigDiagram(entry, at, 0);
        g_RenderState.primWrite = at;
        std::vector<Line> lines = Lines();
        // Queued earlier, drawn later: the walk gives them backwards.
        std::reverse(lines.begin(), lines.end());
        EXPECT_EQ(lines, CalloutLines(c.callouts));
        EXPECT_EQ(Count(Frame(), PrimKind::Tile, 72, 32), 5) << "a box per callout";
    }
}

TEST_F(OptionDrawTest, CalloutsHideWhileTheModelTurns)
{
    const uint8_t labels[5] = {5, 4, 2, 0, 1}, buttons[5] = {1, 0, 5, 4, 2};
    struct Case {
        int32_t turn;
        size_t lines;
    } cases[] = {{16, 0}, {15, 15}, {0, 15}, {-15, 15}, {-16, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.turn);
        UseContext(1);
        g_RenderState.primWrite = DrawConfigCallouts(g_RenderState.primWrite, labels, buttons, c.turn);
        EXPECT_EQ(Lines().size(), c.lines);
    }
}

// The arrows' green lies under an arrow only while a preset lies that way;
// the messages of a missing or unusable controller stand alone.
TEST_F(OptionDrawTest, ControllerScreenArrowsAndMessages)
{
    struct Case {
        int32_t validity;
        int16_t preset;
        int32_t leftGreen, rightGreen, arrows;
        int32_t textX; // -1 none
    } cases[] = {
        {kPadUsable, 0, 0, 1, 2, -1},
        {kPadUsable, 3, 1, 1, 2, -1},
        {kPadUsable, 7, 1, 0, 2, -1},
        {kPadMissing, 3, 0, 0, 0, 58},
        {kPadUnusable, 3, 0, 0, 0, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.validity << " " << c.preset);
        UseContext(1);
        g_PadValidation.state = c.validity;
        g_PadMappingIndex = c.preset;
        ControllerSetupState setup{};
        g_GameMode = kOptionPageController;
        DrawControllerConfigScreen(&setup);
        const std::vector<DecodedPrim> prims = Frame();
        int32_t left = 0, right = 0, arrows = 0, text = 0, boxes = 0, other = 0;
        for (const DecodedPrim &p : prims) {
            if (p.kind == PrimKind::Tile && p.w == 16 && p.h == 32) {
                left += p.x == 40 && p.y == 224;
                right += p.x == 264 && p.y == 224;
                EXPECT_EQ(p.colour & 0xFF00FF, 0u) << "green only";
            } else if (p.kind == PrimKind::Sprite && p.w == 16 && p.h == 32) {
                arrows++;
            } else if (p.kind == PrimKind::Sprite && p.y == 234) {
                text += p.x >= c.textX && c.textX >= 0;
            } else if (p.kind == PrimKind::Tile && p.w == 72) {
                boxes++;
            } else if (p.kind != PrimKind::Mode) {
                other++;
            }
        }
        EXPECT_EQ(left, c.leftGreen);
        EXPECT_EQ(right, c.rightGreen);
        EXPECT_EQ(arrows, c.arrows);
        if (c.textX >= 0) {
            EXPECT_GT(text, 0) << "the message";
            EXPECT_EQ(boxes + other, 0) << "nothing beside the message";
        } else {
            EXPECT_EQ(text, 0);
            EXPECT_EQ(boxes, 5);
        }
    }
}

// The detail panel: classes count from 1, a locked class shows eight
// dashes, the clear count two digits of at most 99; the grid marks the cell
// only while browsing; a grade outside -1..3 draws the plain frame.
TEST_F(OptionDrawTest, ClassRecordPanel)
{
    struct Case {
        int32_t column, row;
        int16_t grade, clears;
        int32_t digit, dashes, tens, ones;
    } cases[] = {
        {0, 0, 1, 5, 1, 0, 0, 5},
        {5, 0, -1, 0, 6, 8, 0, 0},
        {4, 1, 2, 250, 5, 0, 9, 9},
        {2, 1, 7, -4, 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        UseContext(1);
        memset(g_ClassRecords, 0, sizeof g_ClassRecords);
        const int32_t index = c.column + 6 * c.row;
        g_ClassRecords[index].grade = c.grade;
        g_ClassRecords[index].clears = c.clears;
        MenuOption()->gridColumn = c.column;
        MenuOption()->gridRow = c.row;
        g_GameMode = kOptionPageClassGrid;
        DrawClassRecordGrid();
        DrawClassRecordDetail();
        const std::vector<DecodedPrim> prims = Frame();
        int32_t dashes = 0, frames = 0, graded = 0, medals = 0, marks = 0;
        int32_t digit = -1, tens = -1, ones = -1;
        for (const DecodedPrim &p : prims) {
            if (p.kind == PrimKind::Sprite && p.w == 8 && p.h == 12) {
                // Digits 0..9 from u 96, the dash at u 176.
                const int32_t value = (p.u - 96) / 8;
                if (p.y == 74 && p.u == 176) {
                    dashes++;
                } else if (p.y == 60) {
                    digit = value;
                } else if (p.y == 96 && p.x == 232) {
                    tens = value;
                } else if (p.y == 96 && p.x == 240) {
                    ones = value;
                }
            } else if (p.kind == PrimKind::Sprite && p.w == 32 && p.h == 80) {
                frames++;
                graded += p.u == 128;
            } else if (p.kind == PrimKind::Sprite && p.w == 32 && p.h == 32) {
                medals++;
            } else if (p.kind == PrimKind::Tile && p.w == 36 && p.h == 88) {
                marks++;
            }
        }
        EXPECT_EQ(digit, c.digit);
        EXPECT_EQ(dashes, c.dashes);
        EXPECT_EQ(tens, c.tens);
        EXPECT_EQ(ones, c.ones);
        EXPECT_EQ(frames, 11);
        const int32_t shownGrade = c.grade < -1 || c.grade > 3 ? 0 : c.grade;
        EXPECT_EQ(graded, shownGrade > 0 ? 1 : 0);
        EXPECT_EQ(medals, shownGrade > 0 ? 1 : 0);
        EXPECT_EQ(marks, 1);
    }
}

// The 3D controller lies in ordering table 1: one model for the digital
// pad, the two halves for the twist controller and the button sets with
// them on pages 9 and 10, each model its own colour; a bank that lacks a
// model draws what it has.
TEST_F(OptionDrawTest, ControllerModelsGoToTheSecondTable)
{
    struct Case {
        uint8_t type;
        int32_t page, withButtons, models;
        std::vector<uint32_t> colours; // 0xBBGGRR of the models drawn
    } cases[] = {
        {kPadTypeDigital, kOptionPageController, 0, 5, {0x2828C8}},
        {kPadTypeTorvane, kOptionPageController, 0, 5, {0x28C828, 0xC82828}},
        {kPadTypeTorvane, kOptionPageSteerPlay, 1, 5, {0x28C828, 0xC82828, 0x28C8C8, 0xC8C828}},
        {kPadTypeTorvane, kOptionPageMaxTwist, 1, 2, {0x28C828, 0x28C828, 0x28C828, 0x28C828}},
        {kPadTypeTorvane, kOptionPageController, 0, 1, {}},
        {kPadTypeDigital, kOptionPageController, 0, 0, {}},
    };
    // The option scene's projection: the 480-line display, world depth.
    InitGeom();
    InitRenderState(kModelDepthShiftWorld);
    SetupDisplay480(0, 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << (int)c.type << " page " << c.page << " models " << c.models);
        const AssetBytes bytes = AssetBuildOptionScreenContainer(c.models);
        const uint32_t bankEnd = (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8;
        ASSERT_EQ(RegisterModelBank(bytes.data() + 4, bankEnd - 4, kModelBankSlotOptionScreen, kModelOwnerUnknown), 1);
        UseContext(1);
        g_PadType = c.type;
        g_GameMode = c.page;
        ControllerSetupState setup{};
        DrawControllerSetupScene(&setup, c.withButtons);
        std::vector<uint32_t> colours;
        for (const DecodedPrim &p : Frame()) {
            EXPECT_EQ(p.table, 1) << "nothing in table 0";
            if (p.kind == PrimKind::Quad) {
                colours.push_back(p.colour);
            }
        }
        std::sort(colours.begin(), colours.end());
        std::vector<uint32_t> expected = c.colours;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(colours, expected);
        ClearModelBank(kModelBankSlotOptionScreen);
    }
}

} // namespace
