// The title's drawing and the main menu's movement, frame by frame into a
// frame context: the logo dimming as the menu opens, the prompt's pulse,
// the flash, the rows unrolling and where they lie, the highlight's moves,
// and the title's entry after a finished and a skipped movie.
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/game/frontend/frame_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvtest::DecodedPrim;
using zvtest::PrimKind;

class TitleTest : public zvtest::FrameContextTest {
protected:
    void SetUp() override
    {
        FrameContextTest::SetUp();
        *MenuFrontend() = FrontendMenuState{};
        g_ExtraGrandPrixUnlocked = 0;
        g_AnimTimer = 0;
        g_PadPressed = 0;
    }
    void TearDown() override
    {
        *MenuFrontend() = FrontendMenuState{};
        g_ExtraGrandPrixUnlocked = 0;
        g_AnimTimer = 0;
        g_PadPressed = 0;
        g_Fmv.returnScene = 0;
        g_SceneId = 0;
        g_SceneTimer = 0;
        FrameContextTest::TearDown();
    }
    template <typename Draw>
    static std::vector<DecodedPrim> Drawn(Draw draw)
    {
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
        g_RenderState.primWrite = Start();
        draw();
        return zvtest::RecordFrame(g_DrawBuffer->ot0, g_DrawBuffer->ot1, kOrderingTableEntries);
    }
    static const DecodedPrim *Find(const std::vector<DecodedPrim> &prims, PrimKind kind, int32_t x, int32_t y)
    {
        for (const DecodedPrim &prim : prims) {
            if (prim.kind == kind && prim.x == x && prim.y == y) {
                return &prim;
            }
        }
        return nullptr;
    }
    static uint32_t Grey(uint32_t level) { return level << 16 | level << 8 | level; }
};

TEST(TitleMenuSelection, WrapsAndSkipsTheLockedSeries)
{
    struct Case {
        int32_t entry, direction, unlocked, expected;
    };
    const Case cases[] = {
        {0, -1, 0, 6}, {0, 1, 0, 2}, {2, -1, 0, 0}, {6, 1, 0, 0}, {5, 1, 0, 6}, {3, 0, 0, 3},
        {0, 1, 1, 1},  {1, -1, 1, 0}, {2, -1, 1, 1}, {6, 1, 1, 0}, {0, -1, 1, 6}, {1, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " by " + std::to_string(c.direction) + " unlocked " +
                     std::to_string(c.unlocked));
        EXPECT_EQ(MoveTitleMenuSelection(c.entry, c.direction, c.unlocked), c.expected);
    }
}

// UP wins over DOWN; a move plays cue 1 and clears the idle count.
TEST_F(TitleTest, InputMovesTheHighlightUpFirst)
{
    struct Case {
        uint16_t pressed;
        int32_t from, to;
    };
    const Case cases[] = {
        {kPadUp | kPadDown, 3, 2}, {kPadDown, 3, 4}, {kPadUp, 0, 6}, {kPadDown, 0, 2}, {kPadLeft, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pressed);
        FrontendMenuState *frontend = MenuFrontend();
        frontend->step = kFrontendMainMenuInput;
        frontend->selectedEntry = c.from;
        frontend->idleFrames = 500;
        g_PadPressed = c.pressed;
        Drawn(UpdateMainMenuInput);
        EXPECT_EQ(frontend->selectedEntry, c.to);
        EXPECT_EQ(frontend->idleFrames, 0);
        EXPECT_EQ(frontend->step, (uint32_t)kFrontendMainMenuInput);
    }
}

// Each label plate lies where its row is: the font's plate tile at x 104.
TEST_F(TitleTest, RowsLieAt100AndEvery20Or24)
{
    struct Case {
        int16_t unlocked;
        std::vector<int32_t> ys;
    };
    const Case cases[] = {
        {0, {100, 124, 148, 172, 196, 220}},
        {1, {100, 120, 140, 160, 180, 200, 220}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unlocked);
        g_ExtraGrandPrixUnlocked = c.unlocked;
        MenuFrontend()->openCount = 64;
        MenuFrontend()->step = kFrontendMainMenuInput;
        std::vector<int32_t> ys;
        for (const DecodedPrim &prim : Drawn(DrawMainMenuRows)) {
            if (prim.kind == PrimKind::Tile && prim.w == 112 && prim.h == 16) {
                EXPECT_EQ(prim.x, 104);
                ys.insert(ys.begin(), prim.y);
            }
        }
        EXPECT_EQ(ys, c.ys);
    }
}

// The labels unroll 8 frames apart: at open count 20 the first shows all
// 16 rows, the second 12, the third 4 and the rest none.
TEST_F(TitleTest, LabelsUnrollOneAfterAnother)
{
    MenuFrontend()->openCount = 20;
    MenuFrontend()->step = kFrontendMainMenuOpening;
    std::vector<int32_t> heights;
    for (const DecodedPrim &prim : Drawn(DrawMainMenuRows)) {
        if (prim.kind == PrimKind::Tile && prim.w == 112) {
            heights.insert(heights.begin(), prim.h);
        }
    }
    EXPECT_EQ(heights, (std::vector<int32_t>{16, 12, 4}));
}

// The logo and its mirror image dim as the menu opens: 127 - 2 x count,
// not below 48.
TEST_F(TitleTest, LogoDimsAsTheMenuOpens)
{
    struct Case {
        int32_t openCount;
        uint32_t level;
    };
    for (const Case &c : {Case{0, 127}, Case{20, 87}, Case{40, 48}, Case{64, 48}}) {
        SCOPED_TRACE(c.openCount);
        MenuFrontend()->openCount = c.openCount;
        const std::vector<DecodedPrim> prims = Drawn(UpdateTitleAttract);
        const DecodedPrim *logo = Find(prims, PrimKind::Sprite, 52, 24);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->colour, Grey(c.level));
        EXPECT_EQ(logo->w, 108);
        EXPECT_EQ(logo->h, 136);
        EXPECT_EQ(logo->clut, 0x7E00);
        const DecodedPrim *banner = Find(prims, PrimKind::Sprite, 40, 160);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->colour, Grey(c.level));
        EXPECT_EQ(banner->clut, 0x7DC0);
        const DecodedPrim *mirror = Find(prims, PrimKind::Quad, 160, 24);
        ASSERT_NE(mirror, nullptr);
        EXPECT_EQ(mirror->page, 153);
        EXPECT_EQ(mirror->colour, Grey(c.level));
    }
}

// Eleven class records of grade 1 change the logo's palette.
TEST_F(TitleTest, PerfectRecordsChangeTheLogoPalette)
{
    ClassRecord saved[kClassRecordCount];
    memcpy(saved, g_ClassRecords, sizeof saved);
    for (int wins : {10, 11}) {
        SCOPED_TRACE(wins);
        for (int i = 0; i < kClassRecordCount; i++) {
            g_ClassRecords[i].grade = i < wins ? 1 : 2;
        }
        const std::vector<DecodedPrim> prims = Drawn(UpdateTitleAttract);
        const DecodedPrim *logo = Find(prims, PrimKind::Sprite, 52, 24);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->clut, wins > 10 ? 0x7D80 : 0x7E00);
    }
    memcpy(g_ClassRecords, saved, sizeof saved);
}

// The prompt pulses with the sine of the animation clock: 128 + sin / 64.
TEST_F(TitleTest, PromptPulsesWithTheAnimationClock)
{
    struct Case {
        int32_t timer;
        uint32_t level;
    };
    for (const Case &c : {Case{0, 128}, Case{32, 64}, Case{64, 128}, Case{96, 192}}) {
        SCOPED_TRACE(c.timer);
        g_AnimTimer = c.timer;
        const std::vector<DecodedPrim> prims = Drawn(DrawPressStartPrompt);
        const DecodedPrim *prompt = Find(prims, PrimKind::Sprite, 104, 200);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->colour, Grey(c.level));
        EXPECT_EQ(prompt->clut, 0x7E84);
        EXPECT_EQ(prompt->u, 112);
        EXPECT_EQ(prompt->v, 160);
        EXPECT_EQ(prims.front().kind, PrimKind::Mode);
        EXPECT_EQ(prims.front().page, 57);
    }
}

// The flash starts at 255 and drops by 2 a frame down to 0.
TEST_F(TitleTest, FlashFadesBy2ToNothing)
{
    MenuFrontend()->flashLevel = 255;
    std::vector<uint32_t> levels;
    for (int frame = 0; frame < 140; frame++) {
        const std::vector<DecodedPrim> prims = Drawn(DrawPressStartPrompt);
        const DecodedPrim *flash = Find(prims, PrimKind::Tile, 0, 24);
        if (flash != nullptr) {
            EXPECT_TRUE(flash->semiTransparent);
            EXPECT_EQ(flash->w, 320);
            EXPECT_EQ(flash->h, 192);
            levels.push_back(flash->colour & 0xFF);
        }
    }
    ASSERT_EQ(levels.size(), 128u);
    EXPECT_EQ(levels.front(), 255u);
    EXPECT_EQ(levels[1], 253u);
    EXPECT_EQ(levels.back(), 1u);
    EXPECT_EQ(MenuFrontend()->flashLevel, 0);
}

// After a finished movie the title flashes with the display on and pauses
// the CD later; after a skipped one it starts dark and calls its name. The
// prompt is drawn once on entry, so the flash has already dropped by 2.
TEST_F(TitleTest, EnteringAfterAFinishedAndASkippedMovie)
{
    struct Case {
        int32_t movieDone;
        int32_t flash, countdown, cueDelay;
        uint8_t displayOn;
    };
    for (const Case &c : {Case{1, 253, 400, 0, 1}, Case{0, 0, 0, 30, 0}, Case{5, 0, 0, 30, 0}}) {
        SCOPED_TRACE(c.movieDone);
        FrontendMenuState *frontend = MenuFrontend();
        *frontend = FrontendMenuState{kFrontendMainMenuExit, 900, 3, -1, 0, 7, 0, 64, 4};
        SetDispMask(1);
        g_Fmv.returnScene = c.movieDone;
        g_FrameSyncThreshold = 384;
        Drawn(EnterTitleScreen);
        EXPECT_EQ(frontend->flashLevel, c.flash);
        EXPECT_EQ(frontend->cdPauseCountdown, c.countdown);
        EXPECT_EQ(frontend->cueDelay, c.cueDelay);
        EXPECT_EQ(g_displayState.dispOn, c.displayOn);
        EXPECT_EQ(frontend->step, (uint32_t)kFrontendTitle);
        EXPECT_EQ(frontend->idleFrames, 0);
        EXPECT_EQ(frontend->openCount, 0);
        EXPECT_EQ(frontend->flags, 3);
        EXPECT_EQ(g_SceneId, kSceneFrontend);
        EXPECT_EQ(g_SceneTimer, 0);
        EXPECT_EQ(g_FrameSyncThreshold, 128);
    }
}

} // namespace
