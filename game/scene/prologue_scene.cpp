// Scenes 31 and 32, the prologue that opens a new grand-prix series: the
// course textures the main menu loaded go in, the track data loads behind a
// fade, then the story's text rows scroll up over the track world while
// the camera cuts between the computer cars. START, CROSS or CIRCLE skips
// it from frame 121; it ends at frame 1280 in menu mode (scene 6).
#include "game/scene/track_world_scenes.h"

#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/cd/cd_audio.h"
#include "game/data/track_world_data.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_text.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/track/environment.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

// The steps are the prologue's own stages. Fade past (257) marks a load fade that has risen beyond
// full, and tint max caps the running fade.
enum {
    kPrologueStepTextures = 0,
    kPrologueStepTrackData = 1,
    kPrologueStepFadeOut = 2,
    kPrologueStepRunning = 3,
    kPrologueEntryFade = 264,
    kPrologueFadeStep = 4,
    kPrologueFadeFull = 256,
    kPrologueFadePast = 257,
    kPrologueTintMax = 255,
    kPrologueFirstCameraCar = 3,
    kPrologueCdTrack = 2,
    kPrologueDisplayOn = 2,
    kPrologueFadeInFrame = 60,
    kPrologueSkipFrom = 121,
    kPrologueFadeOutFrame = 1070,
    kPrologueFadeOutStep = 2,
    kPrologueTextTop = 208,
    kPrologueScrollFrames = 3,
    kPrologueLitTop = 96,
    kPrologueLitBottom = 144,
    kPrologueLevelMax = 127,
    kPrologueTintPage = 73,
    kPrologueSkipButtons = kPadStart | kPadCross | kPadCircle,
};

// Each cut switches the camera car when the timer equals its frame. The index stops at the closing
// {0,0} entry, whose frame 0 is never matched once the timer has advanced.
const PrologueCameraCut g_PrologueCameraCuts[kPrologueCameraCuts] = {
    {155, 4}, {228, 5}, {299, 6}, {391, 7}, {516, 8}, {609, 0},
    {650, 1}, {800, 9}, {891, 10}, {931, 2}, {0, 0},
};

int32_t NextPrologueTimer(int32_t timer)
{
    // The timer stops at kPrologueFrames, so the running step sees a value of at least
    // kPrologueFrames and leaves.
    return TrackWorldClamp(timer + 1, 0, kPrologueFrames);
}

int32_t PrologueCameraIndex(int32_t car)
{
    // A car outside 0..kTrackWorldCameraCarMax falls back to car 0.
    return car < 0 || car > kTrackWorldCameraCarMax ? 0 : car;
}

int32_t PrologueCameraCutIndex(int32_t index)
{
    return TrackWorldClamp(index, 0, kPrologueCameraCuts - 1);
}

// Rows between y 96 and 144 are at full level 127, and the level falls 2 per pixel outside that
// band. For example, y 80 or y 160 gives 95, while y 30 gives 0 and is not drawn.
int32_t PrologueLineIntensity(int32_t y)
{
    if (y < kPrologueLitTop) {
        const int32_t fade = 2 * kPrologueLitTop - 2 * y;
        return kPrologueLevelMax - (fade < kPrologueLevelMax ? fade : kPrologueLevelMax);
    }
    if (y > kPrologueLitBottom) {
        const int32_t fade = 2 * y - 2 * kPrologueLitBottom;
        return kPrologueLevelMax - (fade < kPrologueLevelMax ? fade : kPrologueLevelMax);
    }
    return kPrologueLevelMax;
}

int32_t IsPrologueWorldActive(int32_t timer)
{
    return timer >= kPrologueWorldFirst && timer <= kPrologueWorldLast;
}

void EnterPrologue(void)
{
    // The entry sets scene 32, and the 31 to 32 change keeps both the area and the globals. The
    // step, cut index and falling fade from 264 therefore reach the first tick.
    PrologueSceneState *s = SceneRuntimePrologue();
    SetDispMask(0);
    SetupDisplay240(0, 0, 0);
    s->step = kPrologueStepTextures;
    s->cutIndex = 0;
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    g_FadeLevel = kPrologueEntryFade;
    g_FadeStep = -kPrologueFadeStep;
    g_SceneTimer = 0;
    g_CameraCarIndex = kPrologueFirstCameraCar;
    g_SceneId = kScenePrologueFrame;
}

static void LeavePrologue(void)
{
    g_SceneId = kSceneMenuModeEntry;
    PauseCdAudio();
    RequestSelectBgmAssets();
}

static void GiveUpPrologue(void)
{
    fprintf(stderr, "zorv prologue: track assets failed; on to the menus\n");
    LeavePrologue();
}

// Waits until the asset loader is idle. A failed texture install abandons the prologue for the
// menus.
static void UpdatePrologueTextures(PrologueSceneState *s)
{
    if (g_AssetLoadState != 0) {
        return;
    }
    if (!InstallLoadedTrackTextures(SceneRuntimeAssetResult(kAssetRequestCourseTextures))) {
        GiveUpPrologue();
        return;
    }
    RequestTrackDataAssets();
    s->step = kPrologueStepTrackData;
}

static void UpdatePrologueTrackData(PrologueSceneState *s)
{
    // A negative state means failure and a positive one means loaded; zero keeps waiting. On
    // success the fade turns upward and CD track 2 is requested.
    const int32_t loaded = TrackDataLoadState();
    if (loaded < 0) {
        GiveUpPrologue();
    } else if (loaded > 0) {
        g_FadeStep = kPrologueFadeStep;
        RequestCdTrack(kPrologueCdTrack);
        s->step = kPrologueStepFadeOut;
    }
}

// The fade over the loads; once it has risen past full the world is set
// up behind it. The entry's level already lies past full but falls: only a
// rising fade counts, or the world would start before its track is in.
static void StepPrologueLoadFade(PrologueSceneState *s)
{
    // Example: track data ready with the fade falling at 100; the step becomes +4, so about 40
    // frames later the level passes 256. It is pinned at 257 for that frame's tile, and the world
    // is then set up with the level back at 256.
    if (g_SceneTimer == kPrologueDisplayOn) {
        SetDispMask(1);
    }
    if (g_FadeStep < 0) {
        g_FadeLevel += g_FadeStep;
        if (g_FadeLevel <= 0) {
            g_FadeLevel = 0;
            g_FadeStep = 0;
        }
    } else if (g_FadeStep > 0) {
        g_FadeLevel += g_FadeStep;
        if (g_FadeLevel > kPrologueFadeFull) {
            g_FadeLevel = kPrologueFadePast;
        }
    }
    DrawFullscreenFadeTile(g_FadeLevel, kPrologueTintPage);
    if (g_FadeStep > 0 && g_FadeLevel > kPrologueFadeFull) {
        SetDispMask(0);
        g_CourseIndex = 0;
        InitTrackScene();
        StartCdAudio();
        s->step = kPrologueStepRunning;
        g_FadeLevel = kPrologueFadeFull;
        g_FadeStep = 0;
    }
}

static void DrawPrologueText(void)
{
    // Rows are clamped to the line table's capacity, and empty lines are skipped.
    const int32_t rows = TrackWorldClamp(g_PrologueLineCount, 0, kPrologueLineCapacity);
    // The text block rises one pixel every three frames from y 208. At timer 300, the scroll is
    // 108.
    const int32_t scroll = kPrologueTextTop - g_SceneTimer / kPrologueScrollFrames;
    for (int32_t i = 0; i < rows; i++) {
        const PrologueLine &line = g_PrologueLines[i];
        if (line.text == nullptr) {
            continue;
        }
        // The position packs x in the low 16 bits and the row's offset in the high 16 bits.
        const int32_t x = line.position & 0xFFFF;
        const int32_t y = (line.position >> 16) + scroll;
        const int32_t level = PrologueLineIntensity(y);
        if (level > 0) {
            GameDrawText8x8Shaded(x, y, line.text, kPrologueTextClut, level);
        }
    }
}

static void DrawPrologueTint(void)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    const int32_t l = g_FadeLevel;
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    // Each colour channel grows with the fade level. Level 0 tints (0, 32, 64), and level 255
    // reaches (255, 255, 255).
    at = GameQueueTileTrans(entry, at, 0, 0, 320, 240, l, 7 * l / 8 + 32, 3 * l / 4 + 64);
    at = QueueDrawModePrim(entry, at, kPrologueTintPage);
    g_RenderState.primWrite = at;
}

static void StepPrologueWorld(PrologueSceneState *s, int32_t active)
{
    // Cars and backdrop are drawn on every running frame. Camera cuts, the animation timer, the
    // camera and the environment advance only while the world is active.
    if (active) {
        s->cutIndex = PrologueCameraCutIndex(s->cutIndex);
        const PrologueCameraCut &cut = g_PrologueCameraCuts[s->cutIndex];
        if (cut.frame == g_SceneTimer) {
            g_CameraCarIndex = PrologueCameraIndex(cut.car);
            s->cutIndex = PrologueCameraCutIndex(s->cutIndex + 1);
        }
        g_AnimTimer++;
        StepTrackWorldCamera();
        UpdateEnvironment();
    }
    DrawCars();
    DrawTrackWorldBackdrop(active, 1);
}

static void UpdatePrologueRunning(PrologueSceneState *s)
{
    // The skip is checked before the fade-out and end checks, so a press from frame 121 leaves at
    // once without drawing that frame.
    if (g_SceneTimer == kPrologueDisplayOn) {
        SetDispMask(1);
    }
    if (g_SceneTimer == kPrologueFadeInFrame) {
        g_FadeStep = -kPrologueFadeStep;
    }
    if (g_SceneTimer >= kPrologueSkipFrom && (g_PadPressed & kPrologueSkipButtons) != 0) {
        LeavePrologue();
        return;
    }
    if (g_SceneTimer == kPrologueFadeOutFrame) {
        g_FadeStep = kPrologueFadeOutStep;
    }
    if (g_SceneTimer >= kPrologueFrames) {
        LeavePrologue();
        return;
    }
    // On the first running frame the level of 256 left by the setup is clamped to 255. Each step
    // set later moves it until 0 or 255, where the step stops.
    g_FadeLevel += g_FadeStep;
    if (g_FadeLevel <= 0 || g_FadeLevel >= kPrologueTintMax) {
        g_FadeLevel = TrackWorldClamp(g_FadeLevel, 0, kPrologueTintMax);
        g_FadeStep = 0;
    }
    DrawPrologueText();
    DrawPrologueTint();
    StepPrologueWorld(s, IsPrologueWorldActive(g_SceneTimer));
}

void TickPrologueStep(void)
{
    PrologueSceneState *s = SceneRuntimePrologue();
    // The timer advances before any step, including while the loads are waiting.
    g_SceneTimer = NextPrologueTimer(g_SceneTimer);
    switch (s->step) {
    case kPrologueStepTextures:
        UpdatePrologueTextures(s);
        break;
    case kPrologueStepTrackData:
        UpdatePrologueTrackData(s);
        break;
    // The running step returns early so the load fade is no longer drawn. The fade-out step has no
    // case and reaches the load fade through the default.
    case kPrologueStepRunning:
        UpdatePrologueRunning(s);
        return;
    default:
        break;
    }
    // A failed load has already moved to menu mode, so its fade is skipped.
    if (g_SceneId == kScenePrologueFrame) {
        StepPrologueLoadFade(s);
    }
}
