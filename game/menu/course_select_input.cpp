// What a frame's buttons do on course select and its two prompts. Each
// decision reads only its arguments and returns what should happen: the
// cues to play, the new row, state, countdown or choice.
#include "game/menu/course_select.h"
#include "game/menu/pad_state.h"

// kLastRow is row 2. Rows wrap between 0 and 2.
enum {
    kLastRow = kCourseSelectRowCount - 1,
    kClassLast = 5,
};

// Cues beyond kCourseSelectMaxCues are dropped. The most either decision adds is three (move, move
// and accept).
template <typename Decision>
static void AddCue(Decision *decision, int32_t cue)
{
    if (decision->cueCount < kCourseSelectMaxCues) {
        decision->cues[decision->cueCount++] = cue;
    }
}

CourseSelectDecision DecideCourseSelectInput(uint16_t pressed, uint16_t held, int32_t row)
{
    CourseSelectDecision decision = {};
    const bool up = (pressed & kPadUp) != 0;
    const bool down = (pressed & kPadDown) != 0;
    // A row above the last is pulled back to the last before moving.
    decision.row = row > kLastRow ? kLastRow : row;
    if (up) {
        AddCue(&decision, kMenuCueMove);
    }
    if (down) {
        AddCue(&decision, kMenuCueMove);
    }
    // UP and DOWN together still queue two move cues, but they leave a set row where it was.
    if (decision.row < 0) {
        // No row yet: UP the last, DOWN the middle, both the first.
        if (up || down) {
            decision.row = up && down ? 0 : up ? kLastRow : 1;
        }
    } else if (up && !down) {
        decision.row = decision.row == 0 ? kLastRow : decision.row - 1;
    } else if (down && !up) {
        decision.row = decision.row == kLastRow ? 0 : decision.row + 1;
    }
    // Browsing reads held buttons, so holding LEFT or RIGHT keeps asking each frame. The screen's
    // settle check paces it. Confirm reads only new presses.
    decision.browseBack = (held & kPadLeft) != 0;
    decision.browseForward = (held & kPadRight) != 0;
    decision.confirm = (pressed & kMenuConfirmButtons) != 0;
    return decision;
}

SavePromptDecision DecideSavePrompt(uint16_t pressed, int32_t state, int32_t countdown, int32_t choice)
{
    SavePromptDecision decision = {0, {}, state, countdown, choice};
    // Once confirmed, only the countdown runs, down to 0. Any state other than the prompt passes
    // through unchanged.
    if (state == kCourseSaveConfirmed) {
        decision.countdown = countdown > 0 ? countdown - 1 : 0;
        return decision;
    }
    if (state != kCourseSavePrompt) {
        return decision;
    }
    if ((pressed & kPadLeft) != 0) {
        decision.choice = 1;
        AddCue(&decision, kMenuCueMove);
    }
    // RIGHT is checked after LEFT, so pressing both leaves choice 0 (no).
    if ((pressed & kPadRight) != 0) {
        decision.choice = 0;
        AddCue(&decision, kMenuCueMove);
    }
    // Confirm takes priority over back. It plays accept for yes and back for no, and either answer
    // waits 35 frames in the confirmed state.
    if ((pressed & kMenuConfirmButtons) != 0) {
        AddCue(&decision, decision.choice != 0 ? kMenuCueAccept : kMenuCueBack);
        decision.state = kCourseSaveConfirmed;
        decision.countdown = kPromptCountdownFrames;
    } else if ((pressed & kMenuBackButtons) != 0) {
        AddCue(&decision, kMenuCueBack);
        decision.state = kCourseSaveCancelled;
    }
    return decision;
}

// The most the class prompt can add is four actions: up, down, accept and the curtain.
static void AddAction(ClassPromptDecision *decision, int32_t kind, int32_t value)
{
    if (decision->actionCount < kClassPromptMaxActions) {
        decision->actions[decision->actionCount++] = ClassPromptAction{kind, value};
    }
}

ClassPromptDecision DecideClassPrompt(uint16_t pressed, int32_t state, int32_t countdown, int32_t chosenClass,
                                      int32_t currentClass, int32_t highestClass, int32_t curtainPhase)
{
    ClassPromptDecision decision = {0, {}, state, countdown, chosenClass, curtainPhase};
    if (state == kCourseClassChange) {
        decision.countdown = countdown > 0 ? countdown - 1 : 0;
        return decision;
    }
    if (state != kCourseClassPrompt) {
        return decision;
    }
    // highestClass is clamped to 0..5 and the chosen class to 0..highest, so UP and DOWN wrap
    // within the classes reached. Example: highest 2, chosen 0, UP gives 2.
    const int32_t highest = highestClass < 0 ? 0 : highestClass > kClassLast ? kClassLast : highestClass;
    int32_t chosen = chosenClass < 0 ? 0 : chosenClass > highest ? highest : chosenClass;
    if ((pressed & kPadUp) != 0) {
        chosen = chosen == 0 ? highest : chosen - 1;
        AddAction(&decision, kClassActionCue, kMenuCueMove);
    }
    if ((pressed & kPadDown) != 0) {
        chosen = chosen == highest ? 0 : chosen + 1;
        AddAction(&decision, kClassActionCue, kMenuCueMove);
    }
    decision.chosenClass = chosen;
    if ((pressed & kMenuConfirmButtons) != 0) {
        AddAction(&decision, kClassActionCue, kMenuCueAccept);
        // Confirming the class already in force just returns to browsing.
        if (chosen == currentClass) {
            decision.state = kCourseBrowse;
        } else {
            decision.state = kCourseClassChange;
            decision.countdown = kPromptCountdownFrames;
            decision.curtainPhase = 0;
            // A curtain step of 0 makes DrawClassChangeCurtain reset the curtain level before the
            // class change starts closing it.
            AddAction(&decision, kClassActionCurtain, 0);
        }
    } else if ((pressed & kMenuBackButtons) != 0) {
        AddAction(&decision, kClassActionCue, kMenuCueBack);
        decision.state = kCourseBrowse;
    }
    return decision;
}
