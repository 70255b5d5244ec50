// The pause menu's choices carried out: open, resume, quit, retire,
// restart and force feedback on or off.
#include "game/race/race_scene.h"

#include "game/cd/cd_audio.h"
#include "game/race/race_local.h"
#include "game/race/race_state.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_cues.h"
#include "port/force_feedback.h"

// Each opening starts the cursor on the first row and restarts the marquee and emblem. CD audio
// and effect voices stay silenced until a resume.
void OpenRacePause(RaceSceneState *s)
{
    g_RacePaused = 1;
    ResetRaceOptionMenuAnimation();
    PauseCdAudio();
    ForceAllEffectVoicesEnabled(0);
    s->pauseCursor = 0;
    PlaySoundCue(kRaceCuePause);
}

static void ResumeRace(RaceSceneState *s)
{
    // This overwrites the toggle debounce that ApplyRacePauseDecision set just before, so leaving
    // the menu uses its own delay.
    s->pauseDebounce = kRacePauseDebounceResume;
    ForceAllEffectVoicesEnabled(1);
    // CD audio resumes only once the race is past the countdown.
    if (g_RacePhase > kRacePhaseCountdown) {
        ResumeCdAudio();
    }
}

static void QuitRace(RaceSceneState *s)
{
    s->fadeTimer = 0;
    g_RacePhase = kRacePhaseQuit;
    // Only outside the grand prix is the race's best lap put back to the record's time.
    if (g_GrandPrixMode == 0) {
        RestoreBestLapFromRecord();
    }
    SeedFinishCamera(&g_FinishCamera, &g_PlayerCar);
    StartCdVolumeFade(kRaceCdFadeFinished);
}

static void RetireFromPause(RaceSceneState *s)
{
    s_RetireCameraActive = 1;
    s->fadeTimer = 0;
    g_RacePhase = kRacePhaseLost;
    PlayRaceRetryCue();
    StartCdVolumeFade(kRaceCdFadeFinished);
}

// g_RacePaused takes the decision's value before the action runs. Only a restart answers 1; every
// other action, or no decision at all, answers 0.
int32_t ApplyRacePauseDecision(RaceSceneState *s, RacePauseDecision decision)
{
    if (s == nullptr || decision.decided == 0) {
        return 0;
    }
    g_RacePaused = decision.paused;
    s->pauseDebounce = kRacePauseDebounceToggle;
    switch (decision.action) {
    case kRacePauseOpen:
        OpenRacePause(s);
        break;
    case kRacePauseResume:
        ResumeRace(s);
        break;
    case kRacePauseQuit:
        QuitRace(s);
        break;
    case kRacePauseRetire:
        RetireFromPause(s);
        break;
    case kRacePauseRestart:
        // The phase is set after the exit is requested, and the call returns at once.
        ExitRaceScene(kRaceExitRestart);
        g_RacePhase = kRacePhaseRestart;
        return 1;
    case kRacePauseForceFeedback:
        PortToggleForceFeedback();
        PlaySoundCue(kRaceCuePause);
        break;
    default:
        break;
    }
    return 0;
}
