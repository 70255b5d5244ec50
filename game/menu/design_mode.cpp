// Screens 6, 7 and 8: the design-mode hub with its mosaic, the team logo
// screen that opens the pixel editor or asks before the sample chooser
// replaces the drawing, and the sample chooser. A screen that leaves runs
// its scripts backwards and hands over once its main clock is back at 0.
#include "game/menu/design_local.h"
#include "game/menu/design_mode.h"

#include "game/draw/draw_2d.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"

// Drives the three design-mode screens. Each update first wraps its stored rows and then branches
// on GameMenuBusy: positive values mean leaving, 0 means idle input, and negative values mean an
// open prompt, message, editor or chooser. g_UiScriptProgress is the screen clock and
// g_UiScriptProgress2 the clock of the overlay in front of it. Idle input waits until the screen
// clock has run in and the overlay clock is back at 0. FinishLeaving zeroes both clocks and the
// busy value before the next screen is activated. Screens 7 and 8 ramp and draw the team logo
// canvas every frame.
enum {
    kMenuFadeMax = 508,
    kMosaicSize = 6,
    kMosaicX = 188,
    kMosaicY = 150,
    kScriptForward = 1,
    kScriptBackward = -1,
    kScriptLeaving = -2,
    kPromptCountdown = 35,
    kEditorClockFull = 16,
    kEditorGlyphsHidden = 7,
    kEditorGlyphsShown = 6,
    kIdleFadeStep = -13,
    kIdleZoomStep = -21,
    kEditFadeStep = 9,
    kEditZoomStep = 21,
    kSampleFadeStep = 10,
    kPromptYesX = 184,
    kPromptNoX = 218,
    kPromptY = 68,
};

// Rows of the mosaic, bit 5 the leftmost tile: the marked tiles take the
// second texture page.
static const uint8_t s_mosaicMarks[kMosaicSize] = {0b000010, 0b001000, 0b001000, 0b111000, 0b101000, 0b111000};

static int Pressed(uint16_t buttons)
{
    return (g_PadPressed & buttons) != 0;
}

// UP and DOWN over the rows with wrap-around, cue 1.
static void StepRow(int32_t *row, int32_t rows)
{
    // UP wins if both are pressed. Example with four rows: row 0 and UP gives DesignWrap(-1, 4) =
    // (-1 % 4 + 4) % 4 = 3.
    const int32_t delta = Pressed(kPadUp) ? -1 : Pressed(kPadDown) ? 1 : 0;
    if (delta != 0) {
        *row = DesignWrap(*row + delta, rows);
        PlaySoundCue(kDesignCueMove);
    }
}

static void FinishLeaving(void)
{
    // Both clocks restart at 0 so the next screen runs its scripts in from their first frame.
    GameMenuBusy = 0;
    g_UiScriptProgress = 0;
    g_UiScriptProgress2 = 0;
}

// ---- Screen 6 ----

int32_t DrawDesignModeScreen(int32_t *level, int32_t step)
{
    // When the fade step reports 0, nothing is drawn and 0 is returned.
    if (AdvanceMenuFade(level, step) == 0) {
        return 0;
    }
    // Only while fading out do the parts slide apart. The offset grows with the square of the
    // distance from full level: level 252 gives 256 * 256 / 2048 = 32 pixels, with the labels
    // moving left and the mosaic right.
    const int32_t away = step < 0 ? (kMenuFadeMax - *level) * (kMenuFadeMax - *level) / 2048 : 0;
    // The level becomes the modulation: full level 508 gives 127, next to the 128 that leaves a
    // picture as is.
    const int32_t grey = *level / 4;
    for (const PlacedPicture &label : g_DesignHubLabels) {
        DrawDesignPicture(label.picture, label.x - away, label.y, grey);
    }
    for (int32_t row = 0; row < kMosaicSize; row++) {
        for (int32_t column = 0; column < kMosaicSize; column++) {
            const int marked = s_mosaicMarks[row] >> (kMosaicSize - 1 - column) & 1;
            const MenuSheetPicture &tile = marked ? g_DesignMosaicMarkedTile : g_DesignMosaicTile;
            // Tiles step by the tile picture's own width and height from (188, 150), so both tile
            // pictures are expected to share one size.
            DrawDesignPicture(tile, kMosaicX + tile.w * column + away, kMosaicY + tile.h * row, grey);
        }
    }
    return *level;
}

static void ConfirmHubRow(DesignModeState *hub)
{
    // Rows 0 to 2 set busy 1 to 3, which EnterFromHub maps to the team logo, team name and paint
    // colour screens. Row 3 and any other row leave for customise with busy 4.
    switch (hub->row) {
    case 0:
        PlaySoundCue(kDesignCueAccept);
        RampTeamLogoCanvas(MenuTeamLogo(), -kTeamLogoFadeFull, -kTeamLogoZoomFull);
        GameMenuBusy = 1;
        break;
    case 1:
        PlaySoundCue(kDesignCueAccept);
        GameMenuBusy = 2;
        break;
    case 2:
        // Cars past kDesignPaintLastCar cannot be painted. Busy -1 shows the denied message, with
        // its clock restarted so it runs in from the start.
        if (g_PlayerCarIndex > kDesignPaintLastCar) {
            PlaySoundCue(kDesignCueRefused);
            g_UiScriptProgress2 = 0;
            GameMenuBusy = -1;
        } else {
            PlaySoundCue(kDesignCueAccept);
            GameMenuBusy = 3;
        }
        break;
    default:
        PlaySoundCue(kDesignCueBack);
        GameMenuBusy = 4;
        break;
    }
}

// The hub has left: start the screen it chose.
static void EnterFromHub(int32_t leaving)
{
    // leaving holds the busy value saved before FinishLeaving cleared it.
    switch (leaving) {
    case 1:
        DrawTeamLogoCanvas(MenuTeamLogo(), 0, 0);
        MenuActivateScreen(kMenuScreenTeamLogo);
        break;
    case 2: {
        TeamNameState *name = MenuTeamName();
        DrawTeamNameEntry(name, 0, 0);
        g_MenuViewOffset = kMenuViewOffsetMax;
        g_MenuViewOffsetTarget = 0;
        g_MenuViewAngle = 0;
        g_MenuViewAngleTarget = 0;
        // A full name puts the cursor on the end key; otherwise it starts on key 0. The letter
        // follows the cursor.
        GameMenuCursor = TeamNameLength() == kTeamNameMaxLength ? kTeamNameKeyEnd : 0;
        name->letter = GameMenuCursor;
        GameMenuCursorAnim = -1;
        MenuActivateScreen(kMenuScreenTeamName);
        break;
    }
    case 3:
        g_MenuViewOffset = kMenuViewOffsetMax;
        g_MenuViewOffsetTarget = 0;
        MenuActivateScreen(kMenuScreenPaintColor);
        break;
    default:
        // The hub row restarts at 0 for the next visit, and the view offset slides from its
        // maximum back to 0.
        MenuDesignMode()->row = 0;
        g_MenuViewOffset = kMenuViewOffsetMax;
        g_MenuViewOffsetTarget = 0;
        MenuActivateScreen(kMenuScreenCustomize);
        break;
    }
}

void UpdateDesignModeScreen(void)
{
    DesignModeState *hub = MenuDesignMode();
    hub->row = DesignWrap(hub->row, kDesignHubRows);
    if (GameMenuBusy > 0) {
        MenuBeginExit(kMenuScreenDesignMode);
        RunTimedDrawScript(ScriptOf(g_NativeDesignModeScript), &g_UiScriptProgress, kScriptLeaving);
        DrawFadingMenuSprites(g_UiScriptProgress, kDesignHubRows - 1, hub->row);
        if (g_UiScriptProgress <= 0) {
            // The target is read before FinishLeaving zeroes GameMenuBusy.
            const int32_t leaving = GameMenuBusy;
            FinishLeaving();
            EnterFromHub(leaving);
        }
        return;
    }
    const int chromeDone = RunTimedDrawScript(ScriptOf(g_NativeDesignModeScript), &g_UiScriptProgress, kScriptForward);
    DrawFadingMenuSprites(g_UiScriptProgress, kDesignHubRows - 1, hub->row);
    // Busy -1 shows the denied message. Any button of kDesignAnyKey closes it, but only once both
    // the message and the hub script have run in.
    if (GameMenuBusy < 0) {
        const int shown =
            RunTimedDrawScript(ScriptOf(g_NativeDesignModeDeniedScript), &g_UiScriptProgress2, kScriptForward);
        if (shown && chromeDone && Pressed(kDesignAnyKey)) {
            GameMenuBusy = 0;
        }
        return;
    }
    // Outside the message, its script runs back out, and row input waits for that and for the hub
    // script to finish.
    RunTimedDrawScript(ScriptOf(g_NativeDesignModeDeniedScript), &g_UiScriptProgress2, kScriptBackward);
    if (!chromeDone || g_UiScriptProgress2 > 0) {
        return;
    }
    StepRow(&hub->row, kDesignHubRows);
    if (Pressed(kDesignConfirm)) {
        ConfirmHubRow(hub);
    } else if (Pressed(kDesignCancel)) {
        PlaySoundCue(kDesignCueBack);
        GameMenuBusy = 4;
    }
}

// ---- Screen 7 ----

static void DrawPromptButtons(int32_t choice, int32_t locked)
{
    // The cursor box sits on Yes for a nonzero choice and on No for 0. The locked flag is passed
    // on during the frames after Yes was confirmed.
    DrawMenuCursorBox(choice ? kPromptYesX : kPromptNoX, kPromptY, 32, 32, locked);
    DrawDesignPicture(g_DesignPromptYes, kPromptYesX + 8, kPromptY + 8, kDesignGreyLevel);
    DrawDesignPicture(g_DesignPromptNo, kPromptNoX + 9, kPromptY + 8, kDesignGreyLevel);
    GameDrawMenuButton(kPromptYesX, kPromptY, 32, 32, 0, 0, 0);
    GameDrawMenuButton(kPromptNoX, kPromptY, 32, 32, 0, 0, 0);
}

// The editor's clock: 0..16 in steps of one.
static int StepEditorClock(int32_t step)
{
    // Example: 15 + 1 reaches 16 and returns 1, while 0 - 1 stays at 0.
    const int32_t next = g_UiScriptProgress2 + step;
    g_UiScriptProgress2 = next < 0 ? 0 : next > kEditorClockFull ? kEditorClockFull : next;
    return g_UiScriptProgress2 == kEditorClockFull;
}

static void UpdateTeamLogoIdle(TeamLogoEditorState *e, int chromeDone)
{
    // The prompt's overlay runs out here, and rows are read only after both it and the screen
    // script are done.
    RunTimedDrawScript(ScriptOf(g_NativeTeamLogoScreenScript2), &g_UiScriptProgress2, kScriptBackward);
    if (!chromeDone || g_UiScriptProgress2 > 0) {
        return;
    }
    StepRow(&e->row, kTeamLogoRows);
    // Row 0 asks first, with the choice starting on No (0). Row 1 enters the pixel editor at once
    // and ducks the sequence audio. Confirm on any other row, or cancel, returns to the hub with
    // busy 2.
    if (Pressed(kDesignConfirm) && e->row == 0) {
        PlaySoundCue(kDesignCueAccept);
        e->promptChoice = 0;
        g_UiScriptProgress2 = 0;
        GameMenuBusy = -1;
    } else if (Pressed(kDesignConfirm) && e->row == 1) {
        PlaySoundCue(kDesignCueAccept);
        ApplyDuckedSequenceAudio();
        e->paintingArmed = 0;
        g_UiScriptProgress2 = 0;
        GameMenuBusy = -3;
    } else if (Pressed(kDesignConfirm) || Pressed(kDesignCancel)) {
        PlaySoundCue(kDesignCueBack);
        GameMenuBusy = 2;
    }
}

static void UpdateTeamLogoPrompt(TeamLogoEditorState *e)
{
    const int shown =
        RunTimedDrawScript(ScriptOf(g_NativeTeamLogoScreenScript2), &g_UiScriptProgress2, kScriptForward);
    DrawPromptButtons(e->promptChoice, 0);
    if (!shown) {
        return;
    }
    // LEFT selects Yes (1), drawn on the left, and RIGHT selects No (0).
    const int32_t choice = Pressed(kPadLeft) ? 1 : Pressed(kPadRight) ? 0 : e->promptChoice;
    if (choice != e->promptChoice) {
        e->promptChoice = choice;
        PlaySoundCue(kDesignCueMove);
    }
    if (Pressed(kDesignConfirm) && e->promptChoice == 1) {
        PlaySoundCue(kDesignCueAccept);
        // Thirty-five frames of the locked prompt follow, and then busy 1 leads to the sample
        // chooser.
        e->countdown = kPromptCountdown;
        GameMenuBusy = -2;
    } else if (Pressed(kDesignConfirm) || Pressed(kDesignCancel)) {
        PlaySoundCue(kDesignCueBack);
        GameMenuBusy = 0;
    }
}

static void UpdateTeamLogoAccepted(TeamLogoEditorState *e)
{
    if (e->countdown > 0) {
        e->countdown--;
        RunTimedDrawScript(ScriptOf(g_NativeTeamLogoScreenScript2), &g_UiScriptProgress2, kScriptForward);
        DrawPromptButtons(1, 1);
        return;
    }
    // After the countdown the prompt runs out, and busy 1 then leaves for the sample chooser.
    RunTimedDrawScript(ScriptOf(g_NativeTeamLogoScreenScript2), &g_UiScriptProgress2, kScriptBackward);
    if (g_UiScriptProgress2 <= 0) {
        GameMenuBusy = 1;
    }
}

static void UpdateTeamLogoEditing(TeamLogoEditorState *e)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    // Busy -3 opens and runs the editor; any other value reaching here closes it.
    if (GameMenuBusy == -3) {
        const int open = StepEditorClock(kScriptForward);
        // The hint glyphs hide above clock 7 and return at 6 or below, so they switch at different
        // points when opening and when closing.
        if (g_UiScriptProgress2 > kEditorGlyphsHidden) {
            widgets->hintBarGlyphs = 0;
        }
        if (open) {
            // The canvas takes pad input only once the clock is full at 16.
            UpdateTeamLogoCanvas(e);
            if (Pressed(kPadStart)) {
                PlaySoundCue(kDesignCueBack);
                // START restores the sequence audio that was ducked on entry and starts the
                // closing run with busy -4.
                ApplyCurrentSequenceAudio();
                GameMenuBusy = -4;
            }
        }
        return;
    }
    StepEditorClock(kScriptBackward);
    if (g_UiScriptProgress2 <= kEditorGlyphsShown) {
        widgets->hintBarGlyphs = 1;
    }
    if (g_UiScriptProgress2 <= 0) {
        GameMenuBusy = 0;
    }
}

void UpdateTeamLogoScreen(void)
{
    TeamLogoEditorState *e = MenuTeamLogo();
    e->row = DesignWrap(e->row, kTeamLogoRows);
    const int editing = GameMenuBusy == -3;
    if (editing) {
        // The canvas ramps up while editing and down otherwise, on every frame.
        RampTeamLogoCanvas(e, kEditFadeStep, kEditZoomStep);
    } else {
        RampTeamLogoCanvas(e, kIdleFadeStep, kIdleZoomStep);
    }
    DrawTeamLogoCanvas(e, GameMenuBusy > 0 ? -1 : 1, editing ? 1 : -1);
    if (GameMenuBusy > 0) {
        MenuBeginExit(kMenuScreenTeamLogo);
        RunTimedDrawScript(ScriptOf(g_NativeTeamLogoScreenScript), &g_UiScriptProgress, kScriptLeaving);
        DrawFadingMenuSprites(g_UiScriptProgress, kTeamLogoRows - 1, e->row);
        if (g_UiScriptProgress <= 0) {
            const int32_t leaving = GameMenuBusy;
            FinishLeaving();
            // Busy 1 comes from a confirmed prompt and opens the sample chooser. Busy 2 returns to
            // the hub, first clearing entry 0 of the logo CLUT and uploading it.
            if (leaving == 1) {
                LogoSampleState *sample = MenuLogoSample();
                DrawLogoSamplePanel(sample, e, 0, 0);
                MenuActivateScreen(kMenuScreenLogoSample);
            } else {
                MenuActivateScreen(kMenuScreenDesignMode);
                g_TeamLogoClut[0] = 0;
                UploadTeamLogoClut();
            }
        }
        return;
    }
    const int chromeDone =
        RunTimedDrawScript(ScriptOf(g_NativeTeamLogoScreenScript), &g_UiScriptProgress, kScriptForward);
    DrawFadingMenuSprites(g_UiScriptProgress, kTeamLogoRows - 1, e->row);
    // 0 is idle, -1 the prompt, -2 the accepted prompt, and -3, -4 or any other value the editor.
    switch (GameMenuBusy) {
    case 0:
        UpdateTeamLogoIdle(e, chromeDone);
        break;
    case -1:
        UpdateTeamLogoPrompt(e);
        break;
    case -2:
        UpdateTeamLogoAccepted(e);
        break;
    default:
        UpdateTeamLogoEditing(e);
        break;
    }
}

// ---- Screen 8 ----

static int32_t *ChosenSample(LogoSampleState *s)
{
    // Busy -2 edits the background; -1 and any other value edit the emblem.
    return GameMenuBusy == -2 ? &s->background : &s->emblem;
}

static void UpdateSampleChoice(LogoSampleState *s)
{
    int32_t *value = ChosenSample(s);
    const int shown = RunTimedDrawScript(s->dialogScript, &g_UiScriptProgress2, kScriptForward);
    if (!shown) {
        return;
    }
    // The auto-repeat pad state keeps a held direction stepping. Wrapping means LEFT from sample 0
    // reaches the last sample.
    const int32_t delta = (g_PadPressedRepeat & kPadLeft) ? -1 : (g_PadPressedRepeat & kPadRight) ? 1 : 0;
    if (delta != 0) {
        *value = DesignWrap(*value + delta, kTeamLogoSampleCount);
        PlaySoundCue(kDesignCueMove);
    }
    s->shownValue = *value;
    if (Pressed(kDesignConfirm)) {
        PlaySoundCue(kDesignCueAccept);
        GameMenuBusy = 0;
    } else if (Pressed(kDesignCancel)) {
        *value = MenuRuntimeScreenState(kMenuScreenLogoSample);
        s->shownValue = *value;
        PlaySoundCue(kDesignCueBack);
        GameMenuBusy = 0;
    }
}

static void UpdateSampleIdle(LogoSampleState *s, int chromeDone)
{
    RunTimedDrawScript(s->dialogScript, &g_UiScriptProgress2, kScriptBackward);
    if (!chromeDone || g_UiScriptProgress2 > 0) {
        return;
    }
    StepRow(&s->row, kLogoSampleRows);
    // Row 0 chooses the emblem (busy -1) and row 1 the background (busy -2). The current value is
    // saved for cancel and the overlay clock restarted. Confirm on any other row, or cancel,
    // returns to the logo screen with busy 1.
    if (Pressed(kDesignConfirm) && s->row < 2) {
        PlaySoundCue(kDesignCueAccept);
        GameMenuBusy = s->row == 0 ? -1 : -2;
        s->dialogScript =
            s->row == 0 ? ScriptOf(g_NativeMenuRow0MarkerScript) : ScriptOf(g_NativeMenuRow1MarkerScript);
        s->shownValue = *ChosenSample(s);
        MenuRuntimeSetScreenState(kMenuScreenLogoSample, s->shownValue);
        g_UiScriptProgress2 = 0;
    } else if (Pressed(kDesignConfirm) || Pressed(kDesignCancel)) {
        PlaySoundCue(kDesignCueBack);
        GameMenuBusy = 1;
    }
}

void UpdateLogoSampleScreen(void)
{
    LogoSampleState *s = MenuLogoSample();
    TeamLogoEditorState *e = MenuTeamLogo();
    s->row = DesignWrap(s->row, kLogoSampleRows);
    // The values are wrapped before composing, so an out-of-range stored value still picks a
    // sample.
    s->emblem = DesignWrap(s->emblem, kTeamLogoSampleCount);
    s->background = DesignWrap(s->background, kTeamLogoSampleCount);
    // The logo is recomposed on every frame, so a choice shows on the canvas as soon as it
    // changes.
    ComposeSampleTeamLogo(e, s->emblem, s->background);
    const int choosing = GameMenuBusy < 0;
    RampTeamLogoCanvas(e, choosing ? kSampleFadeStep : -kSampleFadeStep, kIdleZoomStep);
    DrawTeamLogoCanvas(e, GameMenuBusy > 0 ? -1 : 1, -1);
    DrawLogoSamplePanel(s, e, choosing ? 1 : -1, s->shownValue);
    // Every positive busy value leaves for the team logo screen.
    if (GameMenuBusy > 0) {
        MenuBeginExit(kMenuScreenLogoSample);
        RunTimedDrawScript(ScriptOf(g_NativeLogoSampleScreenScript), &g_UiScriptProgress, kScriptLeaving);
        DrawFadingMenuSprites(g_UiScriptProgress, kLogoSampleRows - 1, s->row);
        if (g_UiScriptProgress <= 0) {
            FinishLeaving();
            MenuActivateScreen(kMenuScreenTeamLogo);
        }
        return;
    }
    const int chromeDone =
        RunTimedDrawScript(ScriptOf(g_NativeLogoSampleScreenScript), &g_UiScriptProgress, kScriptForward);
    DrawFadingMenuSprites(g_UiScriptProgress, kLogoSampleRows - 1, s->row);
    if (choosing) {
        UpdateSampleChoice(s);
    } else {
        UpdateSampleIdle(s, chromeDone);
    }
}
