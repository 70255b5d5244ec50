// Course select and the ranking through real main-loop passes on a builder
// disc: browsing by holding RIGHT, the ranking's tables and the way back,
// the class prompt and save prompt of the grand prix, and leaving.
#include "game/draw/draw_scripts.h"
#include "game/menu/course_select.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "tests/game/frontend/frontend_harness.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using zvtest::FrontendHarness;
using zvtest::PadStep;

bool Browsing(void)
{
    return MenuRuntimeCurrent()->currentScreen == kMenuScreenCourseSelect && GameMenuBusy == kCourseBrowse &&
           g_MenuOverlayPattern == -1;
}

// From the title through main-menu entry `downs` into course select,
// browsing and taking input.
// prepare runs once the game has started, before the main menu.
void EnterCourseSelect(FrontendHarness &harness, int32_t downs, const std::function<void()> &prepare = nullptr,
                       const std::string &cuePath = zvtest::FrontendDisc().cuePath)
{
    harness.Start(cuePath);
    if (prepare) {
        prepare();
    }
    std::vector<PadStep> script = {{20, 0}, {1, kPadStart}, {70, 0}};
    for (int32_t i = 0; i < downs; i++) {
        script.push_back({1, kPadDown});
        script.push_back({1, 0});
    }
    script.push_back({1, kPadCross});
    script.push_back({1, 0});
    harness.Run(script);
    ASSERT_GT(harness.RunUntil([] { return g_SceneId == kSceneMenuMode; }, 400), 0);
    ASSERT_GT(harness.RunUntil(Browsing, 400), 0);
    ASSERT_TRUE(Browsing());
}

// Passes until the prompt's dialog script is open: the frames it runs
// before it reports open are its end record's length.
void WaitForDialog(FrontendHarness &harness, DrawScript script)
{
    const int64_t length = DrawScriptLength(script);
    ASSERT_GT(harness.RunUntil([&] { return g_UiScriptProgress2 >= length; }, 200), 0);
}

// One press: a frame held, a frame released.
void Press(FrontendHarness &harness, uint16_t buttons)
{
    harness.Run({{1, buttons}, {1, 0}});
}

TEST(CourseSelectFlow, HoldingRightBrowsesOneCoursePerSlide)
{
    FrontendHarness harness;
    EnterCourseSelect(harness, 1, [] {
        g_TimeAttackSave.course = 0;
        g_MaxClassReached[0] = 2; // courses 0..3
    });
    ASSERT_EQ(g_CourseIndex, 0);
    std::vector<int32_t> seen = {g_CourseIndex};
    std::vector<int32_t> changedAt;
    for (int32_t frame = 0; frame < 600 && g_CourseIndex != 3; frame++) {
        harness.Pass(kPadRight);
        if (g_CourseIndex != seen.back()) {
            seen.push_back(g_CourseIndex);
            changedAt.push_back(frame);
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
    // The next slide starts only after the last one has held its course for
    // the preview's settle count (18 frames) past the swap point.
    for (size_t i = 1; i < changedAt.size(); i++) {
        EXPECT_GT(changedAt[i] - changedAt[i - 1], 18);
    }
    harness.Run({{80, kPadRight}});
    EXPECT_EQ(g_CourseIndex, 3);
    EXPECT_EQ(MenuCourseSelect()->shownCourse, 3);
    g_MaxClassReached[0] = 0;
}

TEST(CourseSelectFlow, RankingShowsBothTablesAndReturns)
{
    FrontendHarness harness;
    EnterCourseSelect(harness, 1);
    // Row 1 in time attack is the ranking.
    Press(harness, kPadDown);
    Press(harness, kPadCross);
    ASSERT_GT(harness.RunUntil([] { return MenuRuntimeCurrent()->currentScreen == kMenuScreenRanking; }, 200), 0);
    const int32_t *level = &MenuRuntimeCurrent()->screenState[kMenuScreenRanking];
    const int32_t tables[2] = {-3, -5};
    for (int32_t row = 0; row < 2; row++) {
        SCOPED_TRACE(row);
        g_MenuOverlayPattern = 0;
        ASSERT_GT(harness.RunUntil([] { return GameMenuBusy == -1 && g_MenuOverlayPattern == -1; }, 200), 0);
        if (row == 1) {
            Press(harness, kPadDown);
        }
        Press(harness, kPadCross);
        ASSERT_GT(harness.RunUntil([&] { return GameMenuBusy == tables[row]; }, 200), 0);
        ASSERT_GT(harness.RunUntil([&] { return *level == kRankingTableLevelMax; }, 100), 0);
        harness.Pass(0);
        Press(harness, kPadCircle);
        EXPECT_EQ(GameMenuBusy, tables[row] - 1);
        ASSERT_GT(harness.RunUntil([] { return GameMenuBusy == -1; }, 100), 0);
        EXPECT_EQ(*level, 0);
    }
    // Row 2 leaves for course select.
    g_MenuOverlayPattern = 0;
    ASSERT_GT(harness.RunUntil([] { return g_MenuOverlayPattern == -1; }, 200), 0);
    Press(harness, kPadDown);
    Press(harness, kPadCross);
    ASSERT_GT(harness.RunUntil(Browsing, 300), 0);
    EXPECT_EQ(MenuCourseSelect()->row, 0);
    EXPECT_EQ(harness.errors().find("scene-unhandled"), std::string::npos);
}

TEST(CourseSelectFlow, BackStoresTheSelectionAndReachesTheTitle)
{
    FrontendHarness harness;
    EnterCourseSelect(harness, 1, [] { g_TimeAttackSave.course = 2; });
    ASSERT_EQ(g_CourseIndex, 2);
    Press(harness, kPadUp);
    Press(harness, kPadCross);
    EXPECT_EQ(GameMenuBusy, kCourseToTitle);
    ASSERT_GT(harness.RunUntil([] { return g_SceneId == kSceneFrontend; }, 400), 0);
    EXPECT_EQ(g_TimeAttackSave.course, 2);
    EXPECT_EQ(harness.errors().find("zorv menu: race selection refused"), std::string::npos);
    g_TimeAttackSave.course = 0;
}

// A selection the progress record refuses (here a car index past the
// table) is logged once and the screen goes back to browsing, not stuck.
TEST(CourseSelectFlow, RefusedSelectionReturnsToBrowsing)
{
    FrontendHarness harness;
    EnterCourseSelect(harness, 1);
    g_PlayerCarIndex = 13;
    Press(harness, kPadUp);
    Press(harness, kPadCross);
    ASSERT_EQ(GameMenuBusy, kCourseToTitle);
    ASSERT_GT(harness.RunUntil(Browsing, 400), 0);
    harness.Run({{60, 0}});
    EXPECT_EQ(g_SceneId, kSceneMenuMode);
    EXPECT_EQ(GameMenuBusy, kCourseBrowse);
    EXPECT_EQ(g_MenuViewOffsetTarget, 0);
    EXPECT_LT(g_MenuViewOffset, kMenuViewOffsetMax);
    const std::string errors = harness.errors();
    const std::string line = "zorv menu: race selection refused";
    const size_t at = errors.find(line);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(errors.find(line, at + 1), std::string::npos);
    g_PlayerCarIndex = 3;
}

// A grand prix started before: class reached 2, class 2, course 1 placed.
void StartedGrandPrix(void)
{
    g_GrandPrixSave = ProgressRecord{1, 3, 2, 2, 5000};
    g_GrandPrixCourseProgress = CourseProgress{{1, 2, 0, 0}, 0, 0, 5};
}

TEST(CourseSelectFlow, ChoosingTheCurrentClassClosesThePromptWithoutTheCurtain)
{
    FrontendHarness harness;
    EnterCourseSelect(harness, 0, StartedGrandPrix);
    ASSERT_EQ(g_GrandPrixClass, 2);
    Press(harness, kPadDown);
    Press(harness, kPadCross);
    ASSERT_EQ(GameMenuBusy, kCourseClassPrompt);
    WaitForDialog(harness, ScriptOf(g_NativeMenuDialogPanelLowerScript));
    Press(harness, kPadCross);
    EXPECT_EQ(GameMenuBusy, kCourseBrowse);
    EXPECT_EQ(MenuCourseSelect()->curtainLevel, 0);
    EXPECT_EQ(g_GrandPrixCourseProgress.place[0], 1);
}

TEST(CourseSelectFlow, ClassChangeResetsTheSeriesProgressAndShowsCourse0)
{
    FrontendHarness harness;
    EnterCourseSelect(harness, 0, StartedGrandPrix);
    ASSERT_EQ(g_CourseIndex, 1);
    Press(harness, kPadDown);
    Press(harness, kPadCross);
    WaitForDialog(harness, ScriptOf(g_NativeMenuDialogPanelLowerScript));
    Press(harness, kPadUp); // class 1
    Press(harness, kPadCross);
    ASSERT_EQ(GameMenuBusy, kCourseClassChange);
    int32_t highest = 0;
    harness.RunUntil(
        [&] {
            highest = std::max(highest, MenuCourseSelect()->curtainLevel);
            return GameMenuBusy == kCourseBrowse;
        },
        200);
    EXPECT_EQ(GameMenuBusy, kCourseBrowse);
    EXPECT_EQ(highest, kCourseCurtainLevelMax);
    EXPECT_EQ(g_GrandPrixClass, 1);
    EXPECT_EQ(g_CourseIndex, 0);
    EXPECT_EQ(MenuCourseSelect()->shownCourse, 0);
    // Class 1 has three rounds: the fourth place slot is none.
    const uint8_t expected[4] = {0, 0, 0, 255};
    EXPECT_EQ(memcmp(g_GrandPrixCourseProgress.place, expected, 4), 0);
}

TEST(CourseSelectFlow, SavePromptLeavesCancelsOrGoesToTheCard)
{
    struct Case {
        const char *name;
        uint16_t answer; // pressed before confirming, or the back button
        int32_t scene;   // -1: back to browsing
    };
    const Case cases[] = {
        {"no", kPadRight, kSceneFrontend},
        {"back", kPadTriangle, -1},
        {"yes", 0, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrontendHarness harness;
        EnterCourseSelect(harness, 0, StartedGrandPrix);
        Press(harness, kPadUp);
        Press(harness, kPadCross);
        ASSERT_EQ(GameMenuBusy, kCourseSavePrompt);
        WaitForDialog(harness, ScriptOf(g_NativeCourseSelectSavePromptScript));
        if (c.answer != 0) {
            Press(harness, c.answer);
        }
        if (c.answer != kPadTriangle) {
            Press(harness, kPadCross);
        }
        if (c.scene < 0) {
            ASSERT_GT(harness.RunUntil(Browsing, 200), 0);
            EXPECT_EQ(g_SceneId, kSceneMenuMode);
            continue;
        }
        ASSERT_GT(harness.RunUntil([&] { return g_SceneId == c.scene || g_SceneId == kSceneFrontendEntry; }, 400),
                  0);
        EXPECT_EQ(g_GrandPrixSave.course, 1);
        EXPECT_EQ(g_GrandPrixSave.classIndex, 2);
        EXPECT_EQ(harness.errors().find("zorv menu: race selection refused"), std::string::npos);
        if (c.scene == 24) {
            EXPECT_EQ(g_SceneId, 24);
        }
    }
}

// Without track packs the custom race's rival preview cannot load: going
// on to car select comes back to browsing.
TEST(CourseSelectFlow, FailedRivalPreviewReturnsToBrowsing)
{
    FrontendHarness harness;
    EnterCourseSelect(harness, 3, nullptr, zvtest::FrontendDisc(false).cuePath);
    ASSERT_EQ(g_RaceSession.kind, kRaceKindCustom);
    Press(harness, kPadCross);
    EXPECT_EQ(GameMenuBusy, kCourseToCarSelect);
    ASSERT_GT(harness.RunUntil([] { return GameMenuBusy == kCourseBrowse; }, 400), 0);
    EXPECT_EQ(MenuRuntimeCurrent()->currentScreen, kMenuScreenCourseSelect);
    EXPECT_EQ(g_MenuViewOffsetTarget, 0);
    // The screen takes input again.
    ASSERT_GT(harness.RunUntil(Browsing, 200), 0);
    EXPECT_EQ(harness.errors().find("scene-unhandled"), std::string::npos);
}

// A car-select container that cannot be read: the set-up says so once and
// the game goes back to the title instead of retrying with the display off.
TEST(CourseSelectFlow, FailedCarSelectAssetsReachTheTitle)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDiscWithBadEntry(8).cuePath);
    harness.Run({{20, 0}, {1, kPadStart}, {70, 0}, {1, kPadDown}, {1, 0}, {1, kPadCross}, {1, 0}});
    ASSERT_GT(harness.RunUntil([] { return g_SceneId == kSceneMenuMode; }, 400), 0);
    ASSERT_GT(harness.RunUntil([] { return g_SceneId == kSceneFrontend; }, 400), 0);
    const std::string errors = harness.errors();
    const std::string line = "zorv menu: car-select assets failed\n";
    const size_t at = errors.find(line);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(errors.find(line, at + 1), std::string::npos);
    harness.Run({{30, 0}});
    EXPECT_EQ(g_SceneId, kSceneFrontend);
}

} // namespace
