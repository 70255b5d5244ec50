// The race HUD at packet level: what each routine queues into a cleared
// frame context, read back through the ordering-table walker in drawing
// order (the packet queued last first), against positions, colour tables
// and GP0 words worked by hand from the HUD's tables.
#include "game/car/car_state.h"
#include "game/car/player_car.h"
#include "game/race/race_hud.h"
#include "game/race/race_hud_local.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "port/hud_config.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/game/car_spec_fixture.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <vector>

namespace {

// What the split display shows of the race's state.
struct SplitShown {
    // The fields SplitState copies into the scene state, in the order the cases list them.
    int32_t splitIndex, shownSplitTime, splitDelta, shownReference;
    int16_t deltaSign, shownSector, splitDisplayTimer;
};
RaceSceneState SplitState(const SplitShown &shown)
{
    // Value-initialised, so every field DrawSplitTimes might read besides the split ones is zero.
    RaceSceneState s{};
    s.splitIndex = shown.splitIndex;
    s.shownSplitTime = shown.shownSplitTime;
    s.splitDelta = shown.splitDelta;
    s.shownReference = shown.shownReference;
    s.deltaSign = shown.deltaSign;
    s.shownSector = shown.shownSector;
    s.splitDisplayTimer = shown.splitDisplayTimer;
    return s;
}

using zvtest::Colour;
using zvtest::DrawModeWords;
using zvtest::OtPacket;
using zvtest::UvClut;
using zvtest::Xy;

// Each test starts with both HUD switches on, the widened override at 0, the builder's car spec,
// the player first with no lap marked, three laps, no duel, not paused and class 0. The strips,
// the needle quad and the full table's slots are built after those globals are set. Tests that
// change a switch, the class or the override rebuild with BuildRaceHudPrims before drawing.
class RaceHudFrame : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        HudSetShowLapTimes(1);
        HudSetShowTimeLimit(1);
        HudOverrideWidened(0);
        InstallCarSpec(CarSpecBuilderSpec{});
        g_PlayerCar = CarState{};
        g_PlayerCar.racePosition = 1;
        g_PlayerCar.lapPanelMark = -1;
        g_LapCount = 3;
        g_DuelRaceActive = 0;
        g_RacePaused = 0;
        g_GrandPrixClass = 0;
        BuildTileStrips();
        BuildTachoNeedleQuad();
        BuildRaceHudPrims(1);
    }
    void TearDown() override
    {
        HudSetShowLapTimes(1);
        HudSetShowTimeLimit(1);
        HudOverrideWidened(-1);
        g_CarSpec = nullptr;
        g_PlayerCar = CarState{};
        g_DuelRaceActive = 0;
        g_RacePaused = 0;
        FrameContextTest::TearDown();
    }

    // One slot table per frame context, indexed by parity. The default 1 matches the UseContext(1)
    // most tests select.
    static const RaceHudSlots &Slots(int32_t parity = 1) { return s_RaceHudSlots[parity]; }
    // The labels among the packets, by label number, in drawing order.
    static std::vector<int32_t> LabelsLinked(const std::vector<OtPacket> &packets, int32_t parity = 1)
    {
        // Packets are matched by address, not by contents, so only the slot itself linked into the
        // ordering table counts as label k. A slot linked twice would be pushed twice, which is
        // what the linked-once test checks for.
        std::vector<int32_t> labels;
        for (const OtPacket &p : packets) {
            for (int32_t k = 0; k < kHudLabelCountFull; k++) {
                if (p.address == &Slots(parity).labels[k]) {
                    labels.push_back(k);
                }
            }
        }
        return labels;
    }
    // The CLUT word of a textured packet's third word.
    static uint32_t ClutOf(const OtPacket &p) { return p.words.size() > 2 ? p.words[2] >> 16 : 0; }
    // Both halves are read signed, so a board moved 152 rows above 0 by an offset of -240 reads
    // back as -152.
    static int32_t XOf(const OtPacket &p) { return (int16_t)(p.words[1] & 0xFFFF); }
    static int32_t YOf(const OtPacket &p) { return (int16_t)(p.words[1] >> 16); }
    // The 8 x 8 glyphs (code 0x75) on row y, in queuing order.
    static std::vector<OtPacket> GlyphsAt(const std::vector<OtPacket> &packets, int32_t y)
    {
        // The walk lists the packet queued last first, so reading it backwards gives queuing
        // order. The first glyph of a string is then element 0.
        std::vector<OtPacket> glyphs;
        for (auto it = packets.rbegin(); it != packets.rend(); ++it) {
            if (it->code == 0x75 && YOf(*it) == y) {
                glyphs.push_back(*it);
            }
        }
        return glyphs;
    }
};

TEST_F(RaceHudFrame, LabelsFollowTheHudSwitches)
{
    const struct {
        const char *name;
        int32_t full, laps, limit;
        // Full tables have labels 0..5 and reduced ones 0..2. With lap times off, full drops label
        // 1 and reduced drops all of them. With the time limit off, full drops label 2.
        std::vector<int32_t> labels; // drawing order
    } cases[] = {
        {"full", 1, 1, 1, {5, 4, 3, 2, 1, 0}},
        {"full without lap times", 1, 0, 1, {5, 4, 3, 2, 0}},
        {"full without the time limit", 1, 1, 0, {5, 4, 3, 1, 0}},
        {"reduced", 0, 1, 1, {2, 1, 0}},
        {"reduced without lap times", 0, 0, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HudSetShowLapTimes(c.laps);
        HudSetShowTimeLimit(c.limit);
        // Each case rebuilds the slots and clears the context, so nothing linked by an earlier
        // case is walked again.
        BuildRaceHudPrims(c.full);
        UseContext(1);
        DrawRaceHudLabels(c.full);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_FALSE(packets.empty());
        // The page-9 draw mode is first in drawing order, so it was linked after the labels and
        // takes effect before any of them is drawn.
        EXPECT_EQ(packets[0].words, DrawModeWords(9));
        EXPECT_EQ(LabelsLinked(packets), c.labels);
        for (const OtPacket &p : packets) {
            EXPECT_EQ(p.entry, 0);
        }
    }
}

TEST_F(RaceHudFrame, WithoutLapTimesTheClockAndPositionAreStillDrawn)
{
    // With lap times off, the lap stack and the split display queue nothing, yet the labels other
    // than 1, the clock and the position still are.
    HudSetShowLapTimes(0);
    g_PlayerCar.lap = 2;
    g_PlayerCar.racePosition = 5;
    DrawLapTimes(40000);
    const RaceSceneState split = SplitState({0, 30000, 500, 30500, 1, 0, 10});
    DrawSplitTimes(&split);
    EXPECT_TRUE(Packets().empty());
    DrawRaceHudLabels(1);
    DrawTimeRemaining(3000);
    DrawRacePosition();
    const std::vector<OtPacket> packets = Packets();
    EXPECT_EQ(LabelsLinked(packets), (std::vector<int32_t>{5, 4, 3, 2, 0}));
    EXPECT_EQ(GlyphsAt(packets, 210).size(), 5u); // " 2'00\"": the space is not drawn
    // The units cell is 24 x digit, so position 5 reads 120.
    EXPECT_EQ(Slots().labels[kHudLabelPositionUnits].u0, 120);
}

TEST_F(RaceHudFrame, WidenedPresentationMovesAnchoredElementsBy53)
{
    const struct {
        int32_t widened;
        int32_t shift;
    } cases[] = {{1, 53}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.widened);
        HudOverrideWidened(c.widened);
        // The slots are rebuilt for each setting, because the shift is applied to their
        // coordinates at build time.
        BuildRaceHudPrims(1);
        UseContext(1);
        g_PlayerCar.lap = 1;
        DrawLapTimes(40000);
        DrawRaceHudLabels(1);
        DrawTimeRemaining(3000);
        const std::vector<OtPacket> packets = Packets();
        const RaceHudSlots &s = Slots();
        // Labels left of 80 go left, from 240 on right.
        EXPECT_EQ(s.labels[0].x0, 8 - c.shift);
        EXPECT_EQ(s.labels[1].x0, 244 + c.shift);
        EXPECT_EQ(s.labels[3].x0, 6 - c.shift);
        EXPECT_EQ(s.labels[5].x0, 54 - c.shift);
        EXPECT_EQ(s.markers[0].x0, 240 + c.shift);
        // Lap times right-anchored at 250, the clock left-anchored at 14
        // (its first character is a space).
        ASSERT_FALSE(GlyphsAt(packets, 46).empty());
        // The lap stack's first queued glyph sits at the right anchor, so the widened view moves
        // it right to 303.
        EXPECT_EQ(XOf(GlyphsAt(packets, 46)[0]), 250 + c.shift);
        ASSERT_FALSE(GlyphsAt(packets, 210).empty());
        // The clock's leading space takes one 8-pixel cell and draws nothing, so its first glyph
        // starts at 22, or at -31 when widened.
        EXPECT_EQ(XOf(GlyphsAt(packets, 210)[0]), 14 + 8 - c.shift);
        EXPECT_EQ(s.dial.x0, 222 + c.shift);
    }
}

TEST_F(RaceHudFrame, LapStackColoursTheBestLapAndDashesLapsNotDriven)
{
    // Lap 2 of 3, so lap 3 has not been driven. The 599999 of lap 2 sits at the display's limit,
    // and lapPanelMark 0 marks lap 1 as the best. Laps 1..3 are rows 46, 56 and 66, 10 apart.
    g_LapCount = 3;
    g_PlayerCar.lap = 2;
    g_PlayerCar.lapTimes[0] = 61234;
    g_PlayerCar.lapTimes[1] = 599999;
    g_PlayerCar.lapTimes[2] = 0;
    g_PlayerCar.lapPanelMark = 0;
    DrawLapTimes(61234);
    const std::vector<OtPacket> packets = Packets();
    const struct {
        int32_t y;
        uint32_t clut;
        size_t glyphs;
    } lines[] = {
        {46, 30735, 8}, // best lap
        {56, 30864, 8}, // at the limit
        {66, 30924, 8}, // not driven: dashes, stored time 0
        {32, 30924, 8}, // the best lap
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(l.y);
        const std::vector<OtPacket> glyphs = GlyphsAt(packets, l.y);
        ASSERT_EQ(glyphs.size(), l.glyphs);
        EXPECT_EQ(ClutOf(glyphs[0]), l.clut);
    }
    for (int32_t i = 0; i < 3; i++) {
        // Each lap's marker takes the same colour table as its line.
        EXPECT_EQ(Slots().markers[i].clut, lines[i].clut) << i;
    }
    // Laps 3..5 of a three-lap race have no marker.
    for (const OtPacket &p : packets) {
        // Only three laps are raced, so marker 3 is never linked.
        EXPECT_NE(p.address, &Slots().markers[3]);
    }
}

TEST_F(RaceHudFrame, PositionDigitsAndTheDuelMark)
{
    const struct {
        int32_t position;
        int32_t tensU, unitsU;
        // Positions 1..3 use table 30731 and 4 up use 30734. A value of 0 or below is drawn as 1.
        // Below 10 the tens cell stays blank at u 0, and from 10 up it shows. For example, 12
        // gives cells 24 and 48, the digits 1 and 2, and 150 gives 24 and 216, the cells of 1 and
        // 9.
        uint16_t clut;
    } cases[] = {
        {1, 0, 24, 30731},   {3, 0, 72, 30731},   {4, 0, 96, 30734},   {9, 0, 216, 30734},
        {10, 24, 0, 30734},  {12, 24, 48, 30734}, {0, 0, 24, 30731},   {-7, 0, 24, 30731},
        {150, 24, 216, 30734},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        UseContext(1);
        g_PlayerCar.racePosition = (int16_t)c.position;
        DrawRaceHudLabels(1);
        DrawRacePosition();
        const RaceHudSlots &s = Slots();
        EXPECT_EQ(s.labels[kHudLabelPositionTens].u0, c.tensU);
        EXPECT_EQ(s.labels[kHudLabelPositionUnits].u0, c.unitsU);
        EXPECT_EQ(s.labels[kHudLabelPositionTens].clut, c.clut);
        EXPECT_EQ(s.labels[kHudLabelPositionUnits].clut, c.clut);
        EXPECT_EQ(s.labels[kHudLabelDuel].w, 24);
        // Without a duel, the duel label stays 24 wide and is not among the seven packets.
        EXPECT_EQ(Packets().size(), 7u); // six labels and the draw mode
    }

    g_DuelRaceActive = 1;
    UseContext(1);
    DrawRaceHudLabels(1);
    DrawRacePosition();
    const std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 8u);
    // With a duel, an eighth packet leads the drawing order: an 8 x 16 sprite at (62, 46) from
    // cell (248, 24) in table 30730. The duel label also narrows to 8.
    EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{Colour(0x65, 0, 0, 0), Xy(62, 46), UvClut(248, 24, 30730),
                                                        Xy(8, 16)}));
    EXPECT_EQ(Slots().labels[kHudLabelDuel].w, 8);
}

TEST_F(RaceHudFrame, TimeRemainingTurnsToTheWarningColourInTheLastMinute)
{
    const struct {
        int32_t frames;
        uint32_t clut;
    } cases[] = {{1499, 30737}, {1500, 30924}, {0, 30737}, {15000, 30924}};
    for (const auto &c : cases) {
        UseContext(1);
        DrawTimeRemaining(c.frames);
        const std::vector<OtPacket> glyphs = GlyphsAt(Packets(), 210);
        ASSERT_FALSE(glyphs.empty()) << c.frames;
        for (const OtPacket &g : glyphs) {
            EXPECT_EQ(ClutOf(g), c.clut) << c.frames;
        }
    }
    HudSetShowTimeLimit(0);
    UseContext(1);
    DrawTimeRemaining(1000);
    // With the time-limit switch off, even a running clock queues nothing.
    EXPECT_TRUE(Packets().empty());
}

TEST_F(RaceHudFrame, SplitSignAndSectorPatchTheTimeAttackLabels)
{
    // The split display patches the reduced table's labels 3 (sector) and 4 (sign).
    BuildRaceHudPrims(0);
    g_PlayerCar.lap = 1;
    const struct {
        SplitShown split;
        int32_t sectorU;
        int32_t signU; // -1: no sign
        uint16_t signClut;
        size_t deltaGlyphs;
    } cases[] = {
        {{1, 30000, 250, 30250, 1, 1, 10}, 88, 136, 30736, 8},
        {{2, 30000, 250, 29750, -1, 2, 10}, 96, 120, 30735, 8},
        {{0, 30000, 250, 29750, 0, 7, 10}, 80, -1, 0, 0},
        {{1, 30000, 250, 30250, 1, 1, 60}, 88, 136, 30736, 0}, // shown for 60 frames
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sectorU);
        UseContext(1);
        const RaceSceneState split = SplitState(c.split);
        DrawSplitTimes(&split);
        const std::vector<OtPacket> packets = Packets();
        EXPECT_EQ(Slots().labels[kHudLabelSplitSector].u0, c.sectorU);
        const std::vector<int32_t> labels = LabelsLinked(packets);
        if (c.signU < 0) {
            EXPECT_EQ(labels, std::vector<int32_t>{3});
        } else {
            EXPECT_EQ(labels, (std::vector<int32_t>{4, 3}));
            EXPECT_EQ(Slots().labels[kHudLabelSplitSign].u0, c.signU);
            EXPECT_EQ(Slots().labels[kHudLabelSplitSign].clut, c.signClut);
        }
        EXPECT_EQ(GlyphsAt(packets, 80).size(), c.deltaGlyphs);
        EXPECT_EQ(GlyphsAt(packets, 32).size(), 8u); // the reference
        EXPECT_EQ(GlyphsAt(packets, 124).size(), 8u); // the best total
    }
}

// The builder's layout: centre (268, 196), needle tail (+-5, 10), tip
// (+-3, -36), 0 rpm at -1024 and 10,000 rpm at 1024. A quarter turn maps
// (x, y) to (y, -x) at -1024 and to (-y, x) at 1024; 2,500 rpm is -512,
// where sine and cosine are -2896 and 2896 and each sum is cut toward zero.
TEST_F(RaceHudFrame, NeedlePointsTurnWithTheRpm)
{
    // These are the table values the 2,500 rpm case was worked from.
    ASSERT_EQ(rsin(-512), -2896);
    ASSERT_EQ(rcos(-512), 2896);
    const struct {
        int32_t rpm;
        int32_t xy[4][2];
    } cases[] = {
        {0, {{278, 201}, {232, 199}, {278, 191}, {232, 193}}},
        {-300, {{278, 201}, {232, 199}, {278, 191}, {232, 193}}},
        {2500, {{271, 206}, {241, 173}, {278, 199}, {245, 169}}},
        {5000, {{263, 206}, {265, 160}, {273, 206}, {271, 160}}},
        {10000, {{258, 191}, {304, 193}, {258, 201}, {304, 199}}},
        {12000, {{258, 191}, {304, 193}, {258, 201}, {304, 199}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rpm);
        UseContext(1);
        DrawTachometer(c.rpm, 0, 0, 0);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_FALSE(packets.empty());
        // The needle is queued first, so it comes last in drawing order and lies over the dial.
        const OtPacket &needle = packets.back();
        EXPECT_EQ(needle.words, (std::vector<uint32_t>{Colour(0x28, 250, 40, 10), Xy(c.xy[0][0], c.xy[0][1]),
                                                        Xy(c.xy[1][0], c.xy[1][1]), Xy(c.xy[2][0], c.xy[2][1]),
                                                        Xy(c.xy[3][0], c.xy[3][1])}));
    }
}

TEST_F(RaceHudFrame, TachometerQueuesTheDialBetweenItsPagePackets)
{
    g_PlayerCar.player.gear = 4;
    g_PlayerCar.speed = 0;
    DrawTachometer(5000, 1, 2, 0);
    const std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 10u);
    // Drawing order: shift light, page 10, dial, page 9, the speed digits'
    // draw mode, units, tens, hundreds, gear, needle.
    EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{Colour(0x60, 255, 32, 32), Xy(294, 158), Xy(16, 16)}));
    EXPECT_EQ(packets[1].words, DrawModeWords(10));
    EXPECT_EQ(packets[2].address, &Slots().dial);
    EXPECT_EQ(packets[2].words, (std::vector<uint32_t>{Colour(0x64, 128, 128, 128), Xy(222, 152),
                                                        UvClut(0, 112, 13288), Xy(96, 94)}));
    EXPECT_EQ(packets[3].words, DrawModeWords(9));
    EXPECT_EQ(packets[4].words, DrawModeWords(9));
    // The units digit sits at the centre plus the speed offset plus 16, which is (272, 216).
    EXPECT_EQ(XOf(packets[5]), 268 - 12 + 16);
    EXPECT_EQ(YOf(packets[5]), 196 + 20);
    // The gear digit is 4, so its cell is u 32, at the centre moved by (-4, -12).
    EXPECT_EQ(packets[8].words, (std::vector<uint32_t>{Colour(0x65, 0, 0, 0), Xy(264, 184),
                                                        UvClut(32, 16, (uint16_t)g_HudGlyphClut), Xy(8, 8)}));
    // The dark mode's needle takes the alternate colour.
    EXPECT_EQ(packets[9].words[0], Colour(0x28, 80, 80, 80));
}

// Hundreds, tens and units at the speed offset (-12, 20 in the builder's
// layout), leading zeros shown, the value held to 0..999, then the page-9
// packet. Each digit is the font's 8 x 8 cell at (8 x digit, 16) in the
// white table 30924. Drawing order: the page packet, units, tens, hundreds.
TEST_F(RaceHudFrame, SpeedDigitsSplitTheValueAndHoldItTo999)
{
    ASSERT_EQ(g_TachoLayout.speedX, -12);
    ASSERT_EQ(g_TachoLayout.speedY, 20);
    const struct {
        int32_t value;
        uint32_t hundreds, tens, units;
    } cases[] = {
        {0, 0, 0, 0}, {7, 0, 0, 7}, {95, 0, 9, 5}, {130, 1, 3, 0}, {999, 9, 9, 9}, {1234, 9, 9, 9}, {-5, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        UseContext(1);
        DrawSpeedDigits(100, 50, c.value);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 4u);
        EXPECT_EQ(packets[0].words, DrawModeWords(9));
        const uint32_t digits[3] = {c.units, c.tens, c.hundreds};
        for (int32_t i = 0; i < 3; i++) {
            // The units digit sits at x + speedX + 16, with tens 8 and hundreds 16 to its left.
            // For example, 130 splits into cells 8, 24 and 0. Values of 1234 and -5 are held to
            // 999 and 000.
            EXPECT_EQ(packets[1 + i].words, (std::vector<uint32_t>{Colour(0x65, 0, 0, 0), Xy(104 - 8 * i, 70),
                                                                    UvClut(8 * digits[i], 16, 30924), Xy(8, 8)}))
                << "digit " << i;
        }
    }
}

// A digit outside 0..9 draws the nearest cell.
TEST_F(RaceHudFrame, HudDigitIsHeldToTheFontsCells)
{
    const struct {
        int32_t digit;
        uint32_t u;
    } cases[] = {{-1, 0}, {0, 0}, {4, 32}, {9, 72}, {10, 72}, {255, 72}, {INT32_MIN, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digit);
        UseContext(1);
        DrawHudDigit(RaceHudEntry(0), 30, 40, c.digit, 1234);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].words,
                  (std::vector<uint32_t>{Colour(0x65, 0, 0, 0), Xy(30, 40), UvClut(c.u, 16, 1234), Xy(8, 8)}));
    }
}

TEST_F(RaceHudFrame, TachometerModesShadeTheNeedleAndTheDial)
{
    // Normal colour (250, 40, 10).
    const struct {
        int32_t mode, level;
        uint32_t needle;
        int32_t brightness;
    } cases[] = {
        {0, 50, Colour(0x28, 250, 40, 10), 128},
        {1, 0, Colour(0x28, 250, 40, 10), 128},
        {1, 48, Colour(0x28, 141, 36, 21), 80},  // (c * 48 + 32 * 48) / 96
        {1, 200, Colour(0x28, 32, 32, 32), 32},
        {3, 20, Colour(0x28, 32, 32, 32), 32},
        {3, 80, Colour(0x28, 141, 36, 21), 80},  // u 48: (32 * 48 + 48 c) / 96
        {3, 200, Colour(0x28, 250, 40, 10), 128},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.level);
        UseContext(1);
        DrawTachometer(0, 0, c.mode, c.level);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 10u);
        EXPECT_EQ(packets[9].words[0], c.needle);
        EXPECT_EQ(packets[2].words[0], Colour(0x64, c.brightness, c.brightness, c.brightness));
        // The dial's CLUT is 13224 in modes 0, 1 and 3, where the dark-mode case (mode 2) shows
        // 13288.
        EXPECT_EQ(ClutOf(packets[2]), 13224u);
        EXPECT_EQ(packets[0].words[0], Colour(0x60, 32, 32, 32));
    }
}

// Relinking a slot already at the head of an entry would point its tag at itself, so the walk
// would never end. Drawing each routine twice must link each slot once.
TEST_F(RaceHudFrame, ASlotLinkedTwiceInOneFrameIsLinkedOnce)
{
    DrawRaceHudLabels(1);
    DrawRaceHudLabels(1);
    DrawTachometer(3000, 0, 0, 0);
    DrawTachometer(3000, 0, 0, 0);
    DrawStartCountdown(140);
    DrawStartCountdown(140);
    const std::vector<OtPacket> packets = Packets(); // fails unless the walk ends
    EXPECT_EQ(LabelsLinked(packets), (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
    int32_t dials = 0, dots = 0;
    for (const OtPacket &p : packets) {
        dials += p.address == &Slots().dial;
        // A strip is counted by its first tile, since the whole strip hangs from one link.
        dots += p.address == &g_TileStripBuffers[1][0];
    }
    EXPECT_EQ(dials, 1);
    EXPECT_EQ(dots, 1);
}

TEST_F(RaceHudFrame, CountdownGoesIntoEntryOneWithItsDotsOnlyWhileCounting)
{
    const struct {
        int32_t frame, paused;
        size_t packets;
    } cases[] = {
        {104, 0, 0}, {105, 0, 11}, {140, 0, 11 + 512}, {215, 0, 11 + 512}, {140, 1, 11}, {240, 0, 11},
        {300, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.paused);
        UseContext(1);
        g_RacePaused = c.paused;
        DrawStartCountdown(c.frame);
        const std::vector<OtPacket> packets = Packets();
        ASSERT_EQ(packets.size(), c.packets);
        for (const OtPacket &p : packets) {
            EXPECT_EQ(p.entry, 1);
        }
        if (!packets.empty()) {
            // The backing tile is near-black (5, 5, 5), 100 x 36.
            const int32_t y = 88 + (c.frame >= 240 ? -16 : 0); // the board starts sliding at 240
            EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{Colour(0x60, 5, 5, 5), Xy(110, y), Xy(100, 36)}));
            EXPECT_EQ(packets.back().words, DrawModeWords(9));
        }
    }
}

TEST_F(RaceHudFrame, BoardSlidesUpFromFrame240AndStandsStillWhilePaused)
{
    const int32_t expected[] = {0,    -16,  -32,  -48,  -64,  -80,  -96,  -112, -128,
                                -144, -160, -176, -192, -208, -224, -240, -240};
    for (int32_t i = 0; i < 17; i++) {
        const int32_t frame = 239 + i;
        // Frames alternate contexts the way frame parity does, so each draw lands in a freshly
        // cleared table.
        UseContext(frame & 1);
        DrawStartCountdown(frame);
        EXPECT_EQ(StartCountdownBoardOffset(), expected[i]) << frame;
        const std::vector<OtPacket> packets = Packets();
        // Frame 239 still carries the 512 dots on top of the board's 11 packets.
        ASSERT_EQ(packets.size(), frame == 239 ? 523u : 11u);
        // The backing tile and the top frame sprite move with the board.
        EXPECT_EQ(YOf(packets[0]), 88 + expected[i]) << frame;
        EXPECT_EQ(YOf(packets[packets.size() - 2]), 66 + expected[i]) << frame;
    }

    // Paused: the frame does not move the board.
    UseContext(1);
    DrawStartCountdown(239);
    UseContext(0);
    DrawStartCountdown(240);
    UseContext(1);
    DrawStartCountdown(241);
    // Three unpaused calls, at 239, 240 and 241, leave the board at -32.
    ASSERT_EQ(StartCountdownBoardOffset(), -32);
    g_RacePaused = 1;
    for (int32_t i = 0; i < 3; i++) {
        UseContext(0);
        DrawStartCountdown(242);
        EXPECT_EQ(StartCountdownBoardOffset(), -32);
        EXPECT_EQ(YOf(Packets()[0]), 88 - 32);
    }
    g_RacePaused = 0;
    UseContext(0);
    // The board moves once per unpaused call rather than by frame number: the same frame 242,
    // drawn unpaused, now steps it to -48.
    DrawStartCountdown(242);
    EXPECT_EQ(StartCountdownBoardOffset(), -48);
}

// The dot colour words of a row: bright (255, 32, 0) where the mask has a
// bit, dim (64, 16, 0) elsewhere.
std::vector<uint32_t> RowWords(uint32_t brightMask)
{
    // Bit k of the mask colours column k of the row.
    std::vector<uint32_t> words;
    for (int32_t k = 0; k < 32; k++) {
        words.push_back((brightMask >> k & 1) != 0 ? Colour(0x60, 255, 32, 0) : Colour(0x60, 64, 16, 0));
    }
    return words;
}

std::vector<uint32_t> StripRowWords(int32_t strip, int32_t row)
{
    std::vector<uint32_t> words;
    for (int32_t k = 0; k < 32; k++) {
        // Tile k of row r is element r x 32 + k. The colour word is rebuilt with the tile's own
        // code byte, so a changed code would show too.
        const TilePacket &t = g_TileStripBuffers[strip][row * 32 + k];
        words.push_back(Colour(t.code, t.r0, t.g0, t.b0));
    }
    return words;
}

// The digit 3 as drawn for the board: rows 0 and 15 are empty, rows 7 and 8
// are its middle bar, columns 9..16 (0x0001FE00). Before the wipe (frame
// 120) the digit shows dim on a bright board; at frame 128 (wipe 4) rows
// 4..11 are inverted; from frame 137 (wipe 8) every row is.
TEST_F(RaceHudFrame, CountdownRowsWipeTheDigitInFromTheMiddle)
{
    constexpr uint32_t kBar = 0x0001FE00;
    const struct {
        int32_t frame;
        uint32_t bright[4]; // rows 0, 7, 8, 15
    } cases[] = {
        {120, {0xFFFFFFFF, ~kBar, ~kBar, 0xFFFFFFFF}},
        {128, {0xFFFFFFFF, kBar, kBar, 0xFFFFFFFF}},
        {137, {0, kBar, kBar, 0}},
    };
    const int32_t rows[4] = {0, 7, 8, 15};
    for (const auto &c : cases) {
        // The frame's parity picks both the context and the strip that is written.
        UseContext(c.frame & 1);
        DrawStartCountdown(c.frame);
        for (int32_t i = 0; i < 4; i++) {
            EXPECT_EQ(StripRowWords(c.frame & 1, rows[i]), RowWords(c.bright[i])) << c.frame << " row " << rows[i];
        }
    }
}

TEST_F(RaceHudFrame, ConsecutiveFramesWriteDifferentStrips)
{
    UseContext(0);
    // Frame 137 is odd, yet drawn in context 0 it fills strip 0. The strip follows the current
    // context, not the frame number.
    DrawStartCountdown(137); // digit 3, every row inverted
    const std::vector<uint32_t> before = StripRowWords(0, 0);
    EXPECT_EQ(before, RowWords(0));
    bool strip0Linked = false;
    for (const OtPacket &p : Packets()) {
        strip0Linked = strip0Linked || p.address == &g_TileStripBuffers[0][0];
    }
    EXPECT_TRUE(strip0Linked);

    UseContext(1);
    DrawStartCountdown(150); // digit 2 at wipe 0: row 0 all bright
    EXPECT_EQ(StripRowWords(1, 0), RowWords(0xFFFFFFFF));
    // Writing strip 1 leaves the strip 0 written a frame earlier untouched.
    EXPECT_EQ(StripRowWords(0, 0), before);
    bool strip1Linked = false;
    for (const OtPacket &p : Packets()) {
        strip1Linked = strip1Linked || p.address == &g_TileStripBuffers[1][0];
    }
    EXPECT_TRUE(strip1Linked);
}

TEST_F(RaceHudFrame, StripsHoldTheDotGridInOneChain)
{
    for (int32_t strip = 0; strip < 2; strip++) {
        const struct {
            int32_t row, column;
        } dots[] = {{0, 0}, {0, 31}, {15, 0}, {15, 31}, {7, 12}};
        for (const auto &d : dots) {
            const TilePacket &t = g_TileStripBuffers[strip][d.row * 32 + d.column];
            // Columns run right to left, 3 pixels apart, and rows run down, 2 apart, so column 31
            // is at x 112 and row 15 at y 120.
            EXPECT_EQ(t.x0, 205 - 3 * d.column);
            EXPECT_EQ(t.y0, 90 + 2 * d.row);
            EXPECT_EQ(t.w, 2);
            EXPECT_EQ(t.h, 1);
        }
    }
    // The whole strip hangs from one entry with one link.
    AddPrims(&g_DrawBuffer->ot0[5], &g_TileStripBuffers[0][0], &g_TileStripBuffers[0][511]);
    const std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 512u);
    EXPECT_EQ(packets[0].words, (std::vector<uint32_t>{Colour(0x60, 32, 32, 32), Xy(205, 90), Xy(2, 1)}));
    EXPECT_EQ(packets[511].words, (std::vector<uint32_t>{Colour(0x60, 32, 32, 32), Xy(112, 120), Xy(2, 1)}));
}

TEST_F(RaceHudFrame, WrongWayWarningLiesOverADarkTile)
{
    DrawWrongWayWarning();
    const std::vector<OtPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[0].words, DrawModeWords(9));
    // Code 0x62 is a semi-transparent tile: a dark 120 x 32 plate under the warning's sprites.
    EXPECT_EQ(packets[1].words, (std::vector<uint32_t>{Colour(0x62, 8, 8, 8), Xy(100, 112), Xy(120, 32)}));
    EXPECT_EQ(packets[2].words, (std::vector<uint32_t>{Colour(0x65, 0, 0, 0), Xy(140, 120),
                                                        UvClut(184, 104, 30860), Xy(72, 16)}));
    EXPECT_EQ(packets[4].words, (std::vector<uint32_t>{Colour(0x65, 0, 0, 0), Xy(108, 120),
                                                        UvClut(240, 72, 30860), Xy(16, 16)}));
}

TEST_F(RaceHudFrame, ClassFiveMovesTheFullTablesLastLabel)
{
    g_GrandPrixClass = 5;
    BuildRaceHudPrims(1);
    // Class 5 moves label 5 of the full table to cell 208 in both contexts' slots.
    EXPECT_EQ(Slots(0).labels[5].u0, 208);
    EXPECT_EQ(Slots(1).labels[5].u0, 208);
    BuildRaceHudPrims(0);
    // Building the reduced table afterwards leaves label 4 at cell 120.
    EXPECT_EQ(Slots(1).labels[4].u0, 120);
}

} // namespace

namespace {

// The prize screens' panel at y 10: labels at 138 and 174, the total at
// 154, laps 1..3 at 186, 198, 210 (x 20) and on a six-lap race laps 4..6
// beside them at x 176. The best lap's line and a total equal to the
// mode's best total take 30796, every other line 30738.
TEST_F(RaceHudFrame, TimePanelMarksTheBestLapAndARecordTotal)
{
    const struct {
        int32_t laps, total;
        uint16_t totalClut;
        bool rightColumn;
    } cases[] = {
        {6, 400000, 30796, true},
        {3, 400001, 30738, false},
    };
    // This is the best-total entry the mode, course and series set below select. It is saved
    // because the fixture's teardown does not restore it.
    const int32_t savedBest = g_BestTotalTimes[1][3][1];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.laps);
        UseContext(1);
        g_LapCount = c.laps;
        g_GrandPrixMode = 1;
        g_RaceSeries = 1;
        g_CourseIndex = 3;
        g_BestTotalTimes[1][3][1] = 400000;
        // Mark 4 is lap 5, the second of laps 4..6, so row 198 in the right column takes 30796.
        g_PlayerCar.lapPanelMark = 4;
        for (int32_t i = 0; i < 6; i++) {
            g_PlayerCar.lapTimes[i] = 60000 + i;
        }
        g_RaceTotalTime = c.total;
        DrawRaceTimePanel(10);
        const std::vector<OtPacket> packets = Packets();
        std::vector<int32_t> rightRows;
        for (const OtPacket &p : packets) {
            // Only textured sprites (0x64, 0x65) are checked. Tiles and draw modes are skipped.
            if (p.code != 0x64 && p.code != 0x65) {
                continue;
            }
            const int32_t y = YOf(p), x = XOf(p);
            const uint32_t clut = ClutOf(p);
            if (y == 154) {
                EXPECT_EQ(clut, c.totalClut);
            } else if (y == 186 || y == 198 || y == 210) {
                EXPECT_EQ(clut, x >= 176 && y == 198 ? 30796u : 30738u) << x << ", " << y;
                // Each glyph of a line shares its row, so consecutive repeats are skipped here and
                // sort plus unique drop the rest. A six-lap race leaves exactly rows 186, 198 and
                // 210.
                if (x >= 176 && (rightRows.empty() || rightRows.back() != y)) {
                    rightRows.push_back(y);
                }
            } else {
                EXPECT_TRUE(y == 138 || y == 174) << y; // the two labels
            }
        }
        std::sort(rightRows.begin(), rightRows.end());
        rightRows.erase(std::unique(rightRows.begin(), rightRows.end()), rightRows.end());
        EXPECT_EQ(rightRows.size(), c.rightColumn ? 3u : 0u);
    }
    // These globals lie outside the fixture's teardown, so they are put back by hand.
    g_BestTotalTimes[1][3][1] = savedBest;
    g_GrandPrixMode = 0;
    g_RaceSeries = 0;
    g_CourseIndex = 0;
}

} // namespace
