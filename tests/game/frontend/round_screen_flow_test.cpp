// The round screen's scenes through real main-loop passes on a builder
// disc: scene 9 waits with the display off and installs the round load in
// order; scene 10 turns the display on, plays its cue, runs the music
// chooser and starts the race once frame 120 has passed and the race load
// is in; every failed load goes back to the menus with one line. The
// display, cue and install calls are recorded on their way through.
#include "data/asset_loader.h"
#include "game/car/car_tables.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/race/round_screen.h"
#include "game/render/render_state.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "game/sound/bgm_order.h"
#include "tests/game/frontend/frontend_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_calls;

std::string Call(const char *name, int32_t value)
{
    return std::string(name) + " " + std::to_string(value);
}

} // namespace

// The recording doubles: each notes the call, then the real one runs.
extern "C" void __real__Z16PlayMainSoundCuei(int32_t cue);
extern "C" void __wrap__Z16PlayMainSoundCuei(int32_t cue)
{
    s_calls.push_back(Call("cue", cue) + " at " + std::to_string(g_SceneTimer));
    __real__Z16PlayMainSoundCuei(cue);
}
extern "C" void __real__Z11SetDispMaski(int on);
extern "C" void __wrap__Z11SetDispMaski(int on)
{
    s_calls.push_back(Call("display", on) + " at " + std::to_string(g_SceneTimer));
    __real__Z11SetDispMaski(on);
}
extern "C" void __real__Z21CloseLoadedAudioSlotsv(void);
extern "C" void __wrap__Z21CloseLoadedAudioSlotsv(void)
{
    s_calls.push_back("close audio slots");
    __real__Z21CloseLoadedAudioSlotsv();
}
extern "C" int __real__Z16UploadImageAssetPKhm(const uint8_t *asset, uint64_t size);
extern "C" int __wrap__Z16UploadImageAssetPKhm(const uint8_t *asset, uint64_t size)
{
    s_calls.push_back("upload image");
    return __real__Z16UploadImageAssetPKhm(asset, size);
}
extern "C" int __real__Z16RelocateCarModelv(void);
extern "C" int __wrap__Z16RelocateCarModelv(void)
{
    s_calls.push_back("relocate car");
    return __real__Z16RelocateCarModelv();
}

namespace {

using zvtest::FrontendHarness;

constexpr int32_t kIdleScene = 39; // an empty slot: the test's own loads run under it
constexpr uint16_t kMirrorHeld = kPadStart | kPadR1 | kPadL1;
const char kFailureLine[] = "zorv round: race assets failed; back to the menus\n";

void IdleScene(void)
{
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        count++;
    }
    return count;
}

class RoundScreenFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_SceneHandlers[kIdleScene] = IdleScene;
        s_calls.clear();
    }
    void TearDown() override
    {
        g_SceneHandlers[kIdleScene] = nullptr;
        g_MirrorMode = 0;
        g_BgmSelection = 0;
    }

    // Runs request after each idle pass until it answers 0 or -1.
    static int Load(FrontendHarness &harness, int (*request)(void))
    {
        int answer = 1;
        harness.RunUntil(
            [&] {
                answer = request();
                return answer <= 0;
            },
            600);
        return answer;
    }

    // What the menus leave before the round screen: a time-attack (or
    // grand-prix) selection, the music-select and car-select loads in, the
    // round load started and scene 9.
    static void ReachRoundScreen(FrontendHarness &harness, const std::string &cue, int32_t grandPrix,
                                 int32_t classIndex)
    {
        harness.Start(cue);
        g_SceneId = kIdleScene;
        g_RaceSession.kind = kRaceKindProgress;
        g_GrandPrixMode = (int16_t)grandPrix;
        g_GrandPrixSeries = 0;
        g_GrandPrixClass = classIndex;
        g_CourseIndex = 1;
        g_PlayerCarIndex = 0;
        g_CarTable = &g_TimeAttackCars;
        g_CourseProgress = grandPrix != 0 ? &g_GrandPrixCourseProgress : nullptr;
        g_RaceProgress = grandPrix != 0 ? &g_GrandPrixSave : &g_TimeAttackSave;
        g_BgmTrackCount = 9;
        g_BgmSelection = 0;
        ShuffleBgmOrder();
        ASSERT_EQ(Load(harness, RequestSelectBgmAssetsKeepAudioSlots), 0);
        ASSERT_EQ(Load(harness, RequestCarSelectAssets), 0);
        RequestRoundAssets();
        s_calls.clear();
        g_SceneId = kRoundScreenEnterScene;
    }
};

TEST_F(RoundScreenFlow, SceneNineWaitsDarkThenInstallsInOrder)
{
    FrontendHarness harness;
    ReachRoundScreen(harness, zvtest::FrontendDisc().cuePath, 0, 0);
    harness.RunUntil([] { return g_SceneId != kRoundScreenEnterScene; }, 300);
    ASSERT_EQ(g_SceneId, kRoundScreenScene);
    EXPECT_EQ(g_FrameSyncThreshold, kFrameSyncOnePerTwo);
    EXPECT_EQ(g_FadeLevel, 0);
    ASSERT_GE(s_calls.size(), 5u);
    const size_t waits = s_calls.size() - 3;
    EXPECT_GE(waits, 2u) << "the load ran for a frame at least";
    for (size_t i = 0; i < waits; i++) {
        EXPECT_EQ(s_calls[i], "display 0 at 0") << i;
    }
    EXPECT_EQ(s_calls[waits], "close audio slots");
    EXPECT_EQ(s_calls[waits + 1], "upload image");
    EXPECT_EQ(s_calls[waits + 2], "relocate car");
    EXPECT_EQ(g_GrandPrixRound, 0) << "time attack has no course progress";
    EXPECT_EQ(harness.errors().find(kFailureLine), std::string::npos);
}

// The chooser wraps over count + 1; the race starts after frame 120 with
// the buttons held on that last frame and the music of the selection.
TEST_F(RoundScreenFlow, SceneTenChoosesMusicAndStartsTheRace)
{
    const struct {
        const char *name;
        bool mirrorLast;
        std::vector<uint16_t> presses;
        int32_t selection;
        bool fromBag;
    } cases[] = {
        {"LEFT wraps to the last track, held mirror", true, {kPadLeft}, 9, false},
        {"LEFT then RIGHT twice: track 1, no mirror", false, {kPadLeft, kPadRight, kPadRight}, 1, false},
        {"no press: from the bag", false, {}, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrontendHarness harness;
        ReachRoundScreen(harness, zvtest::FrontendDisc().cuePath, 0, 0);
        harness.RunUntil([] { return g_SceneId == kRoundScreenScene; }, 300);
        ASSERT_EQ(g_SceneId, kRoundScreenScene);
        s_calls.clear();
        harness.RunUntil([] { return g_SceneTimer == 40; }, 60);
        for (uint16_t press : c.presses) {
            harness.Pass(press);
            harness.Pass(0);
        }
        EXPECT_EQ(g_BgmSelection, c.selection);
        // The mirror buttons held early count for nothing.
        harness.Run({{5, kMirrorHeld}});
        const int32_t bagPosition = g_BgmShuffleIndex;
        const int32_t bagTrack = g_BgmShuffleOrder[bagPosition];
        harness.RunUntil([] { return g_SceneTimer == 119; }, 200);
        EXPECT_EQ(g_SceneId, kRoundScreenScene);
        // The pads are read at the end of a pass: what the pass before the
        // last one wrote is what the last one holds.
        const uint16_t last = c.mirrorLast ? kMirrorHeld : 0;
        harness.Pass(last);
        EXPECT_EQ(g_SceneId, kRoundScreenScene) << "frame 120 still waits";
        harness.Pass(last);
        ASSERT_EQ(g_SceneId, kRoundScreenRaceScene);
        EXPECT_EQ(harness.frames().back().timer, 121);
        EXPECT_EQ(g_FadeLevel, kRoundScreenRaceFade) << "the race load answered 0";
        EXPECT_EQ(g_MirrorMode, c.mirrorLast ? 1 : 0);
        if (c.fromBag) {
            EXPECT_EQ(g_BgmTrack, bagTrack);
            EXPECT_EQ(g_BgmShuffleIndex, (bagPosition + 1) % 9);
        } else {
            EXPECT_EQ(g_BgmTrack, c.selection - 1);
            EXPECT_EQ(g_BgmShuffleIndex, bagPosition) << "a fixed track leaves the bag";
        }
        EXPECT_NE(std::find(s_calls.begin(), s_calls.end(), "display 1 at 15"), s_calls.end());
        EXPECT_NE(std::find(s_calls.begin(), s_calls.end(), "cue 25 at 32"), s_calls.end());
        EXPECT_EQ(harness.errors().find(kFailureLine), std::string::npos);
    }
}

// Every failed load leaves for the menus (scene 6) with their assets asked
// for and one line; nothing waits in the dark.
TEST_F(RoundScreenFlow, FailedLoadsGoBackToTheMenus)
{
    enum Break { kRoundLoad, kUpload, kRaceLoad };
    const struct {
        const char *name;
        Break what;
        int32_t leftFrom;
    } cases[] = {
        {"the round load fails (no image for class 6)", kRoundLoad, kRoundScreenEnterScene},
        {"the image upload refuses", kUpload, kRoundScreenEnterScene},
        {"the race load fails validation", kRaceLoad, kRoundScreenScene},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrontendHarness harness;
        const std::string disc =
            c.what == kRaceLoad ? zvtest::FrontendBrokenRaceDisc().cuePath : zvtest::FrontendDisc().cuePath;
        ReachRoundScreen(harness, disc, c.what == kRoundLoad ? 1 : 0, c.what == kRoundLoad ? 6 : 0);
        if (c.what == kUpload) {
            g_SceneId = kIdleScene;
            harness.RunUntil([] { return g_AssetLoadState == 0; }, 300);
            ASSERT_EQ(g_AssetLoadFailed, 0);
            g_ImageBlockSize = 3; // shorter than any image
            g_SceneId = kRoundScreenEnterScene;
        }
        harness.RunUntil([] { return g_SceneId == kSceneMenuModeEntry; }, 400);
        ASSERT_EQ(g_SceneId, kSceneMenuModeEntry);
        EXPECT_EQ(harness.frames().back().ran, c.leftFrom);
        EXPECT_EQ(g_AssetRequestType, kAssetRequestMusicSelect) << "the menus' assets are on their way";
        EXPECT_EQ(harness.FirstPassIn(kRoundScreenRaceScene), -1);
        EXPECT_EQ(Count(harness.errors(), kFailureLine), 1u);
    }
}

} // namespace
