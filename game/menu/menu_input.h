// The menu screens' shared reading of the pad: a cursor moved by DOWN and UP
// on the repeat word, a yes/no choice set by LEFT and RIGHT, and the confirm
// and back buttons, each with its sound cue.
#pragma once

#include <stdint.h>

enum {
    kMenuConfirmButtons = 0x0860, // START, CROSS, CIRCLE
    kMenuBackButtons = 0x0090,    // SQUARE, TRIANGLE
    kMenuCueMove = 1,
    kMenuCueConfirm = 2,
    kMenuCueBack = 3,
    kMenuCueRefused = 5,
};

// DOWN raises the value up to maximum and wins over UP, which lowers it
// down to minimum; cue 1 on a change.
int32_t AdjustMenuSelectionVertical(int32_t value, int32_t minimum, int32_t maximum);
// LEFT gives 1 (yes), RIGHT 0 (no); cue 1 on a change.
int32_t SetMenuBinaryChoiceHorizontal(int32_t choice);
// The confirm or back buttons pressed this frame, with cue 2 or 3.
int32_t PollMenuConfirmInput(void);
int32_t PollMenuBackInput(void);
