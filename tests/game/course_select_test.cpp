// Course select's rules: which courses each mode may choose, what the
// buttons decide on the screen and in its prompts, and the drawing
// formulas worked by hand (panel rise, curtain, card, ranking slide).
#include "game/draw/draw_2d.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "tests/game/frame_context_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Field order matches the writes in ApplyMode: race kind, grand prix flag, series, class, the
// highest class reached in each series, the extra unlock flag and the custom slot mask.
struct ModeSetup {
    int32_t kind;
    int16_t grandPrix;
    int16_t series;
    int32_t classIndex;
    int32_t reached0, reached1;
    int16_t extraUnlocked;
    uint32_t mask;
};

void ApplyMode(const ModeSetup &mode)
{
    g_RaceSession.kind = mode.kind;
    g_GrandPrixMode = mode.grandPrix;
    g_SeriesSelection = mode.series;
    g_GrandPrixClass = mode.classIndex;
    g_MaxClassReached[0] = mode.reached0;
    g_MaxClassReached[1] = mode.reached1;
    g_ExtraGrandPrixUnlocked = mode.extraUnlocked;
    g_RaceSession.customCourseMask = mode.mask;
}

class CourseRangeTest : public ::testing::Test {
protected:
    // Zeroing every mode global keeps each test's setup from leaking into the next.
    void TearDown() override { ApplyMode(ModeSetup{0, 0, 0, 0, 0, 0, 0, 0}); }
};

// Scans -2..80 so that a stray negative value, or the custom values up to 71, would show up in the
// list.
std::vector<int32_t> Selectable(void)
{
    std::vector<int32_t> values;
    for (int32_t value = -2; value <= 80; value++) {
        if (CourseValueSelectable(value)) {
            values.push_back(value);
        }
    }
    return values;
}

// Both ends are included: Span(0, 2) gives 0, 1, 2.
std::vector<int32_t> Span(int32_t first, int32_t last)
{
    std::vector<int32_t> values;
    for (int32_t value = first; value <= last; value++) {
        values.push_back(value);
    }
    return values;
}

TEST_F(CourseRangeTest, EachModeOffersItsCourses)
{
    struct Case {
        const char *name;
        ModeSetup mode;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"time attack, locked, reached 1", {0, 0, 0, 0, 1, 0, 0, 0}, Span(0, 2)},
        {"time attack, locked, reached 2", {0, 0, 0, 0, 2, 0, 0, 0}, Span(0, 3)},
        {"time attack, unlocked", {0, 0, 0, 0, 2, 1, 1, 0}, Span(0, 6)},
        {"time attack, series 1 past class 1", {0, 0, 0, 0, 2, 2, 1, 0}, Span(0, 7)},
        {"grand prix, series 0, class 1", {0, 1, 0, 1, 5, 5, 1, 0}, Span(0, 2)},
        {"grand prix, series 0, class 2", {0, 1, 0, 2, 5, 5, 1, 0}, Span(0, 3)},
        {"grand prix, series 1, class 0", {0, 1, 1, 0, 5, 5, 1, 0}, Span(4, 6)},
        {"custom, class 0, slot 2", {1, 0, 0, 0, 0, 0, 0, 1u << 2}, {0, 1, 2, 4, 5, 6, 10, 42}},
        // Course 3 opens after class 1, in both directions.
        {"custom, class 1, no slots", {1, 0, 0, 1, 0, 0, 0, 0}, {0, 1, 2, 4, 5, 6}},
        {"custom, class 2, no slots", {1, 0, 0, 2, 0, 0, 0, 0}, Span(0, 7)},
        {"custom, slot 31", {1, 0, 0, 2, 0, 0, 0, 1u << 31}, {0, 1, 2, 3, 4, 5, 6, 7, 39, 71}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ApplyMode(c.mode);
        EXPECT_EQ(Selectable(), c.expected);
    }
}

TEST_F(CourseRangeTest, StepsFindTheNextSelectableValueAndStopAtTheEnds)
{
    struct Case {
        ModeSetup mode;
        int32_t course, step, expected;
    };
    const ModeSetup series1 = {0, 1, 1, 0, 5, 5, 1, 0};
    const ModeSetup custom = {1, 0, 0, 0, 0, 0, 0, 1u << 2};
    // Each step skips values that cannot be chosen, so from 6 forward the custom mode jumps to 10
    // and then to 42. Past either end, or with a step of 0, the result is -1.
    const Case cases[] = {
        {series1, 4, -1, -1}, {series1, 4, 1, 5},  {series1, 6, 1, -1}, {series1, 6, -1, 5},
        {custom, 2, 1, 4},    {custom, 4, -1, 2},  {custom, 6, 1, 10},  {custom, 10, 1, 42},
        {custom, 42, 1, -1},  {custom, 42, -1, 10}, {custom, 0, -1, -1}, {custom, 5, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "course " << c.course << " step " << c.step);
        ApplyMode(c.mode);
        EXPECT_EQ(SelectableCourseStep(c.course, c.step), c.expected);
        g_CourseIndex = c.course;
        // The prev and next checks must agree with whether the step found a value.
        if (c.step < 0) {
            EXPECT_EQ(CanSelectPrevCourse(), c.expected >= 0 ? 1 : 0);
        } else if (c.step > 0) {
            EXPECT_EQ(CanSelectNextCourse(), c.expected >= 0 ? 1 : 0);
        }
    }
}

TEST_F(CourseRangeTest, BrowsingWithoutASelectableValueDoesNotMove)
{
    ApplyMode(ModeSetup{0, 1, 1, 0, 5, 5, 1, 0});
    CourseSelectState courseSelect = {};
    courseSelect.pendingCourse = -1;
    g_CourseIndex = 6;
    g_MenuViewAngle = 500000;
    g_MenuViewAngleTarget = 500000;
    // From 6 there is no later course in series 1, so the course, the pending course and the view
    // target all stay as they were.
    BrowseToCourse(&courseSelect, 1, 1000000);
    EXPECT_EQ(g_CourseIndex, 6);
    EXPECT_EQ(courseSelect.pendingCourse, -1);
    EXPECT_EQ(g_MenuViewAngleTarget, 500000);

    // Forward from 5: the slide starts half a period behind the new target
    // and the card spins a half turn.
    g_CourseIndex = 5;
    g_MenuViewAngle = 480000;
    courseSelect.cardAngle = 100;
    courseSelect.cardAngleTarget = 0;
    BrowseToCourse(&courseSelect, 1, 1000000);
    EXPECT_EQ(g_CourseIndex, 6);
    EXPECT_EQ(courseSelect.pendingCourse, 6);
    EXPECT_EQ(courseSelect.shownCourse, 5);
    EXPECT_EQ(g_MenuViewAngle, 480000);
    EXPECT_EQ(g_MenuViewAngleTarget, 1000000);
    // The half turn adds 2,048,000 to the previous 100.
    EXPECT_EQ(courseSelect.cardAngle, 2048100);
    EXPECT_EQ(MenuWidgetState()->plateDirection, 1);
}

TEST(CourseSelectDecision, RowsWrapAndBrowseOnlyWhileHeld)
{
    struct Case {
        uint16_t pressed, held;
        int32_t row;
        int32_t cueCount, newRow, back, forward, confirm;
    };
    // Rows wrap within 0..2. Pressing up and down together moves twice, giving two cues and a net
    // move of 0 from row 1. Left and right browse only from held buttons, never from pressed ones.
    // Cross and start confirm, and square does nothing.
    const Case cases[] = {
        {kPadUp, kPadUp, 0, 1, 2, 0, 0, 0},
        {kPadDown, kPadDown, 2, 1, 0, 0, 0, 0},
        {kPadDown, kPadDown, 0, 1, 1, 0, 0, 0},
        {kPadUp | kPadDown, kPadUp | kPadDown, 1, 2, 1, 0, 0, 0},
        {kPadUp, kPadUp, -1, 1, 2, 0, 0, 0},
        {kPadDown, kPadDown, -1, 1, 1, 0, 0, 0},
        {kPadUp | kPadDown, kPadUp | kPadDown, -1, 2, 0, 0, 0, 0},
        {0, kPadLeft, 1, 0, 1, 1, 0, 0},
        {0, kPadRight, 1, 0, 1, 0, 1, 0},
        {kPadLeft | kPadRight, 0, 1, 0, 1, 0, 0, 0},
        {kPadCross, kPadCross, 2, 0, 2, 0, 0, 1},
        {kPadStart, kPadStart, 0, 0, 0, 0, 0, 1},
        {kPadSquare, kPadSquare, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " row " << c.row);
        const CourseSelectDecision d = DecideCourseSelectInput(c.pressed, c.held, c.row);
        EXPECT_EQ(d.cueCount, c.cueCount);
        for (int32_t i = 0; i < d.cueCount; i++) {
            EXPECT_EQ(d.cues[i], 1);
        }
        EXPECT_EQ(d.row, c.newRow);
        EXPECT_EQ(d.browseBack, c.back);
        EXPECT_EQ(d.browseForward, c.forward);
        EXPECT_EQ(d.confirm, c.confirm);
    }
}

TEST(CourseSelectDecision, SavePromptChoosesConfirmsAndCancels)
{
    struct Case {
        uint16_t pressed;
        int32_t state, countdown, choice;
        std::vector<int32_t> cues;
        int32_t newState, newCountdown, newChoice;
    };
    // State -1 is choosing: right sets choice 0 and left sets choice 1. Cross gives cue 2 and
    // circle gives cue 3; both go to state -3 with a 35-frame countdown. Triangle goes to state
    // -4. With right and cross pressed together, the move applies first, so the confirm sees
    // choice 0 and gives cue 3. States -3 and -4 ignore buttons, and -3 counts down by one each
    // call.
    const Case cases[] = {
        {kPadRight, -1, 0, 1, {1}, -1, 0, 0},
        {kPadLeft, -1, 0, 0, {1}, -1, 0, 1},
        {kPadCross, -1, 0, 1, {2}, -3, 35, 1},
        {kPadCircle, -1, 0, 0, {3}, -3, 35, 0},
        {kPadTriangle, -1, 0, 1, {3}, -4, 0, 1},
        {kPadRight | kPadCross, -1, 0, 1, {1, 3}, -3, 35, 0},
        {0, -3, 35, 1, {}, -3, 34, 1},
        {kPadCross, -3, 0, 1, {}, -3, 0, 1},
        {kPadCross, -4, 0, 1, {}, -4, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " state " << c.state);
        const SavePromptDecision d = DecideSavePrompt(c.pressed, c.state, c.countdown, c.choice);
        EXPECT_EQ(std::vector<int32_t>(d.cues, d.cues + d.cueCount), c.cues);
        EXPECT_EQ(d.state, c.newState);
        EXPECT_EQ(d.countdown, c.newCountdown);
        EXPECT_EQ(d.choice, c.newChoice);
    }
}

TEST(CourseSelectDecision, ClassPromptWrapsAndStartsTheCurtainOnlyForAnotherClass)
{
    struct Case {
        uint16_t pressed;
        int32_t chosen, current, highest;
        std::vector<ClassPromptAction> actions;
        int32_t state, countdown, newChosen;
    };
    const ClassPromptAction move = {kClassActionCue, 1};
    const ClassPromptAction accept = {kClassActionCue, 2};
    const ClassPromptAction back = {kClassActionCue, 3};
    const ClassPromptAction curtain = {kClassActionCurtain, 0};
    // Up from 0 wraps to the highest class and down from it wraps to 0. Cross on the current class
    // only accepts. Cross on another class also starts the curtain: state -5, countdown 35 and
    // curtain phase 0. With down and cross together, the move lands on the current class first, so
    // no curtain starts. Square backs out and keeps the choice.
    const Case cases[] = {
        {kPadUp, 0, 0, 3, {move}, -2, 0, 3},
        {kPadDown, 3, 0, 3, {move}, -2, 0, 0},
        {kPadDown, 1, 0, 3, {move}, -2, 0, 2},
        {kPadCross, 2, 2, 3, {accept}, 0, 0, 2},
        {kPadCross, 1, 2, 3, {accept, curtain}, -5, 35, 1},
        {kPadDown | kPadCross, 1, 2, 3, {move, accept}, 0, 0, 2},
        {kPadSquare, 1, 2, 3, {back}, 0, 0, 1},
        {kPadDown, 0, 0, 0, {move}, -2, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " chosen " << c.chosen);
        // Every case starts from state -2 with countdown 0 and passes 1 as the last argument.
        const ClassPromptDecision d = DecideClassPrompt(c.pressed, -2, 0, c.chosen, c.current, c.highest, 1);
        ASSERT_EQ(d.actionCount, (int32_t)c.actions.size());
        for (int32_t i = 0; i < d.actionCount; i++) {
            EXPECT_EQ(d.actions[i].kind, c.actions[(size_t)i].kind);
            EXPECT_EQ(d.actions[i].value, c.actions[(size_t)i].value);
        }
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.countdown, c.countdown);
        EXPECT_EQ(d.chosenClass, c.newChosen);
        EXPECT_EQ(d.curtainPhase, c.state == -5 ? 0 : 1);
    }
}

using CourseSelectDrawTest = zvtest::FrameContextTest;

struct Rect {
    int32_t x, y, w, h;
};

// The tiles and sprites of table 0 in drawing order: position and size.
std::vector<Rect> Rects(const std::vector<zvtest::OtPacket> &packets, uint32_t codeMask, uint32_t code)
{
    std::vector<Rect> rects;
    for (const zvtest::OtPacket &p : packets) {
        if ((p.code & codeMask) == code && p.words.size() >= 3) {
            // x is in the low half and y in the high half; both are read as int16_t so that -240
            // comes back negative.
            const uint32_t xy = p.words[1];
            // The size is taken from the packet's last word.
            const uint32_t wh = p.words[p.words.size() - 1];
            rects.push_back(Rect{(int16_t)(xy & 0xFFFF), (int16_t)(xy >> 16), (int32_t)(wh & 0xFFFF),
                                 (int32_t)(wh >> 16)});
        }
    }
    return rects;
}

TEST_F(CourseSelectDrawTest, CurtainSlidesInFromTopAndBottom)
{
    struct Case {
        int32_t level, top, bottom;
    };
    // Each tile moves 240 / 15 = 16 pixels per level, and the level stops at 15. At level 8 the
    // tiles move 8 × 16 = 128 pixels: the top tile from -240 to -112 and the bottom tile from 480
    // to 352. At 15 and beyond they meet at 0 and 240.
    for (const Case &c : {Case{0, -240, 480}, Case{8, -112, 352}, Case{15, 0, 240}, Case{20, 0, 240}}) {
        SCOPED_TRACE(c.level);
        UseContext(1);
        CourseSelectState courseSelect = {};
        courseSelect.curtainLevel = c.level;
        // With a step of 1, the call returns the level after the step.
        EXPECT_EQ(DrawClassChangeCurtain(&courseSelect, 1), c.level + 1);
        const std::vector<Rect> tiles = Rects(Packets(0), 0xFC, 0x60);
        ASSERT_EQ(tiles.size(), 2u);
        std::vector<int32_t> ys = {tiles[0].y, tiles[1].y};
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(ys[0], c.top);
        EXPECT_EQ(ys[1], c.bottom);
        EXPECT_EQ(tiles[0].w, 320);
        EXPECT_EQ(tiles[0].h, 240);
    }
    // A negative step drops the level first: below 0 it stays at 0.
    CourseSelectState courseSelect = {};
    courseSelect.curtainLevel = 1;
    EXPECT_EQ(DrawClassChangeCurtain(&courseSelect, -3), 0);
    courseSelect.curtainLevel = 30;
    EXPECT_EQ(DrawClassChangeCurtain(&courseSelect, -1), 25);
    EXPECT_EQ(DrawClassChangeCurtain(&courseSelect, 0), 0);
}

TEST_F(CourseSelectDrawTest, PanelRisesAsItFadesOut)
{
    struct Case {
        int32_t level, step, offset;
    };
    // The offset depends on both level and step. Rising levels at 300 and falling ones at 508 both
    // sit at -40, while level 0 falling is 86.
    for (const Case &c : {Case{300, 20, -40}, Case{0, -10, 86}, Case{254, -10, -9}, Case{508, -10, -40}}) {
        EXPECT_EQ(CourseSelectPanelOffset(c.level, c.step), c.offset) << c.level << " " << c.step;
    }
    int32_t level = 500;
    // The level moves by the step: 500 + 20 stops at 508, and 5 - 10 stops at 0. A step of 0 sets
    // the level to 0 and returns 0.
    EXPECT_EQ(DrawCourseSelectScreen(&level, 20), 508);
    level = 5;
    EXPECT_EQ(DrawCourseSelectScreen(&level, -10), 0);
    level = 300;
    EXPECT_EQ(DrawCourseSelectScreen(&level, 0), 0);
    EXPECT_EQ(level, 0);
}

TEST_F(CourseSelectDrawTest, PanelSpritesTakeTheBrightnessAndTheOffset)
{
    g_RaceSession.kind = 0;
    g_GrandPrixMode = 0;
    g_CourseIndex = 1;
    int32_t level = 180;
    // 180 + 20 = 200. This level both lights the sprites and sets their 40-pixel drop.
    EXPECT_EQ(DrawCourseSelectScreen(&level, 20), 200);
    // The course number: (76, 224) moved 40 down, modulated by 200 / 4.
    bool found = false;
    for (const zvtest::OtPacket &p : Packets(0)) {
        if ((p.code & 0xFC) == 0x64 && p.words[1] == zvtest::Xy(76, 264)) {
            found = true;
            // All three colour bytes hold 50, which is 200 / 4.
            EXPECT_EQ(p.words[0] & 0xFFFFFF, 50u << 16 | 50u << 8 | 50u);
            EXPECT_EQ(p.entry, 1);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(CourseSelectDrawTest, CardEasesByATwelfthAndShowsThePlaceOnceTurned)
{
    CourseSelectState courseSelect = {};
    courseSelect.cardAngle = 2048000;
    UpdateAndDrawCourseCard(&courseSelect);
    // Each call removes a twelfth of the angle, rounded down: 2,048,000 / 12 = 170,666.67, so
    // 170,666 comes off.
    EXPECT_EQ(courseSelect.cardAngle, 2048000 - 170666);
    courseSelect.cardAngle = 5;
    UpdateAndDrawCourseCard(&courseSelect);
    // A twelfth of 5 rounds to 0, but the angle still moves one unit toward 0 from either side.
    EXPECT_EQ(courseSelect.cardAngle, 4);
    courseSelect.cardAngle = -5;
    UpdateAndDrawCourseCard(&courseSelect);
    EXPECT_EQ(courseSelect.cardAngle, -4);

    // 1,117,090 - 93,090 = 1,024,000, since 1,117,090 / 12 = 93,090.83 rounds down to 93,090.
    courseSelect.cardAngle = 1117090; // one step lands on 1,024,000
    courseSelect.pendingPlace = 2;
    courseSelect.shownPlace = 0;
    UpdateAndDrawCourseCard(&courseSelect);
    EXPECT_EQ(courseSelect.cardAngle, 1024000);
    // Reaching the angle alone does not swap the place. That happens on the next call made with a
    // drawing context, which also clears the pending place to -1.
    EXPECT_EQ(courseSelect.shownPlace, 0);
    UseContext(1);
    UpdateAndDrawCourseCard(&courseSelect);
    EXPECT_EQ(courseSelect.shownPlace, 2);
    EXPECT_EQ(courseSelect.pendingPlace, -1);

    struct Case {
        int32_t place;
        int32_t palette; // -1 nothing drawn
    };
    // Places 1, 2 and 3 each draw one sprite with their own palette. Places 0 and 255 draw
    // nothing.
    for (const Case &c : {Case{1, 504}, Case{2, 523}, Case{3, 505}, Case{0, -1}, Case{255, -1}}) {
        SCOPED_TRACE(c.place);
        UseContext(1);
        courseSelect.shownPlace = c.place;
        courseSelect.cardAngle = 0;
        UpdateAndDrawCourseCard(&courseSelect);
        std::vector<uint32_t> cluts;
        for (const zvtest::OtPacket &p : Packets(0)) {
            if ((p.code & 0xFC) == 0x2C) {
                // The palette word is read from the high half of the packet's third word.
                cluts.push_back(p.words[2] >> 16);
            }
        }
        if (c.palette < 0) {
            EXPECT_TRUE(cluts.empty());
        } else {
            ASSERT_EQ(cluts.size(), 1u);
            EXPECT_EQ(cluts[0], Draw2dClutWord(c.palette));
        }
    }
}

TEST(RankingTable, SlidesUpAndReportsFullyShownAbove14)
{
    struct Case {
        int32_t level, offset;
    };
    // Each level moves the table 35 up: 5 × 35 = 175. The offset stops at 12 × 35 = 420.
    for (const Case &c : {Case{0, 0}, Case{5, -175}, Case{12, -420}, Case{15, -420}}) {
        EXPECT_EQ(RankingTableOffset(c.level), c.offset) << c.level;
    }
    int32_t level = 13;
    // The level is capped at 15, and the call reports fully shown only once the level passes 14.
    // Stepping back from 15 to 14 reports 0 again, and -4 from 1 stops at 0.
    EXPECT_EQ(DrawRankingTable(&level, 1, 0), 0);
    EXPECT_EQ(level, 14);
    EXPECT_EQ(DrawRankingTable(&level, 1, 0), 1);
    EXPECT_EQ(level, 15);
    EXPECT_EQ(DrawRankingTable(&level, 1, 1), 1);
    EXPECT_EQ(level, 15);
    EXPECT_EQ(DrawRankingTable(&level, -1, 1), 0);
    EXPECT_EQ(level, 14);
    level = 1;
    EXPECT_EQ(DrawRankingTable(&level, -4, 0), 0);
    EXPECT_EQ(level, 0);
}

} // namespace
