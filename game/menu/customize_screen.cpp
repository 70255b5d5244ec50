// Menu screen 5, customise: the tire compound and the gearbox of the
// player's car, and in the grand-prix modes and a custom race the way into
// design mode. GameMenuBusy is 0 idle, -1 the tire dialog, -5 the tire
// stored (the slider flashes locked, then the dialog closes), -2 the
// transmission dialog, -6 the transmission stored, -3 the unavailable
// message, -4 the message closing, 1 leaving for design mode, 2 leaving
// for car select.
//
// The compound is written when the slider's lock ends, the gearbox at
// confirm; both into the car's row of the car table in use and of the
// time-attack table. A car that stops being valid closes its dialog.
#include "data/car_model.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_panels.h"
#include "game/menu/garage_screens.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/shop_screens.h"
#include "game/menu/showroom_local.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/sound/sound_cues.h"

// Runs the customise screen one frame at a time. UpdateCustomizeScreen clamps the row, draws the
// car view and dispatches on GameMenuBusy. g_UiScriptProgress times the screen's own script and
// g_UiScriptProgress2 times the dialog in front of it. OpenDialog records each dialog's script and
// starting value in CustomizeState, and the dialog handlers edit dialogValue before handing on to
// UpdateStored or back to idle. Idle input waits until the screen script has run in and any
// previous dialog has run back out. Leaving runs both scripts backwards and activates the next
// screen only once the screen clock is back at 0.
enum {
    kCustomizeIdle = 0,
    kCustomizeTire = -1,
    kCustomizeTransmission = -2,
    kCustomizeUnavailable = -3,
    kCustomizeMessageClosing = -4,
    kCustomizeTireStored = -5,
    kCustomizeTransmissionStored = -6,
    kCustomizeToDesignMode = 1,
    kCustomizeToCarSelect = 2,
    kRowTire = 0,
    kRowTransmission = 1,
    kRowDesignMode = 2,
    kRowsWithDesignMode = 4,
    kRowsWithout = 3,
    kSpecGraphIn = 3,
    kSpecGraphOut = -3,
    kTireCompoundMax = kTireCompoundCount - 1,
    kMessageDismiss = 0x08F0,
};

static int32_t HasDesignMode(void)
{
    // Design mode is offered in any grand-prix mode and in a custom race, and both RowCount and
    // the script choice follow this test.
    return g_GrandPrixMode != 0 || g_RaceSession.kind == kRaceKindCustom;
}

static int32_t RowCount(void)
{
    // The last row is always the way back: with design mode, rows 0..3 are tire, transmission,
    // design mode and back; without it, row 2 is back.
    return HasDesignMode() ? kRowsWithDesignMode : kRowsWithout;
}

// The player's car row, null without a car table or for a car outside
// 0..12.
static CarSlot *PlayerCarRow(void)
{
    // The unsigned cast makes a negative car index fail the same bound check as an index of
    // kCarModelCount or more.
    if (g_CarTable == nullptr || (uint32_t)g_PlayerCarIndex >= kCarModelCount) {
        return nullptr;
    }
    return &g_CarTable->cars[g_PlayerCarIndex];
}

static CarSlot *TimeAttackRow(void)
{
    if (g_CarTable == &g_TimeAttackCars || (uint32_t)g_PlayerCarIndex >= kCarModelCount) {
        return nullptr; // one table: written once
    }
    return &g_TimeAttackCars.cars[g_PlayerCarIndex];
}

static int32_t GearboxOffered(void)
{
    // Reads the availability byte of the showroom model's header. Zero refuses the transmission
    // dialog and also closes one that is already open.
    return ShowroomModelByte(kCarModelHeaderAvailability) != 0;
}

static int Pressed(uint16_t buttons)
{
    return (g_PadPressed & buttons) != 0;
}

static int32_t RunScreenScript(const CustomizeState *customize, int32_t step)
{
    // The script follows the mode so that the drawn rows match RowCount.
    const DrawScript script = HasDesignMode() ? ScriptOf(g_NativeCustomizeMenuScriptGp)
                                              : ScriptOf(g_NativeCustomizeMenuScriptTimeAttack);
    // Sprites fade with the screen clock, and customize->row is highlighted among rows
    // 0..RowCount()-1.
    DrawFadingMenuSprites(g_UiScriptProgress, RowCount() - 1, customize->row);
    // Callers take input only when this result is nonzero, that is, once the screen script has run
    // in.
    return RunTimedDrawScript(script, &g_UiScriptProgress, step);
}

static void OpenDialog(CustomizeState *customize, int32_t busy, DrawScript script, int32_t value)
{
    customize->dialogScript = script;
    customize->dialogValue = value;
    // Restarting the dialog clock makes each dialog run in from its first frame.
    g_UiScriptProgress2 = 0;
    GameMenuBusy = busy;
}

static void ConfirmRow(CustomizeState *customize, int32_t rows)
{
    const CarSlot *row = PlayerCarRow();
    // The back row is tested before the design-mode row. With three rows, row 2 is the last one
    // and must leave for car select, not design mode.
    if (customize->row == rows - 1) {
        PlaySoundCue(kShowroomCueBack);
        GameMenuBusy = kCustomizeToCarSelect;
        g_MenuOverlayPattern = kShowroomOverlayBack;
    } else if (customize->row == kRowDesignMode) {
        PlaySoundCue(kShowroomCueAccept);
        GameMenuBusy = kCustomizeToDesignMode;
        g_MenuOverlayPattern = kShowroomOverlayInto;
        // The spec graph turns out and the view offset heads to its maximum. UpdateLeaving waits
        // for that offset before it activates design mode.
        MenuCarSpecGraph()->direction = kSpecGraphOut;
        g_MenuViewOffsetTarget = kMenuViewOffsetMax;
    } else if (row == nullptr) {
        PlaySoundCue(kShowroomCueRefused);
    } else if (customize->row == kRowTire) {
        PlaySoundCue(kShowroomCueAccept);
        // A stored compound past the last one opens the slider at the last, which keeps the slider
        // value within 0..kTireCompoundMax.
        const int32_t compound = row->tireCompound < kTireCompoundMax ? (int32_t)row->tireCompound : (int32_t)kTireCompoundMax;
        OpenDialog(customize, kCustomizeTire, ScriptOf(g_NativeMenuDialogPanelUpperScript), compound);
    } else if (GearboxOffered()) {
        PlaySoundCue(kShowroomCueAccept);
        // Any nonzero gearbox value opens as choice 1, so the dialog value is always 0 or 1.
        OpenDialog(customize, kCustomizeTransmission, ScriptOf(g_NativeMenuDialogPanelLowerScript),
                   row->transmission != 0 ? 1 : 0);
    } else {
        PlaySoundCue(kShowroomCueRefused);
        // Without a gearbox, the refusal message opens instead and is closed through
        // UpdateMessage.
        OpenDialog(customize, kCustomizeUnavailable, ScriptOf(g_NativeTransmissionUnavailableScript), 0);
    }
}

static void UpdateIdle(CustomizeState *customize, int32_t rows)
{
    MenuCarSpecGraph()->direction = kSpecGraphIn;
    // Any dialog left from the previous state runs backwards on every idle frame, and the row
    // input below waits until its clock is back at 0.
    RunTimedDrawScript(customize->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    if (RunScreenScript(customize, kShowroomWidgetIn) == 0 || g_UiScriptProgress2 != 0) {
        return;
    }
    ShowroomMoveRow(&customize->row, rows);
    if (Pressed(kShowroomConfirm)) {
        ConfirmRow(customize, rows);
    } else if (Pressed(kShowroomCancel)) {
        PlaySoundCue(kShowroomCueBack);
        GameMenuBusy = kCustomizeToCarSelect;
        g_MenuOverlayPattern = kShowroomOverlayBack;
    }
}

// One frame of an open dialog; 1 once its script has run in.
static int32_t RunDialog(const CustomizeState *customize)
{
    // The screen script keeps running in behind the dialog so that the menu stays drawn.
    RunScreenScript(customize, kShowroomWidgetIn);
    return RunTimedDrawScript(customize->dialogScript, &g_UiScriptProgress2, kShowroomWidgetIn);
}

static void StepValue(CustomizeState *customize, int32_t value)
{
    // The move cue plays only when the value changes, so pressing toward the side already chosen
    // is silent.
    if (value != customize->dialogValue) {
        customize->dialogValue = value;
        PlaySoundCue(kShowroomCueMove);
    }
}

static void UpdateTireDialog(CustomizeState *customize)
{
    // A car that stops being valid drops straight back to idle, where the dialog script runs out.
    if (PlayerCarRow() == nullptr) {
        GameMenuBusy = kCustomizeIdle;
        return;
    }
    const int32_t open = RunDialog(customize);
    // The slider is drawn while the dialog is still running in, but keys are read only once it is
    // open.
    DrawTireCompoundSlider(customize, customize->dialogValue, 0);
    if (open == 0) {
        return;
    }
    const int32_t value = customize->dialogValue;
    // LEFT raises the compound and RIGHT lowers it, each kept within 0..kTireCompoundMax.
    if (Pressed(kPadLeft) && value < kTireCompoundMax) {
        StepValue(customize, value + 1);
    } else if (Pressed(kPadRight) && value > 0) {
        StepValue(customize, value - 1);
    }
    if (Pressed(kShowroomConfirm)) {
        PlaySoundCue(kShowroomCueAccept);
        // Nothing is stored yet: UpdateStored writes the compound when this countdown reaches 0,
        // and a cancel leaves the rows untouched.
        customize->countdown = kShowroomPromptFrames;
        GameMenuBusy = kCustomizeTireStored;
    } else if (Pressed(kShowroomCancel)) {
        PlaySoundCue(kShowroomCueBack);
        GameMenuBusy = kCustomizeIdle;
    }
}

// One field of the player's row, in the table in use and the time-attack
// table.
static void StoreInRows(uint8_t CarSlot::*field, int32_t value)
{
    CarSlot *row = PlayerCarRow();
    if (row == nullptr) {
        return;
    }
    // The value is truncated to a byte. Values written here are 0..kTireCompoundMax or 0..1.
    row->*field = (uint8_t)value;
    if (CarSlot *copy = TimeAttackRow()) {
        copy->*field = (uint8_t)value;
    }
}

static void UpdateTransmissionDialog(CustomizeState *customize)
{
    // The dialog also closes if the model stops offering a gearbox while it is open.
    if (PlayerCarRow() == nullptr || !GearboxOffered()) {
        GameMenuBusy = kCustomizeIdle;
        return;
    }
    const int32_t open = RunDialog(customize);
    DrawTransmissionChoice(customize->dialogValue, g_DrawBuffer, 0);
    if (open == 0) {
        return;
    }
    if (Pressed(kPadLeft)) {
        StepValue(customize, 0);
    } else if (Pressed(kPadRight)) {
        StepValue(customize, 1);
    }
    if (Pressed(kShowroomConfirm)) {
        PlaySoundCue(kShowroomCueAccept);
        // Unlike the compound, the gearbox is stored at confirm, before the locked frames.
        StoreInRows(&CarSlot::transmission, customize->dialogValue);
        customize->countdown = kShowroomPromptFrames;
        GameMenuBusy = kCustomizeTransmissionStored;
    } else if (Pressed(kShowroomCancel)) {
        PlaySoundCue(kShowroomCueBack);
        GameMenuBusy = kCustomizeIdle;
    }
}

// The lock's frames, then the dialog runs out and the screen is idle.
static void UpdateStored(CustomizeState *customize, int32_t tire)
{
    RunScreenScript(customize, kShowroomWidgetIn);
    // Example: with a countdown of N, N frames draw the choice locked (last argument 1). The frame
    // that brings the count to 0 stores a tire compound, and the frames after it run the dialog
    // out.
    if (customize->countdown > 0) {
        RunTimedDrawScript(customize->dialogScript, &g_UiScriptProgress2, kShowroomWidgetIn);
        if (tire) {
            DrawTireCompoundSlider(customize, customize->dialogValue, 1);
        } else {
            DrawTransmissionChoice(customize->dialogValue, g_DrawBuffer, 1);
        }
        if (--customize->countdown == 0 && tire) {
            StoreInRows(&CarSlot::tireCompound, customize->dialogValue);
        }
        return;
    }
    RunTimedDrawScript(customize->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    if (g_UiScriptProgress2 <= 0) {
        GameMenuBusy = kCustomizeIdle;
    }
}

static void UpdateMessage(CustomizeState *customize)
{
    const int32_t shown = RunDialog(customize);
    // kMessageDismiss is a button mask, so any of its buttons closes the message, but only after
    // the message has fully run in.
    if (shown != 0 && Pressed(kMessageDismiss)) {
        GameMenuBusy = kCustomizeMessageClosing;
    }
}

static void UpdateMessageClosing(CustomizeState *customize)
{
    RunScreenScript(customize, kShowroomWidgetIn);
    RunTimedDrawScript(customize->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    if (g_UiScriptProgress2 < 1) {
        GameMenuBusy = kCustomizeIdle;
    }
}

static void UpdateLeaving(CustomizeState *customize)
{
    // Called on every frame until the hand-over, with the dialog and screen scripts both running
    // backwards.
    MenuBeginExit(kMenuScreenCustomize);
    RunTimedDrawScript(customize->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    RunScreenScript(customize, kShowroomWidgetOut);
    if (g_UiScriptProgress > 0) {
        return;
    }
    if (GameMenuBusy == kCustomizeToDesignMode) {
        // Design mode also waits for the view offset, whose target ConfirmRow set to its maximum.
        if (g_MenuViewOffset < kMenuViewOffsetMax) {
            return;
        }
        MenuActivateScreen(kMenuScreenDesignMode);
    } else {
        MenuActivateScreen(kMenuScreenCarSelect);
        // Only the way to car select resets the row; leaving for design mode keeps the customise
        // row as it was.
        customize->row = 0;
    }
    // Clearing the clock lets the next screen's script start from 0.
    g_UiScriptProgress = 0;
    GameMenuBusy = kCustomizeIdle;
}

void UpdateCustomizeScreen(void)
{
    CustomizeState *customize = MenuCustomize();
    const int32_t rows = RowCount();
    // The row count switches between 3 and 4 with the mode, so a saved row is clamped. A negative
    // row becomes 0, and row 3 with three rows becomes 2.
    if ((uint32_t)customize->row >= (uint32_t)rows) {
        customize->row = customize->row < 0 ? 0 : rows - 1;
    }
    DrawMenuCarView();
    switch (GameMenuBusy) {
    case kCustomizeIdle:
        UpdateIdle(customize, rows);
        break;
    case kCustomizeTire:
        UpdateTireDialog(customize);
        break;
    case kCustomizeTransmission:
        UpdateTransmissionDialog(customize);
        break;
    case kCustomizeTireStored:
        UpdateStored(customize, 1);
        break;
    case kCustomizeTransmissionStored:
        UpdateStored(customize, 0);
        break;
    case kCustomizeUnavailable:
        UpdateMessage(customize);
        break;
    case kCustomizeMessageClosing:
        UpdateMessageClosing(customize);
        break;
    // Busy 1 and 2, and any value not listed above, take the leaving path.
    default:
        UpdateLeaving(customize);
        break;
    }
}
