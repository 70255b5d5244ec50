// Scenes 2, 3 and 4: entering the front end and the title, and the title
// group's frame. A frame counts the title's clocks, prepares the attract
// demo's course while nobody presses anything, runs the current step (the
// title or a stage of the main menu), starts the demo or the intro movie on
// an idle timeout and draws the logo beneath what the step drew.
#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "game/cd/cd_audio.h"
#include "game/math/game_math.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/movie/fmv_state.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/audio_slots.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"
#include "game/track/track_texture_swap.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

enum {
    kMovieFinished = 1, // what EndFmv leaves in the movie's return field
    kAttractClassLast = 4,
    kAttractCourseLast = 3,
};

FrontendStep g_FrontendDrawHandlers[kFrontendStepCount] = {
    UpdateTitleScreen,
    UpdateMainMenuOpen,
    UpdateMainMenuInput,
    UpdateMainMenuExit,
};

void EnterFrontend(void)
{
    SetDispMask(0);
    CloseLoadedAudioSlots();
    ResetTrackTextureSwap();
    UploadLoadBufferImage();
    FrontendMenuState *frontend = MenuFrontend();
    *frontend = FrontendMenuState{};
    frontend->cdPauseCountdown = -1;
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    RefreshClassWinState();
    SetDefaultReverbDepth();
    g_SceneId = kSceneFrontend;
    g_SceneTimer = 0;
}

void EnterTitleScreen(void)
{
    ResetTrackTextureSwap();
    SetupDisplay240(0, 0, 0);
    FrontendMenuState *frontend = MenuFrontend();
    if (g_Fmv.returnScene == kMovieFinished) {
        frontend->flashLevel = kTitleFlashStart;
        frontend->cdPauseCountdown = kTitleCdPauseFrames;
        frontend->cueDelay = 0;
    } else {
        SetDispMask(0);
        UploadLoadBufferImage();
        frontend->flashLevel = 0;
        frontend->cdPauseCountdown = 0;
        frontend->cueDelay = kTitleCueDelayFrames;
    }
    frontend->step = kFrontendTitle;
    frontend->idleFrames = 0;
    frontend->openCount = 0;
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    g_SceneId = kSceneFrontend;
    g_SceneTimer = 0;
    RefreshClassWinState();
    SetDefaultReverbDepth();
    DrawPressStartPrompt();
}

// The CD is paused once its countdown runs out; -1 once asked.
static void StepCdPause(FrontendMenuState *frontend)
{
    if (frontend->cdPauseCountdown > 0) {
        frontend->cdPauseCountdown--;
    }
    if (frontend->cdPauseCountdown == 0) {
        PauseCdAudio();
        frontend->cdPauseCountdown = -1;
    }
}

static void StepTitleCall(FrontendMenuState *frontend)
{
    if (frontend->cueDelay != 0) {
        frontend->cueDelay--;
        if (frontend->cueDelay == 0) {
            PlaySoundCue(kTitleCallCue);
        }
    }
}

// A random grand-prix class and one of its courses for the demo.
static void ChooseAttractCourse(void)
{
    g_GrandPrixSeries = 0;
    g_GrandPrixClass = RandomRange(0, kAttractClassLast);
    int32_t course = RandomRange(0, kAttractCourseLast);
    const int32_t count = GrandPrixCourseCount(g_GrandPrixClass);
    if (course >= count) {
        course = RandomIndex(count);
    }
    g_CourseIndex = course;
}

// From timer 460 on the demo's assets load while the title waits. A failed
// load gives the demo up until the next timeout: the movie plays instead,
// and the preparation starts over after it.
static void StepAttractPreparation(FrontendMenuState *frontend)
{
    if (g_SceneTimer < kTitleAttractPrepare) {
        g_SceneTimer++;
        return;
    }
    if (frontend->step == kFrontendMainMenuExit || (frontend->flags & kTitleFlagMovieNext) != 0) {
        return;
    }
    if ((g_SceneTimer == kTitleAttractTextures || g_SceneTimer == kTitleAttractRace) && AssetLoadHasFailed()) {
        fprintf(stderr, "zorv title: attract assets failed\n");
        frontend->flags |= kTitleFlagMovieNext;
        g_SceneTimer = kTitleAttractPrepare;
        return;
    }
    switch (g_SceneTimer) {
    case kTitleAttractPrepare:
        ChooseAttractCourse();
        RequestCourseTextureAssets();
        g_SceneTimer = kTitleAttractTextures;
        break;
    case kTitleAttractTextures:
        if (AssetLoadCompletedSuccessfully()) {
            RequestRaceStart();
            g_SceneTimer = kTitleAttractRace;
        }
        break;
    case kTitleAttractRace:
        if (AssetLoadCompletedSuccessfully()) {
            g_SceneTimer = kTitleAttractReady;
        }
        break;
    default:
        break;
    }
}

// Idle timeouts alternate between the demo (once its assets are in) and
// the intro movie.
static void StepIdleTimeout(FrontendMenuState *frontend)
{
    if (frontend->idleFrames < kTitleIdleLimit) {
        frontend->idleFrames++;
    }
    if (frontend->idleFrames < kTitleIdleLimit) {
        return;
    }
    if ((frontend->flags & kTitleFlagMovieNext) != 0) {
        BeginIntroFmv(kSceneTitle);
        frontend->flags++;
    } else if (g_SceneTimer == kTitleAttractReady) {
        g_SceneId = kSceneAttractDemo;
        g_GrandPrixMode = 1;
        frontend->flags++;
    }
}

void UpdateFrontend(void)
{
    FrontendMenuState *frontend = MenuFrontend();
    g_AnimTimer++;
    Random15();
    StepCdPause(frontend);
    StepTitleCall(frontend);
    StepAttractPreparation(frontend);
    if (g_SceneTimer == kTitleDisplayOnTimer) {
        SetDispMask(1);
    }
    if (g_SceneTimer == 1) {
        SetupDisplay240(0, 0, 0);
    }
    if (frontend->step >= kFrontendStepCount) {
        frontend->step = kFrontendTitle;
    }
    g_FrontendDrawHandlers[frontend->step]();
    StepIdleTimeout(frontend);
    UpdateTitleAttract();
}
