/*
 * Reads the pad words for menu screens: the repeat word moves a cursor or sets a yes/no choice,
 * and the pressed word gives confirm and back. Each plays its cue only when something changes or
 * is pressed.
 */
#include "game/menu/menu_input.h"

#include "game/menu/pad_state.h"
#include "game/sound/sound_cues.h"

int32_t AdjustMenuSelectionVertical(int32_t value, int32_t minimum, int32_t maximum)
{
    int32_t next = value;
    if ((g_PadPressedRepeat & kPadDown) != 0) {
        if (value < maximum) {
            next = value + 1;
        }
    } else if ((g_PadPressedRepeat & kPadUp) != 0 && value > minimum) {
        next = value - 1;
    }
    if (next != value) {
        PlaySoundCue(kMenuCueMove);
    }
    return next;
}

int32_t SetMenuBinaryChoiceHorizontal(int32_t choice)
{
    int32_t next = choice;
    if ((g_PadPressedRepeat & kPadLeft) != 0) {
        // LEFT and RIGHT set fixed values rather than toggling, so holding one plays no cue after
        // the first change.
        next = 1;
    } else if ((g_PadPressedRepeat & kPadRight) != 0) {
        next = 0;
    }
    if (next != choice) {
        PlaySoundCue(kMenuCueMove);
    }
    return next;
}

int32_t PollMenuConfirmInput(void)
{
    const int32_t pressed = g_PadPressed & kMenuConfirmButtons;
    if (pressed != 0) {
        PlaySoundCue(kMenuCueConfirm);
    }
    return pressed;
}

int32_t PollMenuBackInput(void)
{
    const int32_t pressed = g_PadPressed & kMenuBackButtons;
    if (pressed != 0) {
        PlaySoundCue(kMenuCueBack);
    }
    return pressed;
}
