// Menu screen 10, paint: the body colour (row 0) and the second colour
// (row 1) of the player's car, cars 0..9 only. GameMenuBusy is 0 idle, -1
// choosing the body colour, -2 the second colour, 1 and 3 leaving for
// design mode. While a colour is being chosen the model wears the colour
// on show; confirm stores it, cancel puts the stored one back.
#include "data/car_model.h"
#include "game/car/car_paint.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_panels.h"
#include "game/menu/garage_screens.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/showroom_local.h"
#include "game/race/race_state.h"
#include "game/sound/sound_cues.h"

// UpdatePaintColorScreen runs once per frame: it clamps the row, draws the car view and hands
// control to UpdateIdle, UpdateChoosing or UpdateLeaving according to GameMenuBusy. Frame-to-frame
// state lives in MenuPaintColor() (row and colour on show) and two script progress counters:
// g_UiScriptProgress drives the screen script and g_UiScriptProgress2 drives the palette. Each
// handler first draws its widgets sliding in or out, and only then acts on input. In this file,
// only a confirm in UpdateChoosing writes the car table, and it also copies both colours into the
// time-attack car at the same index.
enum {
    kPaintIdle = 0,
    kPaintBody = -1,
    kPaintSecond = -2,
    kPaintLeaving = 1,
    kPaintCancelled = 3,
    kPaintRows = 3,
    kRowBody = 0,
    kRowSecond = 1,
    kRowBack = 2,
};

// True when any of the given buttons is in g_PadPressed this frame.
static int Pressed(uint16_t buttons)
{
    return (g_PadPressed & buttons) != 0;
}

// The player's car row when it may be painted, else null.
static CarSlot *PaintableRow(void)
{
    // The unsigned cast makes a negative index fail the same test as an index at or past
    // kCarPaletteCars, so both give null.
    if (g_CarTable == nullptr || (uint32_t)g_PlayerCarIndex >= kCarPaletteCars) {
        return nullptr;
    }
    return &g_CarTable->cars[g_PlayerCarIndex];
}

static int32_t RunScreenScript(const PaintColorState *paint, int32_t step)
{
    // Fades the row sprites by the screen script's progress; kPaintRows - 1 (2, Back) is passed as
    // the last row.
    DrawFadingMenuSprites(g_UiScriptProgress, kPaintRows - 1, paint->row);
    return RunTimedDrawScript(ScriptOf(g_NativePaintColorScreenScript), &g_UiScriptProgress, step);
}

// Returns a reference so UpdateChoosing can write through it on confirm; any busy value other than
// kPaintBody selects the second colour.
static uint8_t &StoredColour(CarSlot *row, int32_t busy)
{
    return busy == kPaintBody ? row->bodyColour : row->secondColour;
}

static void Repaint(int32_t busy, int32_t colour)
{
    if (busy == kPaintBody) {
        SetPrimaryBodyColor(colour);
    } else {
        SetSecondaryBodyColor(colour);
    }
}

static void Leave(int32_t busy)
{
    PlaySoundCue(kShowroomCueBack);
    GameMenuBusy = busy;
    g_MenuOverlayPattern = kShowroomOverlayBack;
    g_MenuViewOffsetTarget = kMenuViewOffsetMax;
}

static void UpdateIdle(PaintColorState *paint)
{
    // In idle the palette and arrows are driven with the out step, so after a confirm or cancel
    // they retract.
    DrawPaintColorPalette(paint, &g_UiScriptProgress2, kShowroomWidgetOut);
    DrawBrowseArrows(MenuBrowseArrows(), kShowroomWidgetOut, 0, 0, 0);
    if (RunScreenScript(paint, kShowroomWidgetIn) == 0) {
        return;
    }
    // Rows are moved and confirmed only after the screen script returns nonzero.
    ShowroomMoveRow(&paint->row, kPaintRows);
    if (Pressed(kShowroomConfirm)) {
        if (paint->row == kRowBack) {
            Leave(kPaintLeaving);
            return;
        }
        CarSlot *row = PaintableRow();
        if (row == nullptr) {
            PlaySoundCue(kShowroomCueRefused);
            return;
        }
        PlaySoundCue(kShowroomCueAccept);
        GameMenuBusy = paint->row == kRowBody ? kPaintBody : kPaintSecond;
        // Restarting the palette progress makes it slide in from the start.
        g_UiScriptProgress2 = 0;
        const int32_t stored = StoredColour(row, GameMenuBusy);
        // A stored value past the palette is shown as the last colour; the stored byte itself is
        // left as it is.
        paint->colour = stored < kPaintColourCount ? stored : kPaintColourCount - 1;
    } else if (Pressed(kShowroomCancel)) {
        Leave(kPaintCancelled);
    }
}

static void UpdateChoosing(PaintColorState *paint, int32_t busy)
{
    CarSlot *row = PaintableRow();
    // If the row stops being paintable mid-choice, busy drops to idle at once and this frame skips
    // Repaint.
    if (row == nullptr) {
        GameMenuBusy = kPaintIdle;
        return;
    }
    RunScreenScript(paint, kShowroomWidgetIn);
    const int32_t in = DrawPaintColorPalette(paint, &g_UiScriptProgress2, kShowroomWidgetIn);
    DrawBrowseArrows(MenuBrowseArrows(), kShowroomWidgetIn, 0, (g_PadHeld & kPadLeft) != 0,
                     (g_PadHeld & kPadRight) != 0);
    // Keeps the index valid before the modulo steps below.
    if ((uint32_t)paint->colour >= kPaintColourCount) {
        paint->colour = kPaintColourCount - 1;
    }
    // Colour steps, confirm and cancel all wait until the palette reports fully in.
    if (in != 0) {
        if ((g_PadPressedRepeat & kPadLeft) != 0) {
            // Adding kPaintColourCount - 1 instead of subtracting 1 keeps the operand
            // non-negative, so colour 0 wraps to the last colour.
            paint->colour = (paint->colour + kPaintColourCount - 1) % kPaintColourCount;
            PlaySoundCue(kShowroomCueMove);
        } else if ((g_PadPressedRepeat & kPadRight) != 0) {
            paint->colour = (paint->colour + 1) % kPaintColourCount;
            PlaySoundCue(kShowroomCueMove);
        }
    }
    if (in != 0 && Pressed(kShowroomConfirm)) {
        PlaySoundCue(kShowroomCueAccept);
        StoredColour(row, busy) = (uint8_t)paint->colour;
        // The time-attack slot of the same index gets both colours, so it matches the car table
        // row.
        CarSlot &copy = g_TimeAttackCars.cars[g_PlayerCarIndex];
        copy.bodyColour = row->bodyColour;
        copy.secondColour = row->secondColour;
        GameMenuBusy = kPaintIdle;
    } else if (in != 0 && Pressed(kShowroomCancel)) {
        PlaySoundCue(kShowroomCueBack);
        // Cancel reloads the stored colour, so the Repaint at the end of this frame puts the model
        // back to it.
        const int32_t stored = StoredColour(row, busy);
        paint->colour = stored < kPaintColourCount ? stored : kPaintColourCount - 1;
        GameMenuBusy = kPaintIdle;
    }
    // Runs on every frame with a paintable row, including the confirm or cancel frame.
    Repaint(busy, paint->colour);
}

static void UpdateLeaving(PaintColorState *paint)
{
    // Busy 1, 3 and any other value outside -2..0 end here; the out scripts run each frame until
    // g_UiScriptProgress reaches 0.
    MenuBeginExit(kMenuScreenPaintColor);
    DrawPaintColorPalette(paint, &g_UiScriptProgress2, kShowroomWidgetOut);
    DrawBrowseArrows(MenuBrowseArrows(), kShowroomWidgetOut, 0, 0, 0);
    RunScreenScript(paint, kShowroomWidgetOut);
    if (g_UiScriptProgress > 0) {
        return;
    }
    // Row, progress and busy are reset so the screen opens fresh next time.
    MenuActivateScreen(kMenuScreenDesignMode);
    paint->row = 0;
    g_UiScriptProgress = 0;
    GameMenuBusy = kPaintIdle;
}

void UpdatePaintColorScreen(void)
{
    PaintColorState *paint = MenuPaintColor();
    // The unsigned cast also sends negative rows back to 0.
    if ((uint32_t)paint->row >= kPaintRows) {
        paint->row = 0;
    }
    DrawMenuCarView();
    switch (GameMenuBusy) {
    case kPaintIdle:
        UpdateIdle(paint);
        break;
    case kPaintBody:
    case kPaintSecond:
        UpdateChoosing(paint, GameMenuBusy);
        break;
    default:
        UpdateLeaving(paint);
        break;
    }
}
