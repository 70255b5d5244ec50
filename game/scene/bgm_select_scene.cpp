// Scenes 27 and 28, the music select: reached from the options, it fades
// from the loading screen into the track world with a control bar over it.
// The player steps through the race music list (or the shuffle bag) and
// hears each choice at once; a track that ends gives way to the next. The
// leave button fades out and returns to the options (scene 22).
#include "game/scene/track_world_scenes.h"

#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/sound/bgm_order.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

// Steps run in order: load, fade in, select, leave. kBgmEntryFade of 316 starts above full, so
// StepLoadFade's first step (316-4=312) is pinned to 257. The level then falls by 4 a frame and
// reaches 0 after 65 steps.
enum {
    kBgmStepLoad = 0,
    kBgmStepFadeIn = 1,
    kBgmStepSelect = 2,
    kBgmStepLeave = 3,
    kBgmButtonPrevious = 0,
    kBgmButtonLeave = 1,
    kBgmButtonNext = 2,
    kBgmEntryFade = 316,
    kBgmFadeStep = 4,
    kBgmFadeFull = 256,
    kBgmFadePast = 257,
    kBgmLeaveRise = 253,
    kBgmLeaveRestartBelow = -3,
    kBgmFirstStartDelay = 30,
    kBgmChangeStartDelay = 64,
    kBgmEndedStartDelay = 6,
    kBgmCdFade = 60,
    kBgmBannerFrames = 60,
    kBgmLoadDisplayOn = 15,
    kBgmWorldDisplayOn = 2,
    kBgmFadePage = 73,
    kBgmConfirm = kPadStart | kPadCross | kPadCircle,
    kBgmBack = kPadSquare | kPadTriangle,
};

int32_t NextBgmSelectTimer(int32_t timer)
{
    return TrackWorldClamp(timer + 1, 0, kTrackWorldLoadTimerMax);
}

// The leave button is preselected, list entry 0 is queued, and its track starts 30 select frames
// later. g_CdTrackEnded is cleared so that an earlier track end does not skip an entry.
void EnterBgmSelectScreen(void)
{
    BgmSelectSceneState *s = SceneRuntimeBgmSelect();
    SetDispMask(0);
    SetupDisplay240(0, 0, 0);
    s->cursor = kBgmButtonLeave;
    s->barShown = 1;
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    g_FadeLevel = kBgmEntryFade;
    g_FadeStep = -kBgmFadeStep;
    s->step = kBgmStepLoad;
    s->listIndex = 0;
    s->cdTrack = BgmCdTrack(0);
    s->startCountdown = kBgmFirstStartDelay;
    g_SceneTimer = 0;
    g_CdTrackEnded = 0;
    g_CameraCarIndex = 0;
    g_SceneId = kSceneBgmSelect;
}

static void LeaveForOptions(void)
{
    // The options' assets are requested before the scene switches, so the option scene finds its
    // load already running.
    RequestOptionScreenAssets();
    g_SceneId = kSceneOption;
}

static void GiveUpBgmSelect(void)
{
    fprintf(stderr, "zorv music select: track assets failed; back to the options\n");
    LeaveForOptions();
}

// The load the options asked for: course textures (or the music-select
// load) whose pack goes in now, then the track data.
static void UpdateBgmLoad(BgmSelectSceneState *s)
{
    // While a load is busy (state not 0), the step waits.
    if (g_AssetLoadState != 0) {
        return;
    }
    const AssetLoadTransaction *load = SceneRuntimeActiveAssetResult();
    // Only a course-texture or music-select result whose textures install is usable. Anything
    // else, including no result, goes back to the options.
    const int usable = load != nullptr &&
                       (load->type == kAssetRequestCourseTextures || load->type == kAssetRequestMusicSelect) &&
                       InstallLoadedTrackTextures(load);
    if (!usable) {
        GiveUpBgmSelect();
        return;
    }
    RequestTrackDataAssets();
    s->step = kBgmStepFadeIn;
}

static void StepLoadFade(void)
{
    // A zero step means the fade has finished.
    if (g_FadeStep == 0) {
        return;
    }
    g_FadeLevel += g_FadeStep;
    // The level is clamped at 0, and the step stops only when it was falling.
    if (g_FadeLevel <= 0) {
        g_FadeLevel = 0;
        if (g_FadeStep < 0) {
            g_FadeStep = 0;
        }
    } else if (g_FadeLevel > kBgmFadeFull) {
        g_FadeLevel = kBgmFadePast;
    }
}

static void UpdateBgmFadeIn(BgmSelectSceneState *s)
{
    const int32_t loaded = TrackDataLoadState();
    if (loaded < 0) {
        GiveUpBgmSelect();
        return;
    }
    // The level rises by 4 a frame only once the track data is in, and not on the frame whose
    // timer is 15.
    if (loaded > 0 && g_SceneTimer != kBgmLoadDisplayOn) {
        g_FadeLevel += kBgmFadeStep;
    }
    DrawFullscreenFadeTile(g_FadeLevel, kBgmFadePage);
    // Past 256, the display goes off while InitTrackScene runs. The fade is reset and input takes
    // over.
    if (g_FadeLevel > kBgmFadeFull) {
        SetDispMask(0);
        InitTrackScene();
        g_FadeLevel = 0;
        g_FadeStep = 0;
        s->step = kBgmStepSelect;
    }
}

// The entry after the one playing: the bag's next in shuffle mode, else the
// list's next with wrap-around.
static void ChooseNextEntry(BgmSelectSceneState *s, int32_t count)
{
    // Shuffle needs a non-empty list. In shuffle mode the bag's entry becomes listIndex. Otherwise
    // listIndex wraps to the list's next entry.
    if (s->shuffleMode != 0 && count > 0) {
        const int32_t entry = BgmShuffleTrackAt(g_BgmShuffleOrder, count, g_BgmShuffleIndex);
        AdvanceBgmShuffleBag(entry);
        s->listIndex = entry;
    } else {
        s->listIndex = WrapBgmTrackIndex(s->listIndex + 1, count);
    }
    s->cdTrack = BgmCdTrack(s->listIndex);
}

static void UpdateBgmPlayback(BgmSelectSceneState *s)
{
    const int32_t count = ClampBgmTrackCount(g_BgmTrackCount);
    // The test reads the value before the decrement, so the track starts on the call where the
    // countdown is 1. With 30 that is the 30th select frame. Clearing g_CdTrackEnded afterwards
    // means only a later end counts.
    if (s->startCountdown > 0) {
        if (s->startCountdown-- == 1) {
            RequestCdTrack(s->cdTrack);
            StartCdAudio();
            g_CdTrackEnded = 0;
        }
    } else if (g_CdTrackEnded != 0) {
        s->startCountdown = kBgmEndedStartDelay;
        ChooseNextEntry(s, count);
    }
}

static void BeginBgmLeave(void)
{
    // A positive fade step makes UpdateBgmSelect draw the rising fade and ignore input until it is
    // full.
    StartCdVolumeFade(kBgmCdFade);
    g_FadeStep = kBgmFadeStep;
}

// LEFT then RIGHT, the cursor first brought into 0..2.
static int32_t MoveBgmCursor(int32_t cursor, uint16_t pressed)
{
    // With both LEFT and RIGHT pressed, a middle cursor moves left and then back: 1 goes to 0 and
    // then to 1.
    cursor = TrackWorldClamp(cursor, kBgmButtonPrevious, kBgmButtonNext);
    if ((pressed & kPadLeft) != 0 && cursor > kBgmButtonPrevious) {
        cursor--;
    }
    if ((pressed & kPadRight) != 0 && cursor < kBgmButtonNext) {
        cursor++;
    }
    return cursor;
}

// L2 refills the bag; a bag opening with the entry playing starts with its
// last entry instead.
static void StartShuffle(BgmSelectSceneState *s)
{
    RefillBgmShuffleBagAfter(s->listIndex);
    s->bannerCountdown = kBgmBannerFrames;
    s->shuffleMode = 1;
}

static void ConfirmBgmButton(BgmSelectSceneState *s)
{
    // Previous in shuffle mode keeps listIndex, so the same entry restarts. Only next draws from
    // the bag.
    const int32_t count = ClampBgmTrackCount(g_BgmTrackCount);
    if (s->cursor == kBgmButtonLeave) {
        BeginBgmLeave();
        return;
    }
    if (s->cursor == kBgmButtonNext) {
        ChooseNextEntry(s, count);
    } else if (s->shuffleMode == 0) {
        s->listIndex = WrapBgmTrackIndex(s->listIndex - 1, count);
    }
    s->cdTrack = BgmCdTrack(s->listIndex);
    // The fade and restart happen only when no start is pending. A press during the countdown only
    // changes cdTrack, and the pending start reads the new cdTrack when it fires.
    if (s->startCountdown == 0) {
        StartCdVolumeFade(kBgmCdFade);
        s->startCountdown = kBgmChangeStartDelay;
    }
}

static void UpdateBgmInput(BgmSelectSceneState *s)
{
    // L2 and R2 in the same frame start shuffle and then cancel it. If confirm and back are
    // pressed together, confirm wins.
    const uint16_t pressed = g_PadPressed;
    s->cursor = MoveBgmCursor(s->cursor, pressed);
    if ((pressed & kPadL2) != 0) {
        StartShuffle(s);
    }
    if ((pressed & kPadR2) != 0) {
        s->shuffleMode = 0;
        s->bannerCountdown = 0;
    }
    if ((pressed & kBgmConfirm) != 0) {
        ConfirmBgmButton(s);
    } else if ((pressed & kBgmBack) != 0) {
        BeginBgmLeave();
    }
    if ((pressed & kPadL1) != 0) {
        s->barShown = 1;
    }
    if ((pressed & kPadR1) != 0) {
        s->barShown = 0;
    }
}

static void UpdateBgmSelect(BgmSelectSceneState *s)
{
    UpdateBgmPlayback(s);
    if (g_SceneTimer == kBgmWorldDisplayOn) {
        SetDispMask(1);
    }
    // The level rises by 4 and is clamped at 256. From 0 it reaches 256 after 64 frames. At 256
    // the options' assets are requested and the step turns negative, so the fade falls while they
    // load.
    if (g_FadeStep != 0) {
        DrawFullscreenFadeTile(g_FadeLevel, kBgmFadePage);
        g_FadeLevel = TrackWorldClamp(g_FadeLevel + g_FadeStep, 0, kBgmFadeFull);
        if (g_FadeLevel == kBgmFadeFull) {
            RequestOptionScreenAssets();
            s->step = kBgmStepLeave;
            g_FadeStep = -kBgmFadeStep;
        }
    } else {
        UpdateBgmInput(s);
    }
    // The banner countdown advances only while the bar is shown.
    if (s->barShown != 0) {
        UpdateBgmSelectBar(s);
        DrawBgmSelectBar(s);
    }
    g_AnimTimer++;
    g_CameraCarIndex = CycleBgmSelectCameraCar(kTrackWorldCameraMask, g_CameraCarIndex);
    UpdateAndDrawAttractWorld();
}

// The fade rises once the options' assets are in (or their load gave up:
// the option scene deals with that), then the scene goes.
static void UpdateBgmLeave(void)
{
    // Once the load is done, the level climbs by 4 and then jumps to 257. For example, from 200 it
    // goes 204, …, 252, 256, 257, and the scene leaves at 257. A level that fell below -3 restarts
    // at 0.
    if (g_AssetLoadState == 0) {
        g_FadeStep = kBgmFadeStep;
        g_FadeLevel = g_FadeLevel < kBgmLeaveRestartBelow ? 0
                      : g_FadeLevel >= kBgmLeaveRise  ? kBgmFadePast
                                                      : g_FadeLevel + kBgmFadeStep;
    } else {
        g_FadeLevel += g_FadeStep;
    }
    DrawFullscreenFadeTile(g_FadeLevel, kBgmFadePage);
    if (g_FadeStep > 0 && g_FadeLevel > kBgmFadeFull) {
        g_SceneId = kSceneOption;
    }
}

void UpdateBgmSelectScene(void)
{
    BgmSelectSceneState *s = SceneRuntimeBgmSelect();
    // The timer advances before the step runs and is clamped at kTrackWorldLoadTimerMax.
    g_SceneTimer = NextBgmSelectTimer(g_SceneTimer);
    switch (s->step) {
    case kBgmStepLoad:
        UpdateBgmLoad(s);
        // UpdateBgmLoad may have moved on or left the scene. In that case no loading fade is drawn
        // this frame.
        if (s->step == kBgmStepLoad && g_SceneId == kSceneBgmSelect) {
            if (g_SceneTimer == kBgmLoadDisplayOn) {
                SetDispMask(1);
            }
            StepLoadFade();
            DrawFullscreenFadeTile(g_FadeLevel, kBgmFadePage);
        }
        break;
    case kBgmStepFadeIn:
        if (g_SceneTimer == kBgmLoadDisplayOn) {
            SetDispMask(1);
        }
        UpdateBgmFadeIn(s);
        break;
    case kBgmStepSelect:
        UpdateBgmSelect(s);
        break;
    // The leave step, or any other step value, lands here.
    default:
        UpdateBgmLeave();
        break;
    }
}
