// The attract demo, the music select and the prologue through real
// main-loop passes on a builder disc (the asset builder's oval courses),
// with scripted pad packets and the CD music calls recorded; and the
// camera-car cycling on the oval's two texture pages.
#include "data/asset_loader.h"
#include "data/le_read.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/cd/cd_audio.h"
#include "game/math/game_math.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/race_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/scene/track_world_scenes.h"
#include "game/sound/bgm_order.h"
#include "game/track/track_texture_swap.h"
#include "tests/game/frontend/frontend_harness.h"
#include "tests/game/track_world/cd_call_record.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_environment_builder.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zvtest::DecodedPrim;
using zvtest::FrontendHarness;
using zvtest::PrimKind;

// A requested load run to its end outside the main loop.
void FinishLoad(void)
{
    for (int32_t i = 0; i < 1000 && g_AssetLoadState != 0; i++) {
        ServiceAssetLoad();
    }
}

// What the title does before its idle start: a course's textures, then the
// race start's image behind them.
void PrepareAttract(void)
{
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = 2;
    g_CourseIndex = 1;
    RequestCourseTextureAssets();
    FinishLoad();
    if (AssetLoadCompletedSuccessfully()) {
        RequestRaceStart();
        FinishLoad();
        AssetLoadCompletedSuccessfully();
    }
    g_SceneId = kSceneAttractDemo;
}

// What the option scene does for music select: its own screen in video
// memory (with the bar's image), then the course textures, still loading
// when the scene changes.
void PrepareBgmSelect(void)
{
    g_BgmTrackCount = 9;
    RequestOptionScreenAssets();
    FinishLoad();
    ASSERT_TRUE(AssetLoadCompletedSuccessfully());
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = 2;
    g_CourseIndex = 1;
    RequestCourseTextureAssets();
    g_SceneId = kSceneBgmSelectEntry;
}

// What the main menu does for a new series.
void PreparePrologue(void)
{
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = 0;
    g_CourseIndex = 3;
    RequestCourseTextureAssets();
    g_SceneId = kScenePrologue;
}

// One press: held for a pass, read at its end, seen by the next pass.
void Press(FrontendHarness &harness, uint16_t buttons)
{
    harness.Pass(buttons);
    harness.Pass(0);
}

int32_t Count(const std::string &text, const std::string &what)
{
    int32_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

class TrackWorldScenes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedCount = g_BgmTrackCount;
        cdrecord::Calls().clear();
    }
    void TearDown() override { g_BgmTrackCount = m_savedCount; }

    int32_t m_savedCount = 0;
};

// Left alone, the title starts the demo; it races 1800 frames under the
// bag's music, fades the CD at 1740 and returns to the title.
TEST_F(TrackWorldScenes, AttractDemoRacesThenReturnsToTheTitle)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    harness.RunUntil([] { return g_SceneId == kSceneAttractDemo; }, 1000);
    ASSERT_EQ(g_SceneId, kSceneAttractDemo);
    const int32_t position = g_BgmShuffleIndex;
    const int32_t entry = g_BgmShuffleOrder[position];
    cdrecord::Calls().clear();
    harness.RunUntil([] { return g_SceneId == kSceneAttractDemoFrame && SceneRuntimeAttractDemo()->step == 1; }, 100);
    ASSERT_EQ(SceneRuntimeAttractDemo()->step, 1) << harness.errors();
    g_Fmv.returnScene = 1;
    EXPECT_EQ(g_BgmShuffleIndex, position + 1 < g_BgmTrackCount ? position + 1 : 0);
    ASSERT_EQ(cdrecord::Named("request").size(), 1u);
    EXPECT_EQ(cdrecord::Named("request")[0].value, BgmCdTrack(entry));
    EXPECT_EQ(cdrecord::Named("start").size(), 1u);
    harness.Run({{300, 0}});
    int32_t quads = 0;
    for (const DecodedPrim &prim : harness.lastFrame()) {
        quads += prim.kind == PrimKind::Quad;
    }
    EXPECT_GT(quads, 0) << "the world is drawn";
    const int32_t passes = 300 + harness.RunUntil([] { return g_SceneId != kSceneAttractDemoFrame; }, 2000);
    EXPECT_EQ(passes, 1800);
    EXPECT_EQ(g_SceneId, kSceneTitle);
    EXPECT_EQ(g_Fmv.returnScene, 0);
    const std::vector<cdrecord::CdCall> fades = cdrecord::Named("fade");
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].value, 56);
    EXPECT_EQ(fades[0].timer, 1740);
    ASSERT_EQ(cdrecord::Named("reset").size(), 1u);
    EXPECT_EQ(cdrecord::Named("reset")[0].timer, 1800);
    const std::string errors = harness.errors();
    EXPECT_EQ(errors.find("zorv attract: track assets failed"), std::string::npos) << errors;
    EXPECT_NE(errors.find("zorv attract: demo music bgm=" + std::to_string(entry) +
                          " cd_track=" + std::to_string(BgmCdTrack(entry)) + "\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("scene-unhandled"), std::string::npos) << errors;
}

// START ends the demo at once: while loading the load is dropped and the
// CD left alone; while racing the CD requests are reset.
TEST_F(TrackWorldScenes, AttractDemoEndsOnAButton)
{
    struct Case {
        bool racing;
        int32_t resets;
    };
    for (const Case &c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.racing);
        FrontendHarness harness;
        harness.Start(zvtest::FrontendDisc().cuePath);
        PrepareAttract();
        if (c.racing) {
            harness.Pass(0);
            harness.RunUntil([] { return SceneRuntimeAttractDemo()->step == 1; }, 100);
            harness.Run({{20, 0}});
        }
        cdrecord::Calls().clear();
        // Held on the entry's pass, seen by the first loading pass, which
        // finds the track data load at its second step.
        harness.Pass(kPadStart);
        ASSERT_EQ(g_SceneId, kSceneAttractDemoFrame) << harness.errors();
        harness.Pass(0);
        EXPECT_EQ(g_SceneId, kSceneTitle);
        EXPECT_EQ(g_AssetLoadState, 0);
        if (!c.racing) {
            EXPECT_EQ(g_AssetRequestType, kAssetRequestNone) << "the load was cancelled";
        }
        EXPECT_EQ((int32_t)cdrecord::Named("reset").size(), c.resets);
        EXPECT_TRUE(cdrecord::Named("fade").empty());
    }
}

// The bar's title sprite, or null.
const DecodedPrim *BarTitle(const std::vector<DecodedPrim> &frame)
{
    for (const DecodedPrim &prim : frame) {
        if (prim.kind == PrimKind::Sprite && prim.x == 100 && prim.y == 194 && prim.w == 186 && prim.h == 12) {
            return &prim;
        }
    }
    return nullptr;
}

// The value the builder's bar image holds under a sprite's texture place.
int32_t BarRowShown(const std::vector<DecodedPrim> &frame)
{
    const DecodedPrim *title = BarTitle(frame);
    return title != nullptr ? AssetBgmSelectRowValue(title->v, title->u) : -1;
}

TEST_F(TrackWorldScenes, MusicSelectPlaysSkipsShufflesAndLeaves)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    PrepareBgmSelect();
    cdrecord::Calls().clear();
    harness.Pass(0);
    ASSERT_EQ(g_SceneId, kSceneBgmSelect);
    const BgmSelectSceneState entered = *SceneRuntimeBgmSelect();
    EXPECT_EQ(entered.step, 0);
    EXPECT_EQ(entered.cursor, 1);
    EXPECT_EQ(entered.barShown, 1);
    EXPECT_EQ(entered.listIndex, 0);
    EXPECT_EQ(entered.cdTrack, 3);
    EXPECT_EQ(entered.startCountdown, 30);
    EXPECT_EQ(g_FadeLevel, 316);
    EXPECT_EQ(g_FadeStep, -4);
    EXPECT_EQ(g_CameraCarIndex, 0);
    EXPECT_EQ(g_FrameSyncThreshold, 128);

    BgmSelectSceneState *s = SceneRuntimeBgmSelect();
    harness.RunUntil([s] { return s->step == 2; }, 400);
    ASSERT_EQ(s->step, 2);
    EXPECT_EQ(g_FrameSyncThreshold, 384);
    harness.RunUntil([s] { return s->startCountdown == 0; }, 40);
    ASSERT_EQ(cdrecord::Named("request").size(), 1u);
    EXPECT_EQ(cdrecord::Named("request")[0].value, 3);
    EXPECT_EQ(BarRowShown(harness.lastFrame()), kAssetBgmSelectFirstTitleValue + 0);

    // Next from the last of nine entries wraps to the first; previous back.
    Press(harness, kPadRight);
    EXPECT_EQ(s->cursor, 2);
    s->listIndex = 8;
    Press(harness, kPadCross);
    EXPECT_EQ(s->listIndex, 0);
    EXPECT_EQ(s->cdTrack, 3);
    EXPECT_EQ(s->startCountdown, 64) << "counted from the next frame";
    ASSERT_FALSE(cdrecord::Named("fade").empty());
    EXPECT_EQ(cdrecord::Named("fade").back().value, 60);
    Press(harness, kPadLeft);
    Press(harness, kPadLeft);
    EXPECT_EQ(s->cursor, 0);
    Press(harness, kPadCross);
    EXPECT_EQ(s->listIndex, 8);
    EXPECT_EQ(s->cdTrack, 11);
    EXPECT_EQ(BarRowShown(harness.lastFrame()), kAssetBgmSelectFirstTitleValue + 8);

    // L2: a new bag, the banner, then next takes the bag's first entry,
    // never the one playing.
    Press(harness, kPadL2);
    EXPECT_EQ(s->shuffleMode, 1);
    EXPECT_EQ(s->bannerCountdown, 59);
    EXPECT_EQ(BarRowShown(harness.lastFrame()), kAssetBgmSelectBannerValue);
    EXPECT_EQ(g_BgmShuffleIndex, 0);
    const int32_t first = g_BgmShuffleOrder[0];
    EXPECT_NE(first, 8);
    Press(harness, kPadRight);
    Press(harness, kPadRight);
    Press(harness, kPadCross);
    EXPECT_EQ(s->listIndex, first);
    EXPECT_EQ(g_BgmShuffleIndex, 1);
    harness.RunUntil([s] { return s->bannerCountdown == 0 && s->startCountdown == 0; }, 120);
    harness.Pass(0);
    EXPECT_EQ(BarRowShown(harness.lastFrame()), kAssetBgmSelectFirstTitleValue + first);

    // A track that ends gives way to the bag's next entry six frames later.
    const int32_t second = g_BgmShuffleOrder[1];
    cdrecord::Calls().clear();
    g_CdTrackEnded = 1;
    harness.Pass(0);
    EXPECT_EQ(s->listIndex, second);
    const int32_t ended = g_SceneTimer;
    harness.Run({{6, 0}});
    ASSERT_EQ(cdrecord::Named("request").size(), 1u);
    EXPECT_EQ(cdrecord::Named("request")[0].value, BgmCdTrack(second));
    EXPECT_EQ(cdrecord::Named("request")[0].timer - ended, 6);
    EXPECT_EQ(g_CdTrackEnded, 0);

    // The leave button fades out into the options.
    Press(harness, kPadLeft);
    EXPECT_EQ(s->cursor, 1);
    cdrecord::Calls().clear();
    Press(harness, kPadCross);
    ASSERT_EQ(cdrecord::Named("fade").size(), 1u);
    EXPECT_EQ(cdrecord::Named("fade")[0].value, 60);
    harness.RunUntil([] { return g_SceneId != kSceneBgmSelect; }, 300);
    EXPECT_EQ(g_SceneId, kSceneOption);
    const std::string errors = harness.errors();
    EXPECT_EQ(errors.find("zorv music select"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("scene-unhandled"), std::string::npos) << errors;
}

// The skip is read from running frame 121 on.
TEST_F(TrackWorldScenes, PrologueSkipsFromFrame121)
{
    struct Case {
        int32_t seenAt, scene;
    };
    for (const Case &c : {Case{120, kScenePrologueFrame}, Case{121, kSceneMenuModeEntry}}) {
        SCOPED_TRACE(c.seenAt);
        FrontendHarness harness;
        harness.Start(zvtest::FrontendDisc().cuePath);
        PreparePrologue();
        harness.RunUntil([] { return g_SceneId == kScenePrologueFrame && SceneRuntimePrologue()->step == 3; }, 400);
        ASSERT_EQ(SceneRuntimePrologue()->step, 3) << harness.errors();
        const int32_t before = c.seenAt - 2;
        harness.RunUntil([before] { return g_SceneTimer == before; }, 200);
        Press(harness, kPadCross);
        EXPECT_EQ(g_SceneTimer, c.seenAt);
        EXPECT_EQ(g_SceneId, c.scene);
    }
}

TEST_F(TrackWorldScenes, PrologueCutsBetweenCarsAndEndsInMenuMode)
{
    FrontendHarness harness;
    harness.Start(zvtest::FrontendDisc().cuePath);
    PreparePrologue();
    harness.RunUntil([] { return g_SceneId == kScenePrologueFrame && SceneRuntimePrologue()->step == 3; }, 400);
    ASSERT_EQ(SceneRuntimePrologue()->step, 3) << harness.errors();
    EXPECT_EQ(g_CourseIndex, 0);
    ASSERT_FALSE(cdrecord::Named("request").empty());
    EXPECT_EQ(cdrecord::Named("request").back().value, 2);
    struct Cut {
        int32_t frame, before, after;
    };
    int32_t passes = 0;
    for (const Cut &cut : {Cut{155, 3, 4}, Cut{228, 4, 5}}) {
        passes += harness.RunUntil([&cut] { return g_SceneTimer == cut.frame - 1; }, 300);
        EXPECT_EQ(g_CameraCarIndex, cut.before) << cut.frame;
        harness.Pass(0);
        passes++;
        EXPECT_EQ(g_CameraCarIndex, cut.after) << cut.frame;
    }
    cdrecord::Calls().clear();
    passes += harness.RunUntil([] { return g_SceneId != kScenePrologueFrame; }, 1300);
    EXPECT_EQ(passes, 1280);
    EXPECT_EQ(g_SceneId, kSceneMenuModeEntry);
    EXPECT_EQ(cdrecord::Named("pause").size(), 1u);
    EXPECT_EQ(g_AssetRequestType, kAssetRequestMusicSelect);
    const std::string errors = harness.errors();
    EXPECT_EQ(errors.find("zorv prologue"), std::string::npos) << errors;
}

// A load that failed, or finished as the wrong kind, sends each scene on
// its normal way with one line in the log.
TEST_F(TrackWorldScenes, FailedLoadsLeaveWithOneLine)
{
    struct Case {
        const char *name;
        bool trackPacks;
        void (*prepare)(void);
        int32_t scene;
        const char *line;
        int32_t request; // the load asked for on the way out
        int32_t pauses;
    };
    const Case cases[] = {
        {"attract", false, PrepareAttract, kSceneTitle, "zorv attract: track assets failed; back to the title\n", -1,
         0},
        {"music select", false, PrepareBgmSelect, kSceneOption,
         "zorv music select: track assets failed; back to the options\n", kAssetRequestOptionScreen, 0},
        {"music select after another load", true,
         [] {
             RequestSaveScreenAssets();
             FinishLoad();
             g_SceneId = kSceneBgmSelectEntry;
         },
         kSceneOption, "zorv music select: track assets failed; back to the options\n", kAssetRequestOptionScreen, 0},
        {"prologue", false, PreparePrologue, kSceneMenuModeEntry, "zorv prologue: track assets failed; on to the menus\n",
         kAssetRequestMusicSelect, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrontendHarness harness;
        harness.Start(zvtest::FrontendDisc(c.trackPacks).cuePath);
        c.prepare();
        cdrecord::Calls().clear();
        const int32_t entered = g_SceneId;
        harness.RunUntil([entered] { return g_SceneId != entered && g_SceneId != entered + 1; }, 100);
        EXPECT_EQ(g_SceneId, c.scene);
        if (c.request >= 0) {
            EXPECT_EQ(g_AssetRequestType, c.request);
        }
        EXPECT_EQ((int32_t)cdrecord::Named("pause").size(), c.pauses);
        EXPECT_TRUE(cdrecord::Named("reset").empty() || c.request != -1);
        EXPECT_EQ(Count(harness.errors(), c.line), 1) << harness.errors();
    }
}

// A candidate car is taken only on the frames of the mask, with the swap
// idle, and only when its section shows the texture page already shown.
TEST(TrackWorldCamera, CutsStayOnThePageShown)
{
    const TrackOvalBuilt &oval = AssetCourseOval(0);
    const std::vector<uint8_t> table = TrackOvalRenderTable(oval.sectionCount);
    const int32_t lo = LeReadS32(table.data() + kTrackRenderSectionLo);
    const int32_t hi = LeReadS32(table.data() + kTrackRenderSectionHi);
    ASSERT_LT(lo, hi) << "the oval has two texture pages";
    ASSERT_GT(lo, 0);
    g_TrackTextureSectionLo = lo;
    g_TrackTextureSectionHi = hi;
    struct Case {
        const char *name;
        int32_t timer, cursorRow;
        bool candidateOnOtherPage;
        bool drawn, taken;
    };
    const Case cases[] = {
        {"other page", 512, 0, true, true, false},
        {"same page", 512, 256, false, true, true},
        {"off the mask", 513, 0, false, false, false},
        {"swap busy", 256, 100, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A seed whose first draw picks another car in both scenes.
        uint32_t seed = 1;
        for (;; seed++) {
            g_RandomSeed = seed;
            const int32_t value = Random15();
            if ((value & 3) != 0 && (value & 0x7FFF) % 11 != 0) {
                break;
            }
        }
        g_RandomSeed = seed;
        const int32_t value = Random15();
        g_SceneTimer = c.timer;
        g_TrackTextureCursorRow = c.cursorRow;
        for (int32_t i = 0; i < kRivalCarCount; i++) {
            g_Cars[i].trackSection = (int16_t)(i == 0 || !c.candidateOnOtherPage ? 0 : lo);
        }
        g_RandomSeed = seed;
        EXPECT_EQ(CycleAttractCameraCar(255, 0), c.taken ? (value & 3) : 0);
        EXPECT_EQ(g_RandomSeed != seed, c.drawn);
        g_RandomSeed = seed;
        EXPECT_EQ(CycleBgmSelectCameraCar(255, 0), c.taken ? (value & 0x7FFF) % 11 : 0);
        EXPECT_EQ(g_RandomSeed != seed, c.drawn);
    }
    // Off the mask a car out of the scene's range falls back to car 0.
    g_SceneTimer = 1;
    EXPECT_EQ(CycleAttractCameraCar(255, 3), 3);
    EXPECT_EQ(CycleAttractCameraCar(255, 4), 0);
    EXPECT_EQ(CycleBgmSelectCameraCar(255, 10), 10);
    EXPECT_EQ(CycleBgmSelectCameraCar(255, 11), 0);
    EXPECT_EQ(CycleBgmSelectCameraCar(255, -1), 0);
    ResetTrackTextureSwap();
}

} // namespace
