// Scene 12: one race frame. The order of work is fixed: the scene clock,
// the announcer's follow-up cue, the fade in from the round screen, the
// pause, the end of the race, then either the paused frame or the running
// one (start, countdown, laps and HUD, player car, rivals, camera, cars,
// environment, sky, wrong way, world, reverb, tachometer, sound, replay).
#include "game/race/race_scene.h"

#include "game/car/car_draw.h"
#include "game/car/car_motion.h"
#include "game/car/player_car.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_world.h"
#include "game/menu/pad_state.h"
#include "game/race/race_end_screens.h"
#include "game/race/race_hud.h"
#include "game/race/race_local.h"
#include "game/race/race_state.h"
#include "game/race/round_screen.h"
#include "game/render/render_state.h"
#include "game/replay/replay.h"
#include "game/rival/rival_ai.h"
#include "game/scene/scene_state.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/track_ambience.h"
#include "game/track/environment.h"
#include "game/track/track_texture_swap.h"
#include "modern/modern.h"
#include "port/analog_pad.h"
#include "port/force_feedback.h"
#include "render/game_render_world.h"

// The fade level is kRoundFadeBase less kRoundFadeStep per scene frame: 321 at frame 0, 211 at
// frame 10 and -339 at frame 60, the last frame it is drawn.
enum {
    kRoundFadeFrames = 60,
    kRoundFadeBase = 321,
    kRoundFadeStep = 11,
    kPausedReverb = 40,
    kEndMusicTrack = 15,
    kStereoCuesSilenced = 4,
};

// The four stereo cues UpdateRaceSound mutes, in this order, once the race has finished.
static const int32_t kSilencedStereoCues[kStereoCuesSilenced] = {2, 3, 0, 1};

static void DrawRoundScreenFade(void)
{
    // Only scene frames up to 60 redraw the round screen with a darkening tile over it; later
    // frames draw nothing here.
    if (g_SceneTimer <= kRoundFadeFrames) {
        DrawRoundScreen();
        DrawFullscreenFadeTile(kRoundFadeBase - kRoundFadeStep * g_SceneTimer, kDraw2dPageDarken);
    }
}

enum {
    kPauseGoOn = 0,
    kPauseFrameEnds = 1, // a restart
    kPauseQuitting = 2,  // the race leaves on the next frame
};

// START opens and closes the pause; a lost driving device opens it.
static int32_t UpdatePauseToggle(RaceSceneState *s)
{
    // The driving device loss is asked for only while the phase allows a pause or the race is
    // already paused; otherwise lost stays 0 and cannot open the pause.
    int32_t lost = 0;
    if (CanPauseRace(g_RacePhase) || g_RacePaused != 0) {
        lost = PortTakeDrivingControlLoss();
    }
    const RacePauseDecision d = DecideRacePauseToggle(g_RacePhase, g_RacePaused, (g_PadPressed & kRacePadStart) != 0,
                                                      s->pauseDebounce, g_GrandPrixMode != 0, s->pauseCursor);
    // A decided START toggle wins over a device loss in the same frame, and a decision
    // ApplyRacePauseDecision reports as ending the frame stops all later work.
    if (d.decided) {
        if (ApplyRacePauseDecision(s, d)) {
            return kPauseFrameEnds;
        }
        return d.action == kRacePauseQuit ? kPauseQuitting : kPauseGoOn;
    }
    // The debounce gets the same value a START toggle uses before the pause opens.
    if (ShouldPauseForDrivingDeviceLoss(g_RacePhase, g_RacePaused, lost)) {
        s->pauseDebounce = kRacePauseDebounceToggle;
        OpenRacePause(s);
    }
    return kPauseGoOn;
}

// The lost race's fade and caption and the way out. 1 when the race left
// its scene.
static int32_t UpdateRaceEnd(RaceSceneState *s)
{
    // The phase, mode, retries left, fade timer and custom flag decide whether a caption or banner
    // is drawn, with the brightening tile at the same level over it.
    const RaceEndFrame e =
        BuildRaceEndFrame(g_RacePhase, g_GrandPrixMode != 0, RaceRetriesLeft(), s->fadeTimer, RaceIsCustom());
    if (e.draw) {
        if (e.banner == kRaceEndLostCaption) {
            DrawLostRaceCaption(e.level);
        } else if (e.banner == kRaceEndBanner) {
            DrawRaceEndBanner(e.level);
        }
        DrawFullscreenFadeTile(e.level, kDraw2dPageBrighten);
    }
    if (e.cdTrack15) {
        RequestCdTrack(kEndMusicTrack);
        StartCdAudio();
    }
    // Returning 1 here makes UpdateRaceScene stop before the paused or running frame.
    if (e.exitScene >= 0) {
        ExitRaceScene(e.exitScene);
        return 1;
    }
    // The mirror is hidden while the fade advances; NextRaceFadeTimer turns a negative timer into
    // 0 and holds it at INT16_MAX.
    if (e.advanceFade) {
        g_RenderState.mirrorVisible = 0;
        s->fadeTimer = NextRaceFadeTimer(s->fadeTimer);
    }
    return 0;
}

// Fills the caller's zone as well as returning its tachometer mode, so RunRaceFrame can read the
// zone's reverb afterwards.
static int32_t PlayerZoneTachometerMode(TrackZoneEffect *zone)
{
    *zone = GetTrackZoneEffect(g_PlayerCar.lapPosition);
    return zone->tachometerMode;
}

static void UpdatePauseForceFeedback(RaceSceneState *s)
{
    // Left and right change the force feedback gain only while the cursor is on the last pause
    // option; left alone gives -1, right alone or both together give +1.
    if (s->pauseCursor != LastRacePauseOption(g_GrandPrixMode != 0)) {
        return;
    }
    int32_t direction = 0;
    if ((g_PadPressed & kRacePadLeft) != 0) {
        direction = (g_PadPressed & kRacePadRight) != 0 ? 1 : -1;
    } else if ((g_PadPressed & kRacePadRight) != 0) {
        direction = 1;
    }
    // The move cue plays only when the port reports that the gain was adjusted.
    if (direction != 0 && PortAdjustForceFeedbackGain(direction)) {
        PlaySoundCue(kRaceCueMove);
    }
}

static void DrawWrongWayIfShown(void)
{
    // The car counts as going the wrong way when its backwards flag differs from g_RaceSeries.
    if (g_PlayerCar.backwards != g_RaceSeries && WrongWayWarningVisible(g_WrongWayTimer)) {
        DrawWrongWayWarning();
    }
}

// Time stands still: the menu, the HUD as it was, the world redrawn.
static void RunPausedFrame(RaceSceneState *s, int32_t t0)
{
    // UpdateRaceScene has already advanced the timer; putting t0 back keeps the countdown and
    // scene clock still while paused.
    g_SceneTimer = t0;
    SetReverbDepth(kPausedReverb, kPausedReverb);
    const RaceCursorStep step = MoveRacePauseCursor(g_PadPressed, s->pauseCursor, g_GrandPrixMode != 0);
    s->pauseCursor = (int16_t)step.cursor;
    // One move cue per cursor step the pad produced.
    for (int32_t i = 0; i < step.steps; i++) {
        PlaySoundCue(kRaceCueMove);
    }
    UpdatePauseForceFeedback(s);
    DrawRaceOptionMenu(s->pauseCursor);
    DrawPausedRaceHud(s);
    DrawStartCountdown(g_SceneTimer);
    TrackZoneEffect zone;
    DrawPlayerTachometer(PlayerZoneTachometerMode(&zone));
    const uint16_t cameraButton = RaceCameraButtonMask(g_PadType, &g_PadButtonMapping);
    // While the camera button is held in view 0 during racing, R1 shows the mirror and L1 hides
    // it; when both are pressed R1 wins.
    if (cameraButton != 0 && (g_PadHeld & cameraButton) != 0 && g_Camera.view == 0 &&
        g_RacePhase == kRacePhaseRacing) {
        if ((g_PadPressed & kRacePadR1) != 0) {
            g_RenderState.mirrorVisible = 1;
        } else if ((g_PadPressed & kRacePadL1) != 0) {
            g_RenderState.mirrorVisible = 0;
        }
    }
    UpdateCamera(&g_Camera, g_Camera.view, &g_PlayerCar);
    RequestTrackTexturePage(g_PlayerCar.trackSection);
    if (RaceHasRivals()) {
        DrawCars();
    }
    DrawWrongWayIfShown();
    DrawSkyBackground(&g_Camera);
    DrawRaceWorld(0);
}

// The race's start: phase from the scene frame, the intro camera, the go.
static void UpdateRaceStart(RaceSceneState *s)
{
    // The phase comes from the scene frame; the go starts the car's standing start, the CD audio
    // and a resume debounce together.
    const RaceStartStep start = UpdateRaceStartState(g_RacePhase, g_SceneTimer);
    g_RacePhase = (int16_t)start.phase;
    if (start.action == kRaceStartIntroCamera) {
        RunRaceIntroCamera(&g_Camera, &g_PlayerCar, g_SceneTimer);
    } else if (start.action == kRaceStartGo) {
        BeginCarStandingStart(&g_PlayerCar);
        StartCdAudio();
        s->pauseDebounce = kRacePauseDebounceResume;
    }
}

static void UpdatePlayer(void)
{
    // During the intro the car is not updated; only the loaded voices are, with zero arguments.
    if (g_RacePhase == kRacePhaseIntro) {
        UpdateLoadedAudioVoices(0, 0);
        return;
    }
    // A debug hook, when set, runs first, and UpdatePlayerCar is skipped only when it returns
    // nonzero.
    if (g_DebugPlayerUpdate == nullptr || g_DebugPlayerUpdate(&g_PlayerCar) == 0) {
        UpdatePlayerCar(&g_PlayerCar);
    }
}

static void UpdateRaceCamera(void)
{
    const uint16_t cameraButton = RaceCameraButtonMask(g_PadType, &g_PadButtonMapping);
    if (cameraButton != 0 && (g_PadPressed & cameraButton) != 0 && CanToggleRaceCamera(g_RacePhase)) {
        // XOR flips bit 0, switching between view 0 and view 1.
        g_Camera.view ^= 1;
    }
    const RaceViewChoice choice = SelectRaceView(g_RacePhase, RaceRetireCameraActive(), g_Camera.view);
    // For a mode other than finish or normal no camera is updated this frame, but a texture page
    // is still requested.
    if (choice.mode == kRaceViewFinish) {
        UpdateFinishCamera(&g_Camera, &g_FinishCamera, &g_PlayerCar);
    } else if (choice.mode == kRaceViewNormal) {
        if (RaceLookBehindActive(g_PadHeld, g_RacePhase, choice.view)) {
            UpdateLookBehindCamera(&g_Camera, &g_PlayerCar);
        } else {
            UpdateCamera(&g_Camera, choice.view, &g_PlayerCar);
            if (choice.view == 0) {
                // The player car is submitted to the render world only in view 0.
                GameRenderWorldSubmitPlayerCar(&g_PlayerCar, 0, 1);
            }
        }
    }
    RequestTrackTexturePage(choice.finishSection ? g_FinishCamera.textureSection : g_PlayerCar.trackSection);
}

static void UpdateRaceSound(void)
{
    if (g_RacePhase >= kRacePhaseFinished) {
        SetPanVoiceTargetVolume(0, 0);
        for (int32_t cue : kSilencedStereoCues) {
            SetStereoSoundCue(cue, 0, 0);
        }
        return;
    }
    UpdateZoneAmbience(g_PlayerCar.lapPosition);
    UpdatePointAmbience(&g_Camera, g_PlayerCar.lapPosition);
    UpdateTrackEventSound(&g_Camera, g_PlayerCar.trackSection);
    TriggerRaceCues();
}

static void RunRaceFrame(RaceSceneState *s)
{
    // The animation timer wraps from INT32_MAX to 0 rather than overflowing.
    g_AnimTimer = NextRaceAnimationTimer(g_AnimTimer);
    const RaceClockStep clock = UpdateRaceClock(s->timeRemaining, g_RacePhase, g_GrandPrixMode != 0);
    s->timeRemaining = clock.remaining;
    UpdateRaceStart(s);
    if (g_RacePhase < kRacePhaseFinished) {
        DrawStartCountdown(g_SceneTimer);
        PlayCountdownCues(g_SceneTimer);
    }
    int32_t lapResult = 0;
    // Rules run through the finished phase; their result also gates the tachometer below, which is
    // hidden when it exceeds 1.
    if (g_RacePhase <= kRacePhaseFinished) {
        lapResult = UpdateRaceRules(s, &g_PlayerCar, clock.expired, 1);
    }
    UpdatePlayer();
    // Rival cars move only once the phase is past the countdown.
    if (g_RacePhase > kRacePhaseCountdown && RaceHasRivals()) {
        UpdateRaceCars();
    }
    UpdateRaceCamera();
    // Each profile marker names the section of work that follows it.
    PortProfileFramePhase("scene_cars");
    if (RaceHasRivals()) {
        DrawCars();
    }
    PortProfileFramePhase("scene_environment");
    UpdateEnvironment();
    PortProfileFramePhase("scene_sky");
    DrawSkyBackground(&g_Camera);
    PortProfileFramePhase("scene");
    const WrongWayStep wrongWay = UpdateWrongWayState(g_WrongWayTimer, g_PlayerCar.backwards != g_RaceSeries,
                                                      g_RacePhase, g_SceneTimer);
    g_WrongWayTimer = (int16_t)wrongWay.timer;
    if (wrongWay.draw) {
        DrawWrongWayWarning();
    }
    if (wrongWay.cue) {
        PlaySoundCue(kRaceCueWrongWay);
    }
    DrawRaceWorld(1);
    TrackZoneEffect zone;
    const int32_t tachometerMode = PlayerZoneTachometerMode(&zone);
    // Reverb comes from the player's track zone until the race finishes, then drops to 0.
    const int32_t reverb = g_RacePhase >= kRacePhaseFinished ? 0 : zone.reverb;
    SetReverbDepth(reverb, reverb);
    if (g_RacePhase >= kRacePhaseCountdown && g_RacePhase <= kRacePhaseFinished && lapResult <= 1) {
        DrawPlayerTachometer(tachometerMode);
    }
    UpdateRaceSound();
    // The replay frame is recorded last, after this frame's drawing and sound.
    RecordReplayFrame();
}

void UpdateRaceScene(void)
{
    RaceSceneState *s = SceneRuntimeRace();
    // t0 is the normalized timer before this frame's advance; the paused frame restores it.
    const int32_t t0 = NormalizeRaceSceneTimer(g_SceneTimer);
    g_SceneTimer = NextRaceSceneTimer(t0);
    UpdateFinishFollowupCue();
    DrawRoundScreenFade();
    // The pause debounce counts down by one per frame and stops at 0.
    if (s->pauseDebounce > 0) {
        s->pauseDebounce--;
    }
    // A quit's frame still runs; the way out is taken on the next one.
    const int32_t pause = UpdatePauseToggle(s);
    // A restart ends the frame at once; a quit skips UpdateRaceEnd, so the race cannot leave its
    // scene in the same frame; otherwise a race end that exits also ends the frame.
    if (pause == kPauseFrameEnds || (pause != kPauseQuitting && UpdateRaceEnd(s))) {
        return;
    }
    if (g_RacePaused != 0) {
        RunPausedFrame(s, t0);
        return;
    }
    RunRaceFrame(s);
}
