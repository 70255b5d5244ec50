// The front end's flows through real main-loop passes on a builder disc:
// from the title through the main menu into menu mode, the prologue, the
// memory card and the options, and what an idle title starts.
#include "data/asset_loader.h"
#include "game/menu/frontend.h"
#include "game/menu/frontend_scenes.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_settings.h"
#include "tests/game/frontend/frontend_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvtest::FrontendHarness;
using zvtest::PadStep;

// START, a frame apart, then DOWN n times, then CROSS: each press is one
// frame held and one released, so every press is new.
std::vector<PadStep> ChooseEntry(int32_t downs)
{
    std::vector<PadStep> script = {{20, 0}, {1, kPadStart}, {70, 0}};
    for (int32_t i = 0; i < downs; i++) {
        script.push_back({1, kPadDown});
        script.push_back({1, 0});
    }
    script.push_back({1, kPadCross});
    return script;
}

TEST(FrontendFlow, TimeAttackFadesIntoMenuMode)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    harness.Run(ChooseEntry(1));
    EXPECT_EQ(MenuFrontend()->selectedEntry, kMainMenuTimeAttack);
    // The confirm is read at the end of the pass that held it.
    harness.Pass(0);
    ASSERT_EQ(MenuFrontend()->step, (uint32_t)kFrontendMainMenuExit);
    const int32_t exitStart = (int32_t)harness.frames().size();
    harness.RunUntil([] { return g_SceneId == kSceneMenuModeEntry; }, 200);
    EXPECT_EQ((int32_t)harness.frames().size() - exitStart, 129);
    EXPECT_EQ(g_GrandPrixMode, 0);
    EXPECT_EQ(g_RaceProgress, &g_TimeAttackSave);
    harness.RunUntil([] { return g_SceneId == kSceneMenuMode; }, 5);
    EXPECT_EQ(g_SceneId, kSceneMenuMode);
    harness.Run({{30, 0}});
    EXPECT_EQ(g_SceneId, kSceneMenuMode);
    const std::string errors = harness.errors();
    EXPECT_EQ(errors.find("scene-unhandled"), std::string::npos);
    // Course select's set-up and course select, each named once in the log.
    std::vector<std::string> screens;
    for (size_t at = errors.find("zorv menu: screen "); at != std::string::npos;
         at = errors.find("zorv menu: screen ", at + 1)) {
        screens.push_back(errors.substr(at, errors.find('\n', at) - at));
    }
    EXPECT_EQ(screens, (std::vector<std::string>{"zorv menu: screen 0", "zorv menu: screen 1"}));
}

// A series never started goes to the prologue with its progress begun; the
// prologue ends in menu mode.
TEST(FrontendFlow, NewGrandPrixGoesToThePrologue)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    ASSERT_EQ(g_GrandPrixSave.classReached, -1);
    harness.Run(ChooseEntry(0));
    harness.Pass(0);
    EXPECT_EQ(g_AssetRequestType, kAssetRequestCourseTextures);
    EXPECT_EQ(g_CourseIndex, 3);
    harness.RunUntil([] { return g_SceneId != kSceneFrontend; }, 200);
    EXPECT_EQ(g_SceneId, kScenePrologue);
    EXPECT_EQ(g_GrandPrixSave.classReached, 0);
    EXPECT_EQ(g_GrandPrixMode, 1);
    EXPECT_EQ(g_GrandPrixSeries, 0);
    harness.RunUntil([] { return g_SceneId == kSceneMenuMode; }, 1600);
    EXPECT_EQ(g_SceneId, kSceneMenuMode);
    EXPECT_EQ(g_RaceProgress, &g_GrandPrixSave);
    EXPECT_EQ(harness.errors().find("scene-unhandled"), std::string::npos);
}

// SAVE&LOAD loads its screen's assets and hands over to the memory-card
// menu.
TEST(FrontendFlow, SaveAndLoadLoadsItsScreen)
{
    struct Case {
        int32_t downs, entry, request, scene, then;
    };
    for (const Case &c : {Case{4, kMainMenuSaveLoad, kAssetRequestSaveScreen, kSceneMemoryCardLoad, 26}}) {
        SCOPED_TRACE(c.entry);
        FrontendHarness harness;
        harness.Start(zvtest::FrontendDisc().cuePath);
        harness.Run(ChooseEntry(c.downs));
        harness.Pass(0);
        EXPECT_EQ(MenuFrontend()->selectedEntry, c.entry);
        EXPECT_EQ(g_AssetRequestType, c.request);
        harness.RunUntil([] { return g_SceneId != kSceneFrontend; }, 200);
        EXPECT_EQ(g_SceneId, c.scene);
        harness.RunUntil([&c] { return g_SceneId == c.then; }, 5);
        EXPECT_EQ(g_SceneId, c.then);
        if (c.then == kSceneFrontend) {
            EXPECT_EQ(MenuFrontend()->step, (uint32_t)kFrontendTitle);
        }
        EXPECT_EQ(harness.errors().find("scene-unhandled"), std::string::npos);
    }
}

// OPTION loads the option screen and opens its pages once the fade is in:
// the sound page changes the music volume, the bar shows it, and back twice
// leaves for the front end.
TEST(FrontendFlow, OptionsOpenTheSoundPageAndLeave)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    g_BgmVolumeSetting = 9;
    harness.Run(ChooseEntry(5));
    harness.Pass(0);
    EXPECT_EQ(MenuFrontend()->selectedEntry, kMainMenuOption);
    EXPECT_EQ(g_AssetRequestType, kAssetRequestOptionScreen);
    harness.RunUntil([] { return g_SceneId != kSceneFrontend; }, 200);
    ASSERT_EQ(g_SceneId, kSceneOption);
    harness.RunUntil([] { return g_SceneId == kSceneOption + 1; }, 20);
    ASSERT_EQ(g_SceneId, kSceneOption + 1);
    harness.RunUntil([] { return g_GameMode == 1; }, 40);
    ASSERT_EQ(g_GameMode, 1);
    // Row 2 (sound), its music row, one step up, confirmed.
    harness.Run({{1, kPadDown}, {1, 0}, {1, kPadDown}, {1, 0}, {1, kPadCross}, {1, 0}, {1, kPadCross}, {1, 0},
                 {1, kPadRight}, {1, 0}, {1, kPadCross}, {1, 0}});
    EXPECT_EQ(g_GameMode, 4);
    EXPECT_EQ(g_BgmVolumeSetting, 10);
    int32_t segments = 0;
    for (const zvtest::DecodedPrim &prim : harness.lastFrame()) {
        segments += prim.kind == zvtest::PrimKind::Sprite && prim.w == 4 && prim.h == 24 && prim.y == 212;
    }
    EXPECT_EQ(segments, 11);
    harness.Run({{1, kPadTriangle}, {1, 0}, {1, kPadTriangle}, {1, 0}});
    EXPECT_EQ(g_SceneId, kSceneFrontendEntry);
    harness.RunUntil([] { return g_SceneId == kSceneFrontend; }, 5);
    EXPECT_EQ(g_SceneId, kSceneFrontend);
    EXPECT_EQ(harness.errors().find("scene-unhandled"), std::string::npos);
    EXPECT_EQ(harness.errors().find("zorv options:"), std::string::npos);
}

// Left alone, the title prepares the demo's course and race by timer 463,
// starts the demo at its 900th idle frame, and the next timeout plays the
// intro movie instead.
TEST(FrontendFlow, IdleAlternatesTheDemoAndTheMovie)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    harness.RunUntil([] { return g_SceneId == kSceneAttractDemo; }, 1000);
    ASSERT_EQ(g_SceneId, kSceneAttractDemo);
    const std::vector<zvtest::FrontendFrame> &frames = harness.frames();
    const int32_t first = harness.FirstPassIn(kSceneFrontend);
    ASSERT_GE(first, 0);
    EXPECT_EQ((int32_t)frames.size() - 1 - first, 899);
    int32_t ready = -1;
    for (size_t i = 0; i < frames.size(); i++) {
        if (frames[i].ran == kSceneFrontend && frames[i].timer == kTitleAttractReady && ready < 0) {
            ready = (int32_t)i;
        }
    }
    EXPECT_GT(ready, first + 460);
    EXPECT_LT(ready, (int32_t)frames.size() - 1);
    EXPECT_EQ(g_GrandPrixMode, 1);
    EXPECT_EQ(MenuFrontend()->flags, 1);

    harness.RunUntil([] { return g_SceneId == kSceneFmv; }, 3000);
    EXPECT_EQ(g_SceneId, kSceneFmv);
    EXPECT_EQ(MenuFrontend()->flags, 2);
    EXPECT_EQ(harness.errors().find("scene-unhandled"), std::string::npos);
}

// Without track packs the demo's course cannot load: the title says so once
// and the timeout plays the movie; it never waits for the load for good.
TEST(FrontendFlow, FailedAttractLoadPlaysTheMovie)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc(false).cuePath);
    harness.RunUntil([] { return g_SceneId != kSceneFrontend && g_SceneId != kSceneFrontendEntry; }, 1000);
    EXPECT_EQ(g_SceneId, kSceneFmv);
    EXPECT_EQ(harness.FirstPassIn(kSceneAttractDemo), -1);
    const std::string errors = harness.errors();
    const std::string line = "zorv title: attract assets failed\n";
    const size_t at = errors.find(line);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(errors.find(line, at + 1), std::string::npos);
    EXPECT_EQ(errors.find("scene-unhandled"), std::string::npos);
}

// With no disc at all nothing loads, and the title still moves on.
TEST(FrontendFlow, WithoutADiscTheTitleStillMovesOn)
{
    FrontendHarness harness;
    harness.Start("");
    harness.RunUntil([] { return g_SceneId == kSceneFmv; }, 1000);
    EXPECT_EQ(g_SceneId, kSceneFmv);
    EXPECT_EQ(harness.errors().find("scene-unhandled"), std::string::npos);
}

} // namespace
