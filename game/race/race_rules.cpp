// The race's small rules: pure functions of their arguments that the race
// frame asks what to do.
#include "game/menu/pad_state.h"
#include "game/race/race_scene.h"

#include <stdint.h>

enum {
    kIntroLastFrame = 89,   // the intro camera runs while the frame is below 90
    kCountdownLastFrame = 210,
    kRaceViewLast = 2,
    kWrongWayCueFrameMask = 0xFF,
    kLostFadeExit = 125,
    kEndFadeExit = 100,
    kEndBannerFirst = 20,
    kEndMusicFrame = 10,
    kGrandPrixLastRow = 2,
    kOtherLastRow = 3,
};

// Countdown and racing are the only phases in which the race can be paused or lose its driving
// device; intro, finished, lost, quit and restart all give 0.
static int32_t PhaseRuns(int32_t phase)
{
    return phase == kRacePhaseCountdown || phase == kRacePhaseRacing;
}

// Phase 3 is never set but the camera rules accept it with racing.
static int32_t PhaseDrives(int32_t phase)
{
    return phase == kRacePhaseRacing || phase == 3;
}

int32_t NormalizeRaceSceneTimer(int32_t t)
{
    return t < 0 ? 0 : t;
}

int32_t NextRaceSceneTimer(int32_t t)
{
    if (t < 0) {
        return 1;
    }
    // INT32_MAX is returned unchanged because adding 1 to it would overflow a signed int.
    return t == INT32_MAX ? t : t + 1;
}

int32_t CanPauseRace(int32_t phase)
{
    return PhaseRuns(phase);
}

int32_t ShouldPauseForDrivingDeviceLoss(int32_t phase, int32_t paused, int32_t lost)
{
    return lost != 0 && paused == 0 && PhaseRuns(phase);
}

int32_t CanToggleRaceCamera(int32_t phase)
{
    return PhaseDrives(phase);
}

int32_t RaceLookBehindActive(uint16_t held, int32_t phase, int32_t view)
{
    // Look-behind needs all three at once: Down held, a driving phase, and camera view 1.
    return (held & kRacePadDown) != 0 && PhaseDrives(phase) && view == 1;
}

uint16_t RaceCameraButtonMask(int32_t padType, const PadButtonMapping *mapping)
{
    if (mapping == nullptr) {
        return 0;
    }
    return padType == kRacePadTypeTorvane ? mapping->torvane[kRaceCameraMappingSlot]
                                          : mapping->digital[kRaceCameraMappingSlot];
}

int32_t LastRacePauseOption(int32_t grandPrix)
{
    return grandPrix != 0 ? kGrandPrixLastRow : kOtherLastRow;
}

RaceStartStep UpdateRaceStartState(int32_t phase, int32_t frame)
{
    // The action defaults to nothing, so the frame that leaves a phase runs no intro camera. For
    // example, frame 90 in the intro only switches to the countdown, and frame 211 in the
    // countdown switches to racing with Go.
    RaceStartStep step = {phase, kRaceStartNothing};
    if (phase == kRacePhaseIntro) {
        if (frame > kIntroLastFrame) {
            step.phase = kRacePhaseCountdown;
        } else {
            step.action = kRaceStartIntroCamera;
        }
    } else if (phase == kRacePhaseCountdown && frame > kCountdownLastFrame) {
        step.phase = kRacePhaseRacing;
        step.action = kRaceStartGo;
    }
    return step;
}

RaceClockStep UpdateRaceClock(int32_t remaining, int32_t phase, int32_t grandPrix)
{
    RaceClockStep step = {remaining, 0};
    // The clock ticks only in a grand prix once the countdown is over. The INT32_MIN guard stops
    // the subtraction from underflowing. Outside a grand prix, expiry depends only on the value
    // passed in.
    if (grandPrix != 0 && phase > kRacePhaseCountdown && remaining != INT32_MIN) {
        step.remaining = remaining - 1;
    }
    step.expired = phase < kRacePhaseFinished && step.remaining <= 0;
    return step;
}

RaceViewChoice SelectRaceView(int32_t phase, int32_t retired, int32_t view)
{
    // Views outside 0..2 fall back to 0. In the intro phase the mode stays none. A lost race the
    // player did not retire from takes the finish camera; a retired player gets the normal mode
    // with view 0.
    RaceViewChoice choice = {kRaceViewNone, view < 0 || view > kRaceViewLast ? 0 : view, 0};
    if (phase == kRacePhaseLost && retired == 0) {
        choice.mode = kRaceViewFinish;
        choice.finishSection = 1;
    } else if (phase > kRacePhaseIntro) {
        choice.mode = kRaceViewNormal;
        if (retired != 0) {
            choice.view = 0;
        }
    }
    return choice;
}

int32_t WrongWayWarningVisible(int32_t timer)
{
    return timer >= kRaceWrongWayShown;
}

WrongWayStep UpdateWrongWayState(int32_t timer, int32_t wrongDirection, int32_t phase, int32_t frame)
{
    WrongWayStep step = {0, 0, 0};
    // All three fields are returned as zero, so facing the right way (or after the finish) resets
    // the timer.
    if (wrongDirection == 0 || phase >= kRacePhaseFinished) {
        return step;
    }
    // At 80 or more the timer jumps back to 10, so the warning stays visible while wrong-way
    // driving lasts; from 9 it steps to 10 and shows. The cue plays when the frame's low byte is
    // zero, once every 256 frames.
    step.timer = timer >= kRaceWrongWayRestart ? kRaceWrongWayShown : (timer < 0 ? 0 : timer) + 1;
    if (WrongWayWarningVisible(step.timer)) {
        step.draw = 1;
        step.cue = (frame & kWrongWayCueFrameMask) == 0;
    }
    return step;
}

RacePauseDecision DecideRacePauseToggle(int32_t phase, int32_t paused, int32_t startPressed, int32_t debounce,
                                        int32_t grandPrix, int32_t cursor)
{
    RacePauseDecision d = {0, paused, kRacePauseNone};
    // A non-zero debounce swallows START, so one press cannot both open and close the pause.
    if (!PhaseRuns(phase) || startPressed == 0 || debounce != 0) {
        return d;
    }
    d.decided = 1;
    if (paused == 0) {
        d.paused = 1;
        d.action = kRacePauseOpen;
        return d;
    }
    d.paused = 0;
    d.action = kRacePauseResume; // row 0, and any row the mode does not have
    if (grandPrix != 0) {
        if (cursor == 1) {
            // During the countdown, row 1 quits instead of retiring.
            d.action = phase == kRacePhaseCountdown ? kRacePauseQuit : kRacePauseRetire;
        } else if (cursor == 2) {
            d.action = kRacePauseForceFeedback;
        }
    } else if (cursor == 1) {
        d.action = kRacePauseRestart;
    } else if (cursor == 2) {
        d.action = kRacePauseQuit;
    } else if (cursor == 3) {
        d.action = kRacePauseForceFeedback;
    }
    // Force feedback opens its own setting, so the race stays paused.
    if (d.action == kRacePauseForceFeedback) {
        d.paused = 1;
    }
    return d;
}

RaceCursorStep MoveRacePauseCursor(uint16_t pressed, int32_t cursor, int32_t grandPrix)
{
    const int32_t last = LastRacePauseOption(grandPrix);
    const int32_t up = (pressed & kRacePadUp) != 0;
    const int32_t down = (pressed & kRacePadDown) != 0;
    RaceCursorStep step = {cursor, 0};
    // A negative cursor means no row is chosen yet: Down selects row 1, anything else row 0.
    if (cursor < 0) {
        step.cursor = down ? 1 : 0;
        step.steps = down;
        return step;
    }
    // The cursor is clamped before moving, so a row beyond this mode's last one is pulled back.
    // With both Up and Down pressed from row 1, the cursor ends at 1 after 2 steps, giving two
    // cues.
    if (step.cursor > last) {
        step.cursor = last;
    }
    if (up && step.cursor > 0) {
        step.cursor--;
        step.steps++;
    }
    if (down && step.cursor < last) {
        step.cursor++;
        step.steps++;
    }
    return step;
}

static int32_t SatLevel(int64_t level)
{
    return level > INT32_MAX ? INT32_MAX : (level < INT32_MIN ? INT32_MIN : (int32_t)level);
}

RaceEndFrame BuildRaceEndFrame(int32_t phase, int32_t grandPrix, int32_t retries, int32_t fadeTimer, int32_t custom)
{
    RaceEndFrame e = {kRaceEndBannerNone, 0, -1, 0, 0, 0};
    // The fade timer is widened to 64 bits so 2f and 3f−60 cannot overflow before SatLevel clamps
    // them.
    const int64_t f = fadeTimer;
    // Quitting, or losing a custom race, goes straight to the menus with nothing drawn.
    if (phase == kRacePhaseQuit || (phase == kRacePhaseLost && custom != 0)) {
        e.exitScene = kRaceExitMenus;
    } else if (phase == kRacePhaseLost && grandPrix != 0 && retries > 0) {
        e.banner = kRaceEndLostCaption;
        e.level = f <= 0 ? 0 : SatLevel(2 * f);
        e.draw = 1;
        e.advanceFade = 1;
        e.exitScene = f > kLostFadeExit ? kRaceExitLost : -1;
    } else if (phase == kRacePhaseLost) {
        e.banner = kRaceEndBanner;
        e.level = SatLevel(3 * f - 60);
        e.draw = f > kEndBannerFirst;
        e.cdTrack15 = f == kEndMusicFrame;
        e.advanceFade = 1;
        e.exitScene = f > kEndFadeExit ? kRaceExitEnd : -1;
    }
    return e;
}
