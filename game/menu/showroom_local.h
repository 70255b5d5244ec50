// What the car select and shop screens share inside game/menu.
#pragma once

#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"

#include <stdint.h>

enum {
    kShowroomCueMove = 1,
    kShowroomCueAccept = 2,
    kShowroomCueBack = 3,
    kShowroomCueRefused = 5,
    kShowroomConfirm = kPadStart | kPadCross | kPadCircle,
    kShowroomCancel = kPadSquare | kPadTriangle,
    kShowroomAnyButton = kShowroomConfirm | kShowroomCancel,
    kShowroomPromptFrames = 35,   // the bought or upgrading prompt flashes this long
    kShowroomShopRows = 2,        // buy or tune up, back
    kShowroomOverlayNone = -1,
    kShowroomOverlayRound = 0,
    kShowroomOverlayInto = 1,
    kShowroomOverlayBack = 2,
    kShowroomWidgetIn = 1,
    kShowroomWidgetOut = -1,
    kShowroomViewLowered = 250000,  // the view offset with the car out of sight
    kShowroomSlideSwapAngle = 600000,
};

// UP and DOWN pressed move *row through 0..rows - 1, wrapping, with cue 1.
void ShowroomMoveRow(int32_t *row, int32_t rows);
// 1 when the car view has settled and no car swap is pending: the car on
// show is the one the screen names.
int32_t ShowroomViewReady(void);
// Once the view is ready: -1 while LEFT is held and there is a previous
// entry (previous >= 0), +1 while RIGHT is held and there is a next one,
// else 0.
int32_t ShowroomHeldDirection(int32_t previous, int32_t next);
// The spin target angle of a direction: 0 going back, 1,200,000 forward.
int32_t ShowroomSpinTarget(int32_t direction);
// One frame of a yes/no prompt whose dialog script runs in: the buttons,
// then once the script has run LEFT yes and RIGHT no (cue 1 on a change).
// 1 for yes confirmed; -1 for no confirmed or cancel (cue 3 played); else 0.
int32_t ShowroomPromptAnswer(ShopDialogState *shop);
// One frame of a prompt said yes to: for its countdown the buttons flash
// locked, then the dialog script runs out. 1 once it has closed.
int32_t ShowroomPromptClosing(ShopDialogState *shop);
// One frame of a message: its script runs in; 1 once it has run and any
// button of 0x08F0 is pressed.
int32_t ShowroomMessageDismissed(const ShopDialogState *shop);
// A message script from its start, with cue 5 and GameMenuBusy the state
// given.
void ShowroomShowMessage(ShopDialogState *shop, DrawScript script, int32_t busy);
// A car model header byte of the model on show, 0 without one.
int32_t ShowroomModelByte(int32_t offset);
