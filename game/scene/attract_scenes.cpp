// Scenes 29 and 30, the attract demo: the title's idle start. The entry
// puts the course textures the title loaded into video memory and asks for
// the track data; while it loads the title logo shows, then the computer
// cars race for 1800 frames under the music the shuffle bag chose, washing
// in and out, and the demo returns to the title. START, CROSS or CIRCLE
// ends it at once.
#include "game/scene/track_world_scenes.h"

#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/sound/bgm_order.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

enum {
    kAttractStepLoading = 0,
    kAttractStepRunning = 1,
    kAttractStartFade = 128,
    kAttractDisplayOnTimer = 2,
    kAttractExitCdFade = 56,
    kAttractWashPage = 73,
    kAttractEndButtons = kPadStart | kPadCross | kPadCircle,
};

int32_t NextAttractLoadTimer(int32_t timer)
{
    return TrackWorldClamp(timer + 1, 0, kTrackWorldLoadTimerMax);
}

int32_t NextAttractRaceTimer(int32_t timer)
{
    return TrackWorldClamp(timer + 1, 0, kAttractRaceFrames);
}

int32_t AttractTitleFadeLevel(int32_t step, int32_t timer, int32_t fadeLevel, int32_t delay)
{
    const int32_t level = step == kAttractStepLoading ? 4 * timer - delay : fadeLevel;
    return TrackWorldClamp(level, 0, 127);
}

int32_t AttractOpeningWashLevel(int32_t timer)
{
    if (timer < 0 || timer >= kAttractOpeningWashFrames) {
        return 0;
    }
    return TrackWorldClamp(321 - 11 * timer, 0, 255);
}

int32_t AttractClosingWashLevel(int32_t timer)
{
    if (timer <= kAttractExitFadeFrame) {
        return 0;
    }
    return TrackWorldClamp(5 * timer - 8700, 0, 255);
}

int32_t ShouldStartAttractExitFade(int32_t timer)
{
    return timer == kAttractExitFadeFrame;
}

int32_t ShouldReturnFromAttractDemo(int32_t timer)
{
    return timer >= kAttractRaceFrames;
}

// Back to the title as after a movie that did not finish; the demo's own
// end also drops the CD requests it made.
static void LeaveAttractDemo(int resetCd)
{
    g_Fmv.returnScene = 0;
    if (resetCd) {
        ResetCdAudioState();
    }
    g_SceneId = kSceneTitle;
}

static void GiveUpAttractDemo(void)
{
    fprintf(stderr, "zorv attract: track assets failed; back to the title\n");
    LeaveAttractDemo(0);
}

// The race-start load keeps the course textures before its image, so
// either load may be the last one.
static const AssetLoadTransaction *AttractLoadedAssets(void)
{
    const AssetLoadTransaction *load = SceneRuntimeAssetResult(kAssetRequestGrandPrixScreen);
    return load != nullptr ? load : SceneRuntimeAssetResult(kAssetRequestCourseTextures);
}

void EnterAttractDemo(void)
{
    SetDispMask(0);
    SetupDisplay240(0, 0, 0);
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    const AssetLoadTransaction *load = AttractLoadedAssets();
    const AssetBlockRef image = load != nullptr ? load->raw[1] : AssetBlockRef{};
    if (load == nullptr || (image.size > 0 && !UploadImageAsset(image.pointer, image.size)) ||
        !InstallLoadedTrackTextures(load)) {
        GiveUpAttractDemo();
        return;
    }
    RequestTrackDataAssets();
    SceneRuntimeAttractDemo()->step = kAttractStepLoading;
    g_FadeLevel = kAttractStartFade;
    g_SceneTimer = 0;
    g_CameraCarIndex = 0;
    g_SceneId = kSceneAttractDemoFrame;
}

// The music of the demo is the bag's next entry.
static void StartAttractRace(AttractDemoSceneState *s)
{
    InitTrackScene();
    s->step = kAttractStepRunning;
    const int32_t entry = BgmShuffleTrackAt(g_BgmShuffleOrder, g_BgmTrackCount, g_BgmShuffleIndex);
    AdvanceBgmShuffleBag(entry);
    fprintf(stderr, "zorv attract: demo music bgm=%d cd_track=%d\n", (int)entry, (int)BgmCdTrack(entry));
    RequestCdTrack(BgmCdTrack(entry));
    StartCdAudio();
}

static void UpdateAttractLoading(AttractDemoSceneState *s)
{
    g_SceneTimer = NextAttractLoadTimer(g_SceneTimer);
    if (g_SceneTimer == kAttractDisplayOnTimer) {
        SetDispMask(1);
    }
    const int32_t loaded = TrackDataLoadState();
    if (loaded < 0) {
        GiveUpAttractDemo();
        return;
    }
    // The title drawn with the loading timer, before the track scene
    // restarts it.
    DrawAttractTitle(kAttractStepLoading, g_SceneTimer);
    if (loaded > 0) {
        StartAttractRace(s);
    }
}

static void UpdateAttractRunning(void)
{
    g_SceneTimer = NextAttractRaceTimer(g_SceneTimer);
    if (g_SceneTimer < kAttractOpeningWashFrames) {
        DrawAttractTitle(kAttractStepRunning, g_SceneTimer);
        DrawFullscreenFadeTile(AttractOpeningWashLevel(g_SceneTimer), kAttractWashPage);
    }
    if (ShouldStartAttractExitFade(g_SceneTimer)) {
        StartCdVolumeFade(kAttractExitCdFade);
    }
    if (g_SceneTimer > kAttractExitFadeFrame) {
        DrawFullscreenFadeTile(AttractClosingWashLevel(g_SceneTimer), kAttractWashPage);
    }
    if (ShouldReturnFromAttractDemo(g_SceneTimer)) {
        LeaveAttractDemo(1);
        return;
    }
    g_AnimTimer++;
    g_CameraCarIndex = CycleAttractCameraCar(kTrackWorldCameraMask, g_CameraCarIndex);
    UpdateAndDrawAttractWorld();
}

void UpdateAttractDemoScene(void)
{
    AttractDemoSceneState *s = SceneRuntimeAttractDemo();
    if ((g_PadPressed & kAttractEndButtons) != 0) {
        // A load still running is dropped; the CD has not been asked yet.
        if (s->step == kAttractStepLoading && g_AssetLoadState != 0) {
            ResetAssetLoader();
            LeaveAttractDemo(0);
        } else {
            LeaveAttractDemo(1);
        }
        return;
    }
    if (s->step == kAttractStepLoading) {
        UpdateAttractLoading(s);
    } else {
        UpdateAttractRunning();
    }
}
