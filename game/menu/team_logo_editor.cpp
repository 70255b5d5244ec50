// The pixel editor's input step. One frame: put the record's values back in
// range, count how long the directions have been held, then either work the
// open palette (colour choice and, with colour edit on, its channels) or
// paint, clear, change the pen, move the cursor and the view, transform the
// canvas and pick a colour. Buttons are the pad record's: held, newly
// pressed and pressed with auto-repeat.
#include "game/menu/design_local.h"

#include "game/data/design_mode_data.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/sound/sound_cues.h"

#include <string.h>

// kRepeatFirst and kRepeatSecond are the repeat-counter values at which a held direction acts. The
// two caps stop the counter, and the slow cap lies above kRepeatSecond, so a slow hold never
// reaches those values again. kEditSwitchHeld needs all four shoulder buttons held, since the
// palette compares the whole mask.
enum {
    kDirections = kPadUp | kPadDown | kPadLeft | kPadRight,
    kRepeatFirst = 1,
    kRepeatSecond = 20,
    kRepeatCapFast = 20,
    kRepeatCapSlow = 23,
    kPenSmall = 1,
    kPenMedium = 2,
    kPenLarge = 4,
    kStyleCount = 3,
    kStyleStart = 1,
    kChannelCount = 3,
    kColourFirst = 1,
    kColourLast = kTeamLogoColourCount - 1,
    kEditSwitchHeld = kPadL1 | kPadL2 | kPadR1 | kPadR2,
    kCueMove = 1,
    kCueAccept = 2,
    kCueEdit = 4,
};

// Low is tested first, so the result is only in range when low <= high.
static int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// Moves value so that low becomes 0, wraps it with DesignWrap over the range's width high - low +
// 1, then moves it back. The ±1 steps below rely on this to pass from one end of a range to the
// other.
static int32_t Wrap(int32_t value, int32_t low, int32_t high)
{
    return low + DesignWrap(value - low, high - low + 1);
}

// Every field is zeroed first, so fade, zoom, cursor, scroll, palette flags and repeat state all
// start at 0. penSize also stays 0 here, and ClampEditor turns it into kPenSmall on the first
// update.
void ResetTeamLogoEditor(TeamLogoEditorState *editor)
{
    memset(editor, 0, sizeof *editor);
    editor->dialogScript = ScriptOf(g_UiEmptyScript);
    editor->viewSize = kTeamLogoViewSizeFull;
    editor->savedCursorStyle = kStyleStart;
    editor->colour = kColourFirst;
    editor->fadedPaletteRect = g_TeamLogoFadedClutRect;
}

// viewSize loses 17/16 of a pixel per zoom step, rounded down by integer division. For example,
// zoom 16 gives kTeamLogoViewSizeFull - 17.
void RampTeamLogoCanvas(TeamLogoEditorState *editor, int32_t fadeStep, int32_t zoomStep)
{
    editor->fade = Clamp(editor->fade + fadeStep, kTeamLogoFadeMin, kTeamLogoFadeFull);
    editor->zoom = Clamp(editor->zoom + zoomStep, 0, kTeamLogoZoomFull);
    editor->viewSize = kTeamLogoViewSizeFull - editor->zoom * 17 / 16;
}

// Runs before anything else each frame, so the handlers can rely on a pen size of 1, 2 or 4 and on
// in-range colour, channel and styles. The pen is fixed before the cursor because the cursor's
// upper bound leaves room for the whole pen.
static void ClampEditor(TeamLogoEditorState *e)
{
    if (e->penSize != kPenSmall && e->penSize != kPenMedium && e->penSize != kPenLarge) {
        e->penSize = kPenSmall;
    }
    e->cursorX = Clamp(e->cursorX, 0, kTeamLogoWindow - e->penSize);
    e->cursorY = Clamp(e->cursorY, 0, kTeamLogoWindow - e->penSize);
    e->scrollX = Clamp(e->scrollX, 0, kTeamLogoWindow);
    e->scrollY = Clamp(e->scrollY, 0, kTeamLogoWindow);
    e->colour = Clamp(e->colour, kColourFirst, kColourLast);
    e->channel = Clamp(e->channel, 0, kChannelCount - 1);
    e->cursorStyle = Clamp(e->cursorStyle, 0, kStyleCount - 1);
    e->savedCursorStyle = Clamp(e->savedCursorStyle, 0, kStyleCount - 1);
}

// The directions that act this frame: a hold acts on its second frame and
// its twenty-first, or every frame while L1 or L2 is held.
static uint16_t RepeatedDirections(TeamLogoEditorState *e)
{
    const int32_t directions = g_PadHeld & kDirections;
    const int fast = (g_PadHeld & (kPadL1 | kPadL2)) != 0;
    // Any change in the held set, a release included, restarts the count at 0, so a newly added
    // direction acts again on the next frame.
    if (directions != 0 && directions == e->heldDirections) {
        const int32_t cap = fast ? kRepeatCapFast : kRepeatCapSlow;
        // Holding right traces like this: frame 1 stores the set with count 0, frame 2 reaches
        // count 1 and acts, frame 21 reaches 20 and acts, and from frame 24 the slow count stays
        // at 23.
        e->repeatCounter = e->repeatCounter < cap ? e->repeatCounter + 1 : cap;
    } else {
        e->repeatCounter = 0;
    }
    e->heldDirections = directions;
    const int acts = fast || e->repeatCounter == kRepeatFirst || e->repeatCounter == kRepeatSecond;
    return acts ? (uint16_t)directions : 0;
}

// Edits the current palette entry in place. The channel's field starts at channel *
// kTeamLogoChannelBits and its value wraps within 0..kTeamLogoChannelMax. The other channels are
// kept, and kTeamLogoColourSetBit is set on every edit.
static void StepChannel(TeamLogoEditorState *e, int32_t delta)
{
    uint16_t &colour = g_TeamLogoClut[e->colour];
    const int32_t shift = e->channel * kTeamLogoChannelBits;
    const int32_t value = Wrap((colour >> shift & kTeamLogoChannelMax) + delta, 0, kTeamLogoChannelMax);
    colour = (uint16_t)((colour & ~(kTeamLogoChannelMax << shift)) | value << shift | kTeamLogoColourSetBit);
    PlaySoundCue(kCueEdit);
}

// The open palette: the colour, its channels and the hidden colour-edit
// switch. Nothing else happens while it is open.
static void UpdateOpenPalette(TeamLogoEditorState *e, uint16_t repeated)
{
    // Cross or circle closes the palette and disarms painting. A circle still held from closing
    // therefore paints nothing until it has been released once (see Paint).
    if (g_PadPressed & (kPadCross | kPadCircle)) {
        e->paletteOpen = 0;
        e->paintingArmed = 0;
        PlaySoundCue(kCueAccept);
    }
    // Colour choice wraps within kColourFirst..kColourLast, so colour 0 is never chosen here;
    // Paint uses 0 for clearing.
    if (repeated & (kPadLeft | kPadRight)) {
        e->colour = Wrap(e->colour + ((repeated & kPadLeft) ? -1 : 1), kColourFirst, kColourLast);
        PlaySoundCue(kCueMove);
    }
    // With R1 or R2 held, up and down step the chosen channel's value using the pad's auto-repeat.
    // Without them, a fresh press moves between the three channels, wrapping at each end.
    if (e->colourEdit) {
        if (g_PadHeld & (kPadR1 | kPadR2)) {
            if (g_PadPressedRepeat & (kPadUp | kPadDown)) {
                StepChannel(e, (g_PadPressedRepeat & kPadUp) ? -1 : 1);
            }
        } else if (g_PadPressed & (kPadUp | kPadDown)) {
            e->channel = Wrap(e->channel + ((g_PadPressed & kPadUp) ? -1 : 1), 0, kChannelCount - 1);
            PlaySoundCue(kCueMove);
        }
    }
    // Toggling colour edit also restores the cursor style that the last colour-edit Select saved.
    if ((g_PadPressed & kPadSelect) && (g_PadHeld & kEditSwitchHeld) == kEditSwitchHeld) {
        e->colourEdit = !e->colourEdit;
        e->cursorStyle = e->savedCursorStyle;
    }
}

// Fills a penSize square whose top-left is the cursor plus the scroll. SetTeamLogoPixel masks the
// coordinates, so a square past the canvas edge still lands on the canvas.
static void FillPen(const TeamLogoEditorState *e, int32_t colour)
{
    for (int32_t dy = 0; dy < e->penSize; dy++) {
        for (int32_t dx = 0; dx < e->penSize; dx++) {
            SetTeamLogoPixel(g_TeamLogoCanvas, e->scrollX + e->cursorX + dx, e->scrollY + e->cursorY + dy, colour);
        }
    }
}

// Circle paints the current colour on every frame it is held, but only while painting is armed.
// Any frame with circle up re-arms it. Square clears to 0 on every held frame. Each button plays
// its cue only on its fresh press.
static void Paint(TeamLogoEditorState *e)
{
    if ((g_PadHeld & kPadCircle) && e->paintingArmed) {
        FillPen(e, e->colour);
        if (g_PadPressed & kPadCircle) {
            PlaySoundCue(kCueEdit);
        }
    }
    if (!(g_PadHeld & kPadCircle)) {
        e->paintingArmed = 1;
    }
    if (g_PadHeld & kPadSquare) {
        FillPen(e, 0);
        if (g_PadPressed & kPadSquare) {
            PlaySoundCue(kCueEdit);
        }
    }
}

// Cross opens the palette, which takes over input from the next frame. Triangle cycles the pen
// through 1, 2, 4, 1 and clamps the cursor again. For example, with pen 2 at kTeamLogoWindow - 2,
// growing to 4 moves the cursor to kTeamLogoWindow - 4.
static void ChangePen(TeamLogoEditorState *e)
{
    if (g_PadPressed & kPadCross) {
        e->paletteOpen = 1;
        PlaySoundCue(kCueAccept);
    }
    if (g_PadPressed & kPadTriangle) {
        e->penSize = e->penSize == kPenSmall ? kPenMedium : e->penSize == kPenMedium ? kPenLarge : kPenSmall;
        e->cursorX = Clamp(e->cursorX, 0, kTeamLogoWindow - e->penSize);
        e->cursorY = Clamp(e->cursorY, 0, kTeamLogoWindow - e->penSize);
        PlaySoundCue(kCueAccept);
    }
}

// One axis: back toward 0 moves the cursor, or the view at the cursor's
// first place; forward moves the cursor while the pen fits, else the view
// up to 32. 1 when something moved.
static int MoveAxis(int32_t *cursor, int32_t *scroll, int32_t pen, int back, int forward)
{
    // Back wins when both directions of an axis are in the set.
    if (back) {
        if (*cursor > 0) {
            --*cursor;
            return 1;
        }
        if (*scroll > 0) {
            --*scroll;
            return 1;
        }
    } else if (forward) {
        if (*cursor + pen < kTeamLogoWindow) {
            ++*cursor;
            return 1;
        }
        // The view can reach kTeamLogoWindow, the same bound ClampEditor allows for scroll.
        if (*scroll <= kTeamLogoWindow - 1) {
            ++*scroll;
            return 1;
        }
    }
    return 0;
}

static void MoveCursor(TeamLogoEditorState *e, uint16_t repeated)
{
    // The two axes are joined with | rather than ||, so both are tried and a diagonal moves on
    // both.
    const int moved = MoveAxis(&e->cursorY, &e->scrollY, e->penSize, repeated & kPadUp, repeated & kPadDown) |
                      MoveAxis(&e->cursorX, &e->scrollX, e->penSize, repeated & kPadLeft, repeated & kPadRight);
    // The move cue plays only while painting or clearing is held, since those buttons keep filling
    // the pen at each new place.
    if (moved && (g_PadHeld & (kPadCircle | kPadSquare))) {
        PlaySoundCue(kCueEdit);
    }
}

// Pairs a direction button with the whole-canvas operation it triggers.
struct DirectionMove {
    uint16_t button;
    void (*move)(void);
};
// R1 held: directions scroll the canvas; with L1 as well, presses turn and
// flip it.
static const DirectionMove s_canvasScrolls[] = {
    {kPadUp, ScrollTeamLogoUp},
    {kPadDown, ScrollTeamLogoDown},
    {kPadLeft, ScrollTeamLogoLeft},
    {kPadRight, ScrollTeamLogoRight},
};
static const DirectionMove s_canvasTurns[] = {
    {kPadUp, RotateTeamLogoCw},
    {kPadDown, FlipTeamLogoVertical},
    {kPadLeft, RotateTeamLogoCcw},
    {kPadRight, FlipTeamLogoHorizontal},
};

// Turns and flips use fresh presses, so each press acts once. Scrolls use the repeated directions
// and keep going on the RepeatedDirections schedule. Every matching entry runs in table order, so
// two directions in one frame apply two operations.
static void TransformCanvas(uint16_t repeated)
{
    const int turning = (g_PadHeld & kPadL1) != 0;
    const uint16_t buttons = turning ? g_PadPressed : repeated;
    for (const DirectionMove &m : turning ? s_canvasTurns : s_canvasScrolls) {
        if (buttons & m.button) {
            m.move();
        }
    }
}

// Reads the pixel under the pen's top-left corner. A cleared pixel (0) leaves the current colour
// unchanged, but the cue plays either way.
static void PickColour(TeamLogoEditorState *e)
{
    const int32_t colour =
        TeamLogoPixel(g_TeamLogoCanvas, e->scrollX + e->cursorX, e->scrollY + e->cursorY);
    if (colour != 0) {
        e->colour = colour;
    }
    PlaySoundCue(kCueEdit);
}

void UpdateTeamLogoCanvas(TeamLogoEditorState *editor)
{
    if (editor == nullptr) {
        return;
    }
    // ClampEditor must run before any field is read. RepeatedDirections runs even while the
    // palette is open, so the hold count never goes stale.
    ClampEditor(editor);
    const uint16_t repeated = RepeatedDirections(editor);
    if (!editor->colourEdit) {
        editor->cursorStyle = kStyleStart;
    }
    // An open palette takes the whole frame, so painting, moves and transforms wait until it
    // closes.
    if (editor->paletteOpen) {
        UpdateOpenPalette(editor, repeated);
        return;
    }
    // In colour edit, Select cycles the style through 0, 1, 2. It first saves the style it leaves,
    // which the palette's shoulder-held Select restores.
    if (editor->colourEdit && (g_PadPressed & kPadSelect)) {
        editor->savedCursorStyle = editor->cursorStyle;
        editor->cursorStyle = (editor->cursorStyle + 1) % kStyleCount;
    }
    Paint(editor);
    ChangePen(editor);
    // In colour edit, R1 turns the directions from cursor moves into canvas transforms. R2 picks a
    // colour, again only in colour edit.
    const int transforming = editor->colourEdit && (g_PadHeld & kPadR1);
    if (transforming) {
        TransformCanvas(repeated);
    } else {
        MoveCursor(editor, repeated);
    }
    if (editor->colourEdit && (g_PadPressed & kPadR2)) {
        PickColour(editor);
    }
}
