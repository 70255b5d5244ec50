// Scene 1: the boot still shown for 111 frames, then the logo fading in,
// holding and fading out (the scene timer is its brightness), then the
// intro movie.
#include "data/asset_loader.h"
#include "game/draw/draw_2d.h"
#include "game/menu/pad_state.h"
#include "game/movie/fmv_state.h"
#include "game/race/class_progress.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"

// Frame numbers here are values of the still's frame count; the fade values are scene-timer
// levels, with 256 as full brightness.
enum {
    kStillDisplayOnFrame = 10,
    kStillLastFrame = 109,
    kStillSwitchFrame = 110,
    kLogoStartFrame = 111,
    kLogoFadeStep = 8,
    kLogoFull = 256,
    kLogoFadeOutStart = 248,
    kLogoShownAbove = 9,
    kMovieStartTimer = 21,
    kLogoPage = 5,
    kLogoClutLower = 0x3F97,
    kLogoClutUpper = 0x3FD7,
};

// Returns 1 while the still is shown (the logo phases wait for it).
static int StepBootStill(BootLogoState *logo)
{
    // A negative count restarts the still at frame 0. The scene runtime enters with a zeroed area,
    // so counting normally begins at 0.
    if (logo->frameCount < 0) {
        logo->frameCount = 0;
        DrawEndingStill();
        logo->frameCount++;
        return 1;
    }
    // Frames 0 to 109 draw the still. The display is enabled from frame 10, so the first ten
    // frames are drawn with it hidden.
    if (logo->frameCount <= kStillLastFrame) {
        if (logo->frameCount >= kStillDisplayOnFrame) {
            SetDispMask(1);
        }
        DrawEndingStill();
        logo->frameCount++;
        return 1;
    }
    // Frame 110 hides the display and switches to 480-line output for the logo. The count then
    // rests at 111, and every later call returns 0 so the logo phases run.
    if (logo->frameCount == kStillSwitchFrame) {
        SetDispMask(0);
        SetupDisplay480(0, 0, 0);
        logo->frameCount++;
        return 1;
    }
    return 0;
}

// A skip frame once the hold is over, or when a button is held after the
// boot load has completed.
static int StepHoldCount(BootLogoState *logo)
{
    // This runs on every logo frame, fade-in included, so the hold count drains during the fade
    // too. Once the count is already 0, every call reports a skip.
    int skip = 1;
    if (logo->holdCount > 0) {
        logo->holdCount--;
        skip = AssetLoadCompletedSuccessfully() && g_PadHeld != 0;
    }
    if (skip) {
        logo->holdCount = 0;
    }
    return skip;
}

void UpdateBootLogoScene(void)
{
    BootLogoState *logo = SceneRuntimeBootLogo();
    if (StepBootStill(logo)) {
        return;
    }
    const int skip = StepHoldCount(logo);
    switch (logo->phase) {
    case kBootLogoFadeIn:
        // From a timer of 0 the level climbs 8 a frame, capped at 256. That takes 32 frames to
        // reach full, and the frame after moves to the hold.
        if (g_SceneTimer < 0) {
            g_SceneTimer = kLogoFadeStep;
        } else if (g_SceneTimer >= kLogoFull) {
            logo->phase = kBootLogoHold;
        } else {
            g_SceneTimer = g_SceneTimer + kLogoFadeStep > kLogoFull ? kLogoFull : g_SceneTimer + kLogoFadeStep;
        }
        break;
    case kBootLogoHold:
        // The hold count is 0 here both when it ran out and after a skip.
        if (skip || logo->holdCount == 0) {
            logo->phase = kBootLogoFadeOut;
        }
        break;
    case kBootLogoFadeOut:
        // A timer above 256 snaps to 248. From 256 it drops 8 a frame down to 8, and the next
        // frame zeroes it, starts the movie phase and returns to 240-line output.
        if (g_SceneTimer > kLogoFull) {
            g_SceneTimer = kLogoFadeOutStart;
        } else if (g_SceneTimer > kLogoFadeStep) {
            g_SceneTimer -= kLogoFadeStep;
        } else {
            g_SceneTimer = 0;
            logo->phase = kBootLogoStartMovie;
            SetupDisplay240(0, 0, 0);
        }
        break;
    case kBootLogoStartMovie:
        // From a zero timer this counts 1 to 21, so the intro movie begins 21 frames after the
        // fade-out ends and later returns to the title scene.
        if (g_SceneTimer < 0) {
            g_SceneTimer = 1;
        } else {
            g_SceneTimer++;
            if (g_SceneTimer >= kMovieStartTimer) {
                BeginIntroFmv(kSceneTitle);
            }
        }
        break;
    case kBootLogoIdle:
        break;
    // An unknown phase restarts the fade-in from a zero timer.
    default:
        logo->phase = kBootLogoFadeIn;
        g_SceneTimer = 0;
        break;
    }
    // The logo is drawn only while the phase value lies in this range. The display turns on once
    // the timer exceeds 9; the unsigned cast makes a negative timer count as large, so that turns
    // it on too.
    if (logo->phase >= kBootLogoIdle && logo->phase <= kBootLogoFadeOut) {
        DrawBootLogo();
        if ((uint32_t)g_SceneTimer > kLogoShownAbove) {
            SetDispMask(1);
        }
    }
}

void DrawBootLogo(void)
{
    // Nothing is queued before a frame context exists or while the write pointer is unset.
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    // The brightness is clamped to 0..255, so the full timer of 256 draws at 255.
    const int32_t level = g_SceneTimer < 0 ? 0 : g_SceneTimer > 255 ? 255 : g_SceneTimer;
    // All three sprites and the draw-mode primitive go to the first entry of the first ordering
    // table, and primWrite is advanced past what they wrote.
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueShadedSprite(entry, at, 100, 236, 124, 24, 128, 0, kLogoClutLower, level);
    at = GameQueueShadedSprite(entry, at, 220, 196, 8, 16, 0, 32, kLogoClutUpper, level);
    at = GameQueueShadedSprite(entry, at, 100, 196, 120, 32, 0, 0, kLogoClutUpper, level);
    at = QueueDrawModePrim(entry, at, kLogoPage);
    g_RenderState.primWrite = at;
}
