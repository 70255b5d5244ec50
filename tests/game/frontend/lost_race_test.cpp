// The screens after a race without a finish: their rules worked by hand,
// then the lost-race screen (scenes 13 and 14) and the race-end screen
// (scenes 15 and 16) through real main-loop passes on a builder disc, with
// pad packets written before each pass (a press is read at the end of the
// pass that holds it, so the scene sees it one pass later).
#include "data/asset_loader.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/race/race_end_screens.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_state.h"
#include "tests/game/frontend/frontend_harness.h"

#include <gtest/gtest.h>

namespace {

using zvtest::DecodedPrim;
using zvtest::FrontendHarness;
using zvtest::PrimKind;

constexpr int32_t kPlainClut = 30738;
constexpr int32_t kChosenClut = 30796;

TEST(AfterRaceRules, BrightnessAndTimers)
{
    const struct {
        int32_t in, out;
    } brightness[] = {{-1, 0}, {0, 0}, {255, 127}, {256, 127}};
    for (const auto &c : brightness) {
        EXPECT_EQ(RaceEndBrightness(c.in), c.out) << c.in;
    }
    const struct {
        int32_t in, out;
    } raceEnd[] = {{0, 0}, {1, 0}, {555, 554}, {556, 554}, {900, 554}};
    for (const auto &c : raceEnd) {
        EXPECT_EQ(NextRaceEndScreenTimer(c.in), c.out) << c.in;
    }
    const struct {
        int32_t in, out;
    } lostFade[] = {{-1, 0}, {252, 254}, {253, 255}, {255, 256}};
    for (const auto &c : lostFade) {
        EXPECT_EQ(NextLostRaceFadeTimer(c.in), c.out) << c.in;
    }
    const struct {
        int32_t timer;
        uint16_t pressed;
        int32_t skip;
    } skips[] = {{260, kPadStart, 0}, {261, kPadStart, 1}, {261, 0, 0},         {261, kPadCross, 1},
                 {261, kPadCircle, 1}, {261, kPadSquare, 0}, {554, kPadTriangle, 0}};
    for (const auto &c : skips) {
        EXPECT_EQ(CanSkipRaceEndScreen(c.timer, c.pressed), c.skip) << c.timer << " " << c.pressed;
    }
}

TEST(AfterRaceRules, LostRaceChoiceDigitAndExit)
{
    const struct {
        int32_t choice;
        uint16_t pressed;
        int32_t next;
    } choices[] = {{0, kPadDown, 1}, {1, kPadUp, 0},      {0, kPadDown | kPadUp, 1}, {7, 0, 0},
                   {1, 0, 1},        {0, kPadStart, 0},   {-3, 0, 0},                {1, kPadDown, 1}};
    for (const auto &c : choices) {
        EXPECT_EQ(UpdateLostRaceChoice(c.choice, c.pressed), c.next) << c.choice << " " << c.pressed;
    }
    const struct {
        int32_t retries, digit;
    } digits[] = {{-1, 0}, {3, 3}, {9, 5}, {5, 5}, {0, 0}};
    for (const auto &c : digits) {
        EXPECT_EQ(LostRaceRetryDigitIndex(c.retries), c.digit) << c.retries;
    }
    EXPECT_EQ(LostRaceExitScene(kLostRaceTryAgain), 11);
    EXPECT_EQ(LostRaceExitScene(kLostRaceEndRace), 6);
}

// The first glyph of a proportional text line, or null.
const DecodedPrim *GlyphAt(const std::vector<DecodedPrim> &frame, int32_t x, int32_t y)
{
    for (const DecodedPrim &prim : frame) {
        if (prim.kind == PrimKind::Sprite && prim.x == x && prim.y == y) {
            return &prim;
        }
    }
    return nullptr;
}

int32_t ClutAt(const std::vector<DecodedPrim> &frame, int32_t x, int32_t y)
{
    const DecodedPrim *glyph = GlyphAt(frame, x, y);
    return glyph != nullptr ? glyph->clut : -1;
}

// The character the proportional glyph at (190, 184) shows: the retries.
char RetryDigit(const std::vector<DecodedPrim> &frame)
{
    const DecodedPrim *glyph = GlyphAt(frame, 190, 184);
    if (glyph == nullptr) {
        return 0;
    }
    for (char c = '0'; c <= '9'; c++) {
        const FontCell &cell = g_PropFontCells[c - kFontCharFirst];
        if (cell.u == glyph->u && cell.v == glyph->v) {
            return c;
        }
    }
    return '?';
}

class LostRaceScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_harness.Start(zvtest::FrontendDisc().cuePath);
        m_savedProgress = g_CourseProgress;
        m_savedClass = g_GrandPrixClass;
        g_GrandPrixCourseProgress = CourseProgress{{1, 2, 0, 0}, 0, 0, 3};
        g_CourseProgress = &g_GrandPrixCourseProgress;
    }
    void TearDown() override
    {
        g_CourseProgress = m_savedProgress;
        g_GrandPrixClass = m_savedClass;
    }

    FrontendHarness m_harness;
    CourseProgress *m_savedProgress = nullptr;
    int32_t m_savedClass = 0;
};

// DOWN then START: END RACE, one retry used, the menus' assets asked for,
// then 128 frames of fade to scene 6; the chosen line blinks with bit 2 of
// the fade level.
TEST_F(LostRaceScreenTest, EndRaceUsesARetryAndFadesToTheMenus)
{
    g_SceneId = kSceneLostRaceEntry;
    m_harness.Pass(0);
    EXPECT_EQ(m_harness.frames().back().ran, kSceneLostRaceEntry);
    EXPECT_EQ(g_SceneId, kSceneLostRace);
    EXPECT_EQ(g_SceneTimer, -1);
    EXPECT_EQ(g_FrameSyncThreshold, kFrameSyncOnePerFrame);
    m_harness.Pass(0);
    EXPECT_EQ(m_harness.frames().back().timer, -1) << "the timer carried from scene 13 to 14";
    EXPECT_EQ(ClutAt(m_harness.lastFrame(), 106, 104), kChosenClut);
    EXPECT_EQ(ClutAt(m_harness.lastFrame(), 112, 120), kPlainClut);
    EXPECT_EQ(RetryDigit(m_harness.lastFrame()), '3');

    m_harness.Pass(kPadDown);
    m_harness.Pass(0);
    EXPECT_EQ(SceneRuntimeLostRace()->choice, kLostRaceEndRace);
    EXPECT_EQ(SoundCueLogLast(), 1);
    EXPECT_EQ(ClutAt(m_harness.lastFrame(), 106, 104), kPlainClut);
    EXPECT_EQ(ClutAt(m_harness.lastFrame(), 112, 120), kChosenClut);

    m_harness.Pass(kPadStart);
    EXPECT_EQ(g_SceneTimer, -1);
    m_harness.Pass(0);
    EXPECT_EQ(SoundCueLogLast(), 2);
    EXPECT_EQ(g_SceneTimer, 0);
    EXPECT_EQ(g_AssetRequestType, kAssetRequestMusicSelect);
    EXPECT_EQ(g_GrandPrixCourseProgress.retriesLeft, 2);
    EXPECT_EQ(ClutAt(m_harness.lastFrame(), 112, 120), kPlainClut) << "the START frame";
    EXPECT_EQ(RetryDigit(m_harness.lastFrame()), '2');

    int32_t fadeFrames = 0;
    while (g_SceneId == kSceneLostRace && fadeFrames < 200) {
        m_harness.Pass(0);
        fadeFrames++;
        const int32_t t = g_SceneTimer;
        const int32_t expected = (t & 4) != 0 ? kChosenClut : kPlainClut;
        ASSERT_EQ(ClutAt(m_harness.lastFrame(), 112, 120), expected) << "fade level " << t;
        ASSERT_EQ(ClutAt(m_harness.lastFrame(), 106, 104), kPlainClut) << "fade level " << t;
    }
    EXPECT_EQ(fadeFrames, 128);
    EXPECT_EQ(g_SceneId, kSceneMenuModeEntry);
    EXPECT_EQ(g_SceneTimer, 256);
    EXPECT_EQ(g_GrandPrixCourseProgress.retriesLeft, 2);
    EXPECT_EQ(m_harness.errors().find("scene-unhandled"), std::string::npos);
}

// TRY AGAIN races the round again; a retry is used only where course
// progress has one left, and the digit shows what is left after it.
TEST_F(LostRaceScreenTest, TryAgainAndTheRetriesShown)
{
    struct Case {
        const char *name;
        bool progress;
        int16_t retries, retriesAfter;
        char digitBefore, digitAfter;
    };
    const Case cases[] = {
        {"retries left", true, 3, 2, '3', '2'},
        {"more than five", true, 9, 8, '5', '5'},
        {"none left", true, 0, 0, '0', '0'},
        {"negative", true, -2, -2, '0', '0'},
        {"no course progress", false, 0, 0, '0', '0'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_GrandPrixCourseProgress.retriesLeft = c.retries;
        g_CourseProgress = c.progress ? &g_GrandPrixCourseProgress : nullptr;
        const int32_t request = g_AssetRequestType;
        g_SceneId = kSceneLostRaceEntry;
        m_harness.Run({{2, 0}});
        EXPECT_EQ(RetryDigit(m_harness.lastFrame()), c.digitBefore);
        m_harness.Run({{1, kPadStart}, {1, 0}});
        EXPECT_EQ(g_SceneTimer, 0);
        EXPECT_EQ(g_AssetRequestType, request) << "TRY AGAIN loads nothing";
        EXPECT_EQ(g_GrandPrixCourseProgress.retriesLeft, c.retriesAfter);
        EXPECT_EQ(RetryDigit(m_harness.lastFrame()), c.digitAfter);
        const int32_t passes = m_harness.RunUntil([] { return g_SceneId != kSceneLostRace; }, 200);
        EXPECT_EQ(passes, 128);
        EXPECT_EQ(g_SceneId, 11);
    }
}

class RaceEndScreenTest : public LostRaceScreenTest {
protected:
    // Enters scene 15, then runs update frames 1.. with a confirm seen on
    // the given frame (0 none) until the menus or the limit.
    int32_t RunRaceEnd(int32_t confirmFrame, int32_t *timerAfterConfirm)
    {
        g_Cd.fade = 0;
        g_SceneId = kSceneRaceEndEntry;
        m_harness.Pass(0);
        EXPECT_EQ(g_SceneId, kSceneRaceEnd);
        EXPECT_EQ(g_SceneTimer, 555);
        int32_t frame = 0;
        while (g_SceneId == kSceneRaceEnd && frame < 700) {
            frame++;
            // Held on the pass before, so this frame sees it pressed.
            m_harness.Pass(frame + 1 == confirmFrame ? kPadCross : 0);
            if (frame == confirmFrame) {
                *timerAfterConfirm = g_SceneTimer;
                EXPECT_EQ(g_Cd.fade, confirmFrame <= 294 ? 250 : 0);
            }
        }
        return frame;
    }
};

TEST_F(RaceEndScreenTest, AnEarlyConfirmCutsTheWait)
{
    g_GrandPrixClass = 1;
    int32_t timer = -1;
    const int32_t frames = RunRaceEnd(10, &timer);
    EXPECT_EQ(timer, 255);
    EXPECT_EQ(frames, 10 + 255);
    EXPECT_EQ(g_SceneId, kSceneMenuModeEntry);
    EXPECT_EQ(g_AssetRequestType, kAssetRequestMusicSelect);
    // Class 1's rounds start over: places cleared, retries back to 5.
    EXPECT_EQ(g_GrandPrixCourseProgress.place[0], 0);
    EXPECT_EQ(g_GrandPrixCourseProgress.place[1], 0);
    EXPECT_EQ(g_GrandPrixCourseProgress.retriesLeft, 5);
    EXPECT_EQ(m_harness.errors().find("scene-unhandled"), std::string::npos);
}

TEST_F(RaceEndScreenTest, ALateConfirmChangesNothing)
{
    int32_t timer = -1;
    const int32_t frames = RunRaceEnd(300, &timer);
    EXPECT_EQ(timer, 555 - 300);
    EXPECT_EQ(frames, 555);
    EXPECT_EQ(g_SceneId, kSceneMenuModeEntry);
    EXPECT_EQ(g_GrandPrixCourseProgress.retriesLeft, 5);
}

// Time attack has no course progress: nothing to reset.
TEST_F(RaceEndScreenTest, TimeAttackResetsNoRounds)
{
    g_CourseProgress = nullptr;
    int32_t timer = -1;
    EXPECT_EQ(RunRaceEnd(0, &timer), 555);
    EXPECT_EQ(g_SceneId, kSceneMenuModeEntry);
    EXPECT_EQ(g_GrandPrixCourseProgress.retriesLeft, 3);
    EXPECT_EQ(g_GrandPrixCourseProgress.place[0], 1);
}

// The banner: 160 x 24 from (0, 40) of colour table 12, semi-transparent,
// shaded with the brightness, under a draw-mode packet of page 41; full
// while the timer is at or above 256, then half the timer.
TEST_F(RaceEndScreenTest, TheBannerFadesWithTheTimer)
{
    g_SceneId = kSceneRaceEndEntry;
    m_harness.Pass(0);
    for (int32_t frame = 1; frame <= 400; frame++) {
        m_harness.Pass(0);
        const int32_t t = 555 - frame;
        const int32_t level = t >= 256 ? 127 : t / 2;
        const DecodedPrim *banner = nullptr;
        int32_t page = -1;
        for (const DecodedPrim &prim : m_harness.lastFrame()) {
            if (prim.kind == PrimKind::Mode && banner == nullptr) {
                page = prim.page;
            }
            if (prim.kind == PrimKind::Sprite && prim.x == 80 && prim.y == 108) {
                banner = &prim;
            }
        }
        ASSERT_NE(banner, nullptr) << frame;
        ASSERT_EQ(banner->w, 160);
        ASSERT_EQ(banner->h, 24);
        ASSERT_EQ(banner->u, 0);
        ASSERT_EQ(banner->v, 40);
        ASSERT_EQ(banner->clut, 30732) << "row 480, column 192";
        ASSERT_TRUE(banner->semiTransparent);
        ASSERT_EQ(banner->colour, (uint32_t)(level << 16 | level << 8 | level)) << frame;
        ASSERT_EQ(page & 0x1FF, 41);
    }
}

} // namespace
