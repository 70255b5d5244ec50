// The round screen's rules and its two scenes. Scene 9 waits, display off,
// for the round-screen load and installs it; scene 10 shows the screen,
// loads the race and lets the player pick the music until the race starts.
// A load that fails at either step goes back to the menus instead of
// leaving a black screen.
#include "game/race/round_screen.h"

#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/audio_slots.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_cues.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

enum {
    kRoundPlaceNone = 0,      // not run yet
    kRoundPlaceNoRound = 255, // the class has no round in this slot
    kRoundPadLeft = 0x8000,
    kRoundPadRight = 0x2000,
    kRoundDirections = 2,
};

int32_t g_GrandPrixRound;

int32_t DetermineGrandPrixRound(const CourseProgress *progress, int32_t classIndex, int32_t course)
{
    if (progress == nullptr || (uint32_t)classIndex >= kGrandPrixClassCount ||
        (uint32_t)course >= kGrandPrixRoundSlots) {
        return 0;
    }
    const int32_t rounds = GrandPrixCourseCount(classIndex);
    int32_t run = 0;
    for (int32_t slot = 0; slot < rounds && slot < kGrandPrixRoundSlots; slot++) {
        const uint8_t place = progress->place[slot];
        run += place != kRoundPlaceNone && place != kRoundPlaceNoRound ? 1 : 0;
    }
    return run + (progress->place[course] == kRoundPlaceNone ? 1 : 0);
}

int32_t IsRoundScreenAssetLoadComplete(int32_t loadState, int32_t failed)
{
    return loadState == 0 && failed == 0 ? 1 : 0;
}

int32_t NextRoundScreenTimer(int32_t t)
{
    if (t < 0) {
        return 0;
    }
    return t >= kRoundScreenTimerMax ? kRoundScreenTimerMax : t + 1;
}

int32_t ClampRoundScreenFade(int32_t level)
{
    return level < 0 ? 0 : (level > kRoundScreenFadeMax ? kRoundScreenFadeMax : level);
}

int32_t RoundScreenFadeFromTimer(int32_t t, int32_t start)
{
    // In 64 bits: the timer is capped, but a caller's start is not.
    const int64_t level = 4 * (int64_t)t - start;
    return level < 0 ? 0 : (level > kRoundScreenFadeMax ? kRoundScreenFadeMax : (int32_t)level);
}

int32_t IsRoundMirrorMode(uint16_t held)
{
    return (held & kRoundMirrorButtons) == kRoundMirrorButtons ? 1 : 0;
}

int32_t RoundScreenTableIndicesValid(int32_t direction, int32_t classIndex, int32_t grandPrix)
{
    if ((uint32_t)direction >= kRoundDirections) {
        return 0;
    }
    return grandPrix == 0 || (uint32_t)classIndex < kGrandPrixClassCount ? 1 : 0;
}

// The one way out when a load fails: a line, the menus' assets, scene 6.
static void LeaveRoundScreenForMenus(void)
{
    fputs("zorv round: race assets failed; back to the menus\n", stderr);
    fflush(stderr);
    RequestSelectBgmAssets();
    g_SceneId = kSceneMenuModeEntry;
}

static int32_t RoundCourseForRound(void)
{
    return g_CourseIndex >= kFirstCustomCourseValue ? 0 : (g_CourseIndex & 3);
}

void EnterRoundScreen(void)
{
    SetDispMask(0);
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    if (g_AssetLoadFailed != 0) {
        LeaveRoundScreenForMenus();
        return;
    }
    if (!IsRoundScreenAssetLoadComplete(g_AssetLoadState, g_AssetLoadFailed)) {
        return;
    }
    CloseLoadedAudioSlots();
    if (!UploadImageAsset(g_ImageBlockBuffer, g_ImageBlockSize) || !RelocateCarModel()) {
        LeaveRoundScreenForMenus();
        return;
    }
    g_FrameSyncThreshold = kFrameSyncOnePerTwo;
    g_SceneTimer = 0;
    g_SceneId = kRoundScreenScene;
    g_FadeLevel = 0;
    g_GrandPrixRound = DetermineGrandPrixRound(g_CourseProgress, g_GrandPrixClass, RoundCourseForRound());
}

// The race starts: the mirror mode from the buttons held now, the music
// from the selection (the bag moves on only here).
static void StartRoundRace(int32_t count)
{
    g_SceneId = kRoundScreenRaceScene;
    g_MirrorMode = IsRoundMirrorMode(g_PadHeld);
    const BgmChoice music = ChooseRoundBgm(g_BgmSelection, g_BgmShuffleOrder, count, g_BgmShuffleIndex);
    g_BgmTrack = music.track;
    g_BgmShuffleIndex = music.position;
}

static void UpdateRoundBgmChooser(int32_t count)
{
    int32_t selection = g_BgmSelection;
    if ((g_PadPressed & kRoundPadLeft) != 0) {
        selection--;
    }
    if ((g_PadPressed & kRoundPadRight) != 0) {
        selection++;
    }
    g_BgmSelection = WrapRoundBgmSelection(selection, count);
    DrawRoundBgmChooser(g_BgmSelection);
}

void UpdateRoundScreen(void)
{
    const int32_t count = ClampBgmTrackCount(g_BgmTrackCount);
    g_SceneTimer = NextRoundScreenTimer(g_SceneTimer);
    if (g_SceneTimer == kRoundScreenDisplayOnFrame) {
        SetDispMask(1);
    }
    if (g_SceneTimer == 1) {
        SetupDisplay240(0, 0, 0);
    }
    DrawRoundScreen();
    if (g_SceneTimer == kRoundScreenCueFrame) {
        PlayMainSoundCue(kRoundScreenCue);
    }

    if (g_FadeLevel == 0) {
        const int answer = RequestRaceAssets();
        if (answer < 0) {
            LeaveRoundScreenForMenus();
            return;
        }
        if (answer == 0) {
            g_FadeLevel = kRoundScreenRaceFade;
        }
    }
    if (g_FadeLevel != 0 && g_SceneTimer > kRoundScreenLastWaitFrame) {
        StartRoundRace(count);
        return;
    }
    UpdateRoundBgmChooser(count);
}
