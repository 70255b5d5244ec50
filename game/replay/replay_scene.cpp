// Scene 17: the replay. Each frame moves the cars to the next stretch of
// the ring, shows them from the track-side cameras with the blinking badge
// and runs the fades: in from white, out to black on confirm or by itself
// near the end (through the coloured wash after a series clear), then on
// to the prize screen in a grand prix or to record entry.
#include "game/replay/replay.h"

#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/car/car_state.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_world.h"
#include "game/menu/pad_state.h"
#include "game/race/class_progress.h"
#include "game/race/race_hud.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/scenery/scenery.h"
#include "game/sound/sound_cues.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"

enum {
    kReplayView = 2, // the track-side cameras
    kFadeStepIn = -4,
    kFadeStepOut = 4,
    kFadeLevelLast = 256,
    kFadeLevelDone = 257,
    kFadeTileBrighten = 0x29,
    kFadeTileDarken = 0x49,
    kConfirmButtons = 0x0860,
    kReplayCdFadeFrames = 60,
    kSceneAfterGrandPrix = 18, // the prize screen
    kSceneAfterOther = 20,     // record entry
    kScreenW = 320,
    kScreenH = 240,
    kWashMax = 255,
    kBadgeX = 16,
    kBadgeY = 16,
    kBadgeW = 72,
    kBadgeH = 16,
    kBadgeU = 0,
    kBadgeV = 104,
    kBadgeClut = 30733,
    kBadgePage = 9,
};

static int32_t WashChannel(int32_t fade, int32_t add)
{
    const int64_t c = (int64_t)fade + add;
    // Each channel is clamped to 0..255, so a fade level of 256 or 257 still gives 255.
    return c < 0 ? 0 : (c > kWashMax ? kWashMax : (int32_t)c);
}

void DrawSeriesClearedWash(int32_t wash, int32_t fade)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    // Entry 0 of table 0 is drawn last, so the wash lies over the whole picture.
    DrawSolidRect(&g_DrawBuffer->ot0[0], 0, 0, kScreenW, kScreenH, WashChannel(fade, 0), WashChannel(fade, wash / 8),
                  WashChannel(fade, wash / 4), kFadeTileDarken);
}

static void DrawReplayBadge(void)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    PacketTag *const entry = &g_DrawBuffer->ot0[0];
    // Each queue call returns the advanced write pointer. The draw-mode packet is linked after the
    // sprite in the same entry, so it is drawn first and sets texture page 9 for the badge.
    g_RenderState.primWrite = GameQueueSprite(entry, g_RenderState.primWrite, kBadgeX, kBadgeY, kBadgeW, kBadgeH,
                                              kBadgeU, kBadgeV, kBadgeClut);
    g_RenderState.primWrite = QueueDrawModePrim(entry, g_RenderState.primWrite, kBadgePage);
}

// The fade-out's tile at the level, or the wash after a series clear.
static void DrawExitTile(int32_t cleared)
{
    if (cleared) {
        DrawSeriesClearedWash(g_Replay.washLevel, g_FadeLevel);
    } else {
        DrawFullscreenFadeTile(g_FadeLevel, kFadeTileDarken);
    }
}

static void StartExitFade(int32_t cdFade)
{
    g_FadeStep = kFadeStepOut;
    if (cdFade) {
        StartCdVolumeFade(kReplayCdFadeFrames);
    }
}

int32_t UpdateReplayFade(void)
{
    ReplayState &r = g_Replay;
    const int32_t t = g_SceneTimer;
    const int32_t cleared = g_SeriesCleared != 0;
    const int32_t washActive = cleared && ReplayEndingWashActive(t, r.length);
    // Starting at 255 with step -4, the fade-in lasts 64 frames; at 0 it stops and the wash level
    // is reset.
    if (g_FadeStep < 0) {
        g_FadeLevel += g_FadeStep;
        if (g_FadeLevel <= 0) {
            g_FadeLevel = 0;
            g_FadeStep = 0;
            r.washLevel = 0;
        }
        DrawFullscreenFadeTile(g_FadeLevel, kFadeTileBrighten);
    }
    // The wash level follows the timer even during the fade-in.
    if (washActive) {
        r.washLevel = ReplayEndingWashLevel(t, r.length);
    }
    // An exit fade starts only when no fade is running. Confirm always fades the CD audio, but the
    // automatic fade does so only if recording never wrapped.
    if (g_FadeStep == 0) {
        if ((g_PadPressed & kConfirmButtons) != 0) {
            StartExitFade(1);
        } else if (ShouldStartReplayExitFade(t, r.length)) {
            StartExitFade(r.wrapped == 0);
        }
    }
    // The wash is drawn here only while no fade-out runs; during a fade-out DrawExitTile draws it
    // instead.
    if (g_FadeStep <= 0) {
        if (washActive) {
            DrawSeriesClearedWash(r.washLevel, g_FadeLevel);
        }
        return 0;
    }
    // From 0 in steps of 4 the level reaches 256 after 64 frames, and the next step ends the
    // scene. Returning 1 makes UpdateReplayScene skip the cars and the world on that frame.
    if ((int64_t)g_FadeLevel + g_FadeStep > kFadeLevelLast) {
        g_FadeLevel = kFadeLevelDone;
        g_MirrorMode = 0;
        g_SceneId = g_GrandPrixMode != 0 ? kSceneAfterGrandPrix : kSceneAfterOther;
        DrawExitTile(cleared);
        return 1;
    }
    g_FadeLevel += g_FadeStep;
    DrawExitTile(cleared);
    return 0;
}

static void DrawReplayWorld(void)
{
    UpdateCamera(&g_Camera, kReplayView, &g_PlayerCar);
    g_RenderState.objectFlags = g_IsEnvironmentMode4;
    DrawTerrainCellsWide(&g_Camera);
    // DrawCars is called only when rivals race.
    if (RaceHasRivals()) {
        DrawCars();
    }
    DrawCourseObjects();
    DrawPresentationCourseScenery(g_SceneTimer, 1, 1);
    UpdateEnvironment();
    DrawSkyBackground(&g_Camera);
}

void UpdateReplayScene(void)
{
    ReplayState &r = g_Replay;
    g_AnimTimer = NextRaceAnimationTimer(g_AnimTimer);
    // The timer is advanced before the cue check, so the cue plays on the frame the timer reaches
    // 60.
    g_SceneTimer = NextReplaySceneTimer(g_SceneTimer, r.length);
    const int32_t cue = ReplayResultCue(g_SceneTimer, RaceHasRivals(), g_SeriesCleared, g_PlayerCar.racePosition);
    if (cue >= 0) {
        PlaySoundCue(cue);
    }
    // The fade runs before the cars move, so the frame that switches the scene leaves them where
    // they are.
    if (UpdateReplayFade()) {
        return;
    }
    if (r.length > 0) {
        // The frame at the cursor is applied before the cursor advances, so cursor 0 is shown
        // first.
        ApplyReplayFrame(r.readCursor, &g_PlayerCar, g_Cars);
        r.readCursor = NextReplayReadCursor(r.readCursor, r.length);
        UpdateReplayCars();
    }
    DrawReplayWorld();
    if (ReplayBadgeVisible(g_SceneTimer, g_SeriesCleared)) {
        DrawReplayBadge();
    }
    // Timer 1 is the first scene frame after BeginReplay, which set the timer to 0; the page is
    // set at once there, while UpdateReplayCars only requests it.
    if (g_SceneTimer == 1) {
        SetTrackTexturePageNow(g_PlayerCar.trackSection);
    }
}
