// Screen 9: the team name keyboard. Eleven keys a row over four rows: keys
// 0..41 enter their character, 42 deletes the last one, 43 ends. The
// spinning letter above shows the key under the cursor; the name's texture
// is uploaded when the screen hands back to the hub.
#include "game/menu/design_local.h"
#include "game/menu/design_mode.h"

#include "game/draw/draw_2d.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/sound/sound_cues.h"

// kKeysFirstDrawn and kEndKeysFirstDrawn are the panel slide values that must be reached before
// the glyph keys, and then the delete and end keys, are drawn, so the keyboard fills in while it
// slides.
enum {
    kKeyCount = kTeamNameColumns * kTeamNameRows,
    kDirections = kPadUp | kPadDown | kPadLeft | kPadRight,
    kKeysFirstDrawn = 17,
    kEndKeysFirstDrawn = 19,
    kCursorX = 84,
    kKeyPitch = 12,
    kKeyRowPitch = 24,
    kKeyboardY = 300,
    kKeyboardSlideDrop = 8,
    kNameX = 86,
    kNameY = -30, // above the keyboard
    kMarkerX = 83,
    kEndKeysX = 218,
    kGlyphSheetRowLength = 32,
    kGlyphSheetV0 = 24,
    kGlyphSheetV1 = 40,
    kCursorGrey = 64,
    kScriptForward = 1,
    kScriptLeaving = -2,
};

// Glyphs on a keyboard row: row 0 stops before the space.
static const int32_t s_rowGlyphs[kTeamNameRows] = {10, 11, 11, 11};

// An out-of-range cursor restarts at key 0. With the name full, left or right toggles between
// delete and end (any other key goes to delete), and up or down does nothing. Otherwise rows and
// columns wrap, and only the first of up, down, left, right in the set is used. With eleven
// columns and four rows, key 10 going right becomes key 0, and key 11 going up becomes key 33.
int32_t MoveTeamNameCursor(int32_t cursor, uint16_t directions, int32_t length)
{
    if ((uint32_t)cursor >= kKeyCount) {
        cursor = 0;
    }
    if (length >= kTeamNameMaxLength) {
        if (directions & (kPadLeft | kPadRight)) {
            return cursor == kTeamNameKeyDelete ? kTeamNameKeyEnd : kTeamNameKeyDelete;
        }
        return cursor;
    }
    int32_t row = cursor / kTeamNameColumns;
    int32_t column = cursor % kTeamNameColumns;
    if (directions & kPadUp) {
        row = (row + kTeamNameRows - 1) % kTeamNameRows;
    } else if (directions & kPadDown) {
        row = (row + 1) % kTeamNameRows;
    } else if (directions & kPadLeft) {
        column = (column + kTeamNameColumns - 1) % kTeamNameColumns;
    } else if (directions & kPadRight) {
        column = (column + 1) % kTeamNameColumns;
    }
    return row * kTeamNameColumns + column;
}

// The sheet glyph of a character code: none for the space; "?" for a code
// past the alphabet.
static int32_t GlyphOfCode(int32_t code)
{
    if ((uint32_t)code > kTeamNameCodeMax) {
        code = kTeamNameCodeUnknown;
    }
    if (code == kTeamNameCodeSpace) {
        return -1;
    }
    return code > kTeamNameCodeSpace ? code - 1 : code;
}

// Each sheet row holds kGlyphSheetRowLength cells. Glyph 33, for example, is cell 1 of the second
// row: u = picture.w, v = kGlyphSheetV1.
static void DrawGlyph(int32_t glyph, int32_t x, int32_t y, int32_t level)
{
    MenuSheetPicture picture = g_TeamNameKeyGlyph;
    const int32_t cell = glyph % kGlyphSheetRowLength;
    picture.u = (uint8_t)(cell * picture.w);
    picture.v = glyph < kGlyphSheetRowLength ? kGlyphSheetV0 : kGlyphSheetV1;
    DrawDesignPicture(picture, x, y, level);
}

// Step 0 resets the slide and draws nothing. Otherwise the top drops by kKeyboardSlideDrop for
// each unit the slide is short of kTeamNameSlideMax, and the parts appear in stages as the slide
// grows.
void DrawTeamNameEntry(TeamNameState *teamName, int32_t step, int32_t cursor)
{
    if (teamName == nullptr) {
        return;
    }
    if (step == 0) {
        teamName->panelSlide = 0;
        return;
    }
    DesignSlideBefore(&teamName->panelSlide, step);
    const int32_t slide = teamName->panelSlide;
    const int32_t top = kKeyboardY + kKeyboardSlideDrop * (kTeamNameSlideMax - slide);
    // A character key's index is its code. Its glyph is redrawn at full level inside a one-key
    // box. The delete and end keys get a wider box at kEndKeysX, one key row apart.
    if (slide > 0 && (uint32_t)cursor < kKeyCount) {
        const int32_t x = cursor % kTeamNameColumns * kKeyPitch + kCursorX;
        const int32_t y = cursor / kTeamNameColumns * kKeyRowPitch + top;
        if (cursor < kTeamNameKeyDelete) {
            const int32_t glyph = GlyphOfCode(cursor);
            if (slide >= kKeysFirstDrawn && glyph >= 0) {
                DrawGlyph(glyph, x + 2, y, 255);
            }
            DrawMenuCursorBox(x, y - 2, kKeyPitch, 20, 0);
        } else {
            DrawMenuCursorBox(kEndKeysX, (cursor - kTeamNameKeyDelete) * kKeyRowPitch + top, 32, 16, 0);
        }
    }
    if (slide >= kKeysFirstDrawn) {
        int32_t glyph = 0;
        for (int32_t row = 0; row < kTeamNameRows; row++) {
            // glyph keeps counting across rows, so each row starts where the previous one stopped;
            // row 0 draws glyphs 0 to 9, and row 1 starts at 10.
            for (int32_t k = 0; k < s_rowGlyphs[row]; k++, glyph++) {
                DrawGlyph(glyph, k * kKeyPitch + kNameX, row * kKeyRowPitch + top, kDesignGreyLevel);
            }
        }
    }
    if (slide >= kEndKeysFirstDrawn) {
        DrawDesignPicture(g_TeamNameDeleteKey, kEndKeysX, top, kDesignGreyLevel);
        DrawDesignPicture(g_TeamNameEndKey, kEndKeysX, top + kKeyRowPitch, kDesignGreyLevel);
    }
    if (slide > 0) {
        const int32_t length = TeamNameLength();
        for (int32_t i = 0; i < length; i++) {
            const int32_t glyph = GlyphOfCode(g_TeamNameChars[i]);
            if (glyph >= 0) {
                DrawGlyph(glyph, kNameX + kKeyPitch * i, top + kNameY, kDesignGreyLevel);
            }
        }
        PacketTag *entry = DesignEntry();
        // The underline marks where the next character goes. It is hidden once the name is full,
        // and skipped when DesignEntry returns null.
        if (length < kTeamNameMaxLength && entry != nullptr) {
            DrawSolidRect(entry, kMarkerX + kKeyPitch * length, top + kNameY + 17, 10, 2, kCursorGrey, 255,
                          kCursorGrey, kDraw2dBlendNone);
        }
    }
    DesignSlideAfter(&teamName->panelSlide, step, kTeamNameSlideMax);
}

// Uses the pad's auto-repeat and ignores input while GameMenuCursorAnim is not negative. A real
// move sets it and restarts the letter's spin from kTeamNameSpinAngle toward 0.
static void MoveKeyboardCursor(int32_t length)
{
    const uint16_t directions = g_PadPressedRepeat & kDirections;
    if (directions == 0 || GameMenuCursorAnim >= 0) {
        return;
    }
    const int32_t moved = MoveTeamNameCursor(GameMenuCursor, directions, length);
    if (moved == GameMenuCursor) {
        return;
    }
    GameMenuCursor = moved;
    GameMenuCursorAnim = moved;
    g_MenuViewAngle = kTeamNameSpinAngle;
    g_MenuViewAngleTarget = 0;
    PlaySoundCue(kDesignCueMove);
}

// The freed slot is reset to the space code before the length shrinks. An empty name is left
// untouched and plays no cue.
static void DeleteLast(int32_t length)
{
    if (length <= 0) {
        return;
    }
    g_TeamNameChars[length - 1] = kTeamNameCodeSpace;
    g_TeamNameLength = (uint8_t)(length - 1);
    PlaySoundCue(kDesignCueEdit);
}

// Keys up to kTeamNameCodeMax append a character unless the name is full, and typing the last
// allowed one jumps the cursor to end. Any other key except delete acts as end: it plays the back
// cue, sends the view toward its maximum offset and sets GameMenuBusy for later frames.
static void ConfirmKey(int32_t length)
{
    const int32_t key = GameMenuCursor;
    if (key <= kTeamNameCodeMax) {
        if (length >= kTeamNameMaxLength) {
            return;
        }
        g_TeamNameChars[length] = (uint8_t)key;
        g_TeamNameLength = (uint8_t)(length + 1);
        PlaySoundCue(kDesignCueAccept);
        if (length + 1 == kTeamNameMaxLength) {
            GameMenuCursor = kTeamNameKeyEnd;
            GameMenuCursorAnim = kTeamNameKeyEnd;
        }
    } else if (key == kTeamNameKeyDelete) {
        DeleteLast(length);
    } else {
        PlaySoundCue(kDesignCueBack);
        g_MenuViewOffsetTarget = kMenuViewOffsetMax;
        GameMenuBusy = 1;
    }
}

void UpdateTeamNameScreen(void)
{
    TeamNameState *n = MenuTeamName();
    if ((uint32_t)GameMenuCursor >= kKeyCount) {
        GameMenuCursor = 0;
    }
    DrawTeamNameCharModel(n);
    // While busy, the screen runs its leaving script and draws with step -1. Only when the view
    // offset reaches its maximum does it clear the script progress, return to the design-mode hub
    // and upload the name's texture.
    if (GameMenuBusy > 0) {
        MenuBeginExit(kMenuScreenTeamName);
        RunTimedDrawScript(ScriptOf(g_NativeTeamNameScreenScript), &g_UiScriptProgress, kScriptLeaving);
        DrawTeamNameEntry(n, -1, GameMenuCursor);
        if (g_MenuViewOffset >= kMenuViewOffsetMax) {
            GameMenuBusy = 0;
            g_UiScriptProgress = 0;
            g_UiScriptProgress2 = 0;
            MenuActivateScreen(kMenuScreenDesignMode);
            UploadTeamNameTexture(g_TeamNameChars, TeamNameLength());
        }
        return;
    }
    RunTimedDrawScript(ScriptOf(g_NativeTeamNameScreenScript), &g_UiScriptProgress, kScriptForward);
    DrawTeamNameEntry(n, 1, GameMenuCursor);
    // The length is read once, so both the cursor move and the key see the length from before this
    // frame's key.
    const int32_t length = TeamNameLength();
    MoveKeyboardCursor(length);
    // Confirm wins over cancel, and cancel deletes the last character from any key.
    if (g_PadPressed & kDesignConfirm) {
        ConfirmKey(length);
    } else if (g_PadPressed & kDesignCancel) {
        DeleteLast(length);
    }
}
