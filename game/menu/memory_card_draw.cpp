// The memory-card menu's screen: the left menu's labels and cursor, the
// message box, the three slot rows and the background, with the message
// and the rows' text over them. Everything of the screen lies in entry 0 of
// ordering table 0, queued so that the background is drawn first; the
// message is queued before it (so above it), and the rows' large-font text
// goes into ordering table 1, drawn after the whole of table 0.
#include "game/menu/memory_card_local.h"

#include "game/draw/draw_2d.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/menu_widgets.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"

#include <stdio.h>

enum {
    kLabelClut = 0x7F40,
    kMessageClut = 0x7F81,
    kRowTextClutIndex = 601, // the sprite font's palette, 0x7F81
    kRowTextStyle = 0x80 | 2,
    kScreenLayer = 73,
    kLabelHeight = 24,
    kMenuLabelX = 36,
    kMenuRowY = 56,
    kMenuRowStep = 32,
    kCursorX = 20,
    kHintSaveOnly = 4,
    kHintSaveAndLoad = 5,
    kColumnHeadY = 184,
    kSlotRowY = 216,
    kSlotRowBoxX = 62,
    kSlotRowBoxY = 208,
    kSlotRowStep = 48,
    kHighlightX = 60,
    kHighlightY = 204,
    kMessageX = 96,
    kMessageY = 64,
    kMessageImageWidth = 108,
    // The message box: a white frame round a black face, kept inside the
    // 320-wide display (229 wide it would reach x 321); the face lies one
    // pixel in on the left and right, two at the top and bottom.
    kMessageBoxX = 92,
    kMessageBoxY = 58,
    kMessageBoxWidth = 228,
    kMessageBoxHeight = 68,
    kMessageFaceInsetX = 1,
    kMessageFaceInsetY = 2,
    kPromptCursorY = 96,
    kNameShown = 6,
    kNameCodeMax = 41,
};

static PacketTag *ScreenEntry(void)
{
    return g_DrawBuffer != nullptr && g_RenderState.primWrite != nullptr ? &g_DrawBuffer->ot0[0] : nullptr;
}

void DrawMemoryCardScreen(int32_t actionPhase, int32_t loadOffered, int32_t menuRow, int32_t slotCursor)
{
    PacketTag *entry = ScreenEntry();
    if (entry == nullptr) {
        return;
    }
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueSprite(entry, at, kMenuLabelX, kMenuRowY, 32, kLabelHeight, 160, 144, kLabelClut);
    if (loadOffered) {
        at = GameQueueSprite(entry, at, kMenuLabelX, kMenuRowY + kMenuRowStep, 36, kLabelHeight, 204, 144,
                             kLabelClut);
    }
    const int32_t exitY = kMenuRowY + kMenuRowStep * (loadOffered ? 2 : 1);
    at = GameQueueSprite(entry, at, kMenuLabelX, exitY, 28, kLabelHeight, 208, 96, kLabelClut);
    at = GameQueueSprite(entry, at, 72, kColumnHeadY, 16, 16, 0, 200, kLabelClut);
    at = GameQueueSprite(entry, at, 104, kColumnHeadY, 52, 16, 16, 200, kLabelClut);
    at = GameQueueSprite(entry, at, 176, kColumnHeadY, 20, 16, 68, 200, kLabelClut);
    g_RenderState.primWrite = QueueDrawModePrim(entry, at, kScreenLayer);

    if (DrawMenuCursorArrow(kCursorX, kMenuRowY + kMenuRowStep * menuRow) == nullptr) {
        return;
    }
    DrawOptionHintBar(loadOffered ? kHintSaveAndLoad : kHintSaveOnly);
    DrawPadTypeHint();

    at = g_RenderState.primWrite;
    // The black face first, so that it lies over the white one.
    at = AddTilePrim(entry, at, kMessageBoxX + kMessageFaceInsetX, kMessageBoxY + kMessageFaceInsetY,
                     kMessageBoxWidth - 2 * kMessageFaceInsetX, kMessageBoxHeight - 2 * kMessageFaceInsetY, 0, 0, 0);
    at = AddTilePrim(entry, at, kMessageBoxX, kMessageBoxY, kMessageBoxWidth, kMessageBoxHeight, 255, 255, 255);
    for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
        at = DrawShadowedTile(entry, at, kSlotRowBoxX, kSlotRowBoxY + kSlotRowStep * slot);
    }
    if (actionPhase == kCardPhaseAction && slotCursor >= 0 && slotCursor < kSaveSlotCount) {
        at = AddTilePrim(entry, at, kHighlightX, kHighlightY + kSlotRowStep * slotCursor, 200, 40, 137, 255, 118);
    }
    at = AddTilePrim(entry, at, 0, 0, 320, 240, 133, 21, 14);
    g_RenderState.primWrite = at;
}

void DrawMemoryCardMessage(int32_t message)
{
    if (message < 1 || message > kCardMsgCount) {
        return;
    }
    const int32_t index = message - 1;
    PacketTag *entry = ScreenEntry();
    if (entry == nullptr) {
        return;
    }
    if (index >= kCardMsgLoaded && index <= kCardMsgFormatted) {
        const int32_t v = (index * 24 - 128) & 0xFF;
        g_RenderState.primWrite = GameQueueSprite(entry, g_RenderState.primWrite, kMessageX, kMessageY,
                                                  kMessageImageWidth, kLabelHeight, 0, v, kLabelClut);
        return;
    }
    const MemoryCardMessageLayout layout = GetMemoryCardMessageLayout();
    const MemoryCardMessageLine *lines = layout.rows[index];
    if (lines == nullptr) {
        return;
    }
    DrawSpriteString(kMessageX, kMessageY, lines[0].text, kMessageClut);
    const int64_t next = lines[0].continuation;
    if (next >= 1 && next < kMemoryCardMessageColumns) {
        DrawSpriteString(kMessageX, layout.columns[next], lines[1].text, kMessageClut);
    }
    if (index >= kCardMsgFormatPrompt && index < kCardMsgAccessing) {
        const int32_t x = (index & 1) != 0 ? 172 : 222;
        g_RenderState.primWrite =
            GameQueueSprite(entry, g_RenderState.primWrite, x, kPromptCursorY, 12, 24, 132, 72, kLabelClut);
    } else if (index == kCardMsgNewCard && (g_SceneTimer & 16) != 0) {
        g_RenderState.primWrite =
            GameQueueSprite(entry, g_RenderState.primWrite, 264, kPromptCursorY, 12, 24, 144, 72, kLabelClut);
    }
}

static void DrawRowText(int32_t x, int32_t slot, const char *text)
{
    DrawLargeText(x, kSlotRowY + kSlotRowStep * slot, text, kDraw2dNeutralColour, kDraw2dNeutralColour,
                  kDraw2dNeutralColour, kRowTextClutIndex, kRowTextStyle);
}

// The first six characters of the saved team name, blanks after its length.
static void FormatSaveName(const SaveHeaderRow *row, char *text)
{
    static const char kAlphabet[] = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?@";
    const uint32_t length = row->nameLength < (uint32_t)kNameShown ? row->nameLength : (uint32_t)kNameShown;
    for (uint32_t i = 0; i < kNameShown; i++) {
        const uint8_t code = row->nameChars[i];
        text[i] = i >= length ? ' ' : code > kNameCodeMax ? '?' : kAlphabet[code];
    }
    text[kNameShown] = ' ';
    text[kNameShown + 1] = '/';
    text[kNameShown + 2] = '\0';
}

void DrawMemoryCardSaveRows(const MemoryCardMenuState *state)
{
    if (g_DrawBuffer == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    PacketTag *const screenTable = g_RenderState.currentOt;
    g_RenderState.currentOt = g_DrawBuffer->ot1;
    for (int32_t slot = 0; slot < kSaveSlotCount; slot++) {
        char text[kSaveTimeTextSize + 8];
        const SaveHeaderRow *row = &state->rows[slot];
        if ((state->slotMask >> slot) & 1u) {
            snprintf(text, sizeof text, "%1d /", (int)(slot + 1));
            DrawRowText(72, slot, text);
            FormatSaveName(row, text);
            DrawRowText(104, slot, text);
            char time[kSaveTimeTextSize];
            DrawRowText(176, slot, FormatSaveElapsedTime(time, row->ticks));
        } else if ((state->slotMask >> (kSaveScanBadShift + slot)) & 1u) {
            snprintf(text, sizeof text, "%1d /", (int)(slot + 1));
            DrawRowText(72, slot, text);
            DrawRowText(136, slot, "FILE ERROR");
        } else if (state->actionPhase == kCardPhaseAction && state->freeBlocks > 0 && state->page == kCardPageReady) {
            snprintf(text, sizeof text, "%1d /", (int)(slot + 1));
            DrawRowText(72, slot, text);
            DrawRowText(144, slot, state->chosenAction == 1 ? "NO FILE" : "NEW FILE");
        } else {
            snprintf(text, sizeof text, "%1d /        /", (int)(slot + 1));
            DrawRowText(72, slot, text);
        }
    }
    g_RenderState.currentOt = screenTable;
}

void DrawMemoryCardMenu(const MemoryCardMenuState *state)
{
    // The message and the rows first: the screen's background is queued
    // last, so that it lies beneath all of them.
    if (state->message != kMemoryCardMessageNone) {
        DrawMemoryCardMessage(state->message);
    }
    DrawMemoryCardSaveRows(state);
    DrawMemoryCardScreen(state->actionPhase, state->loadOffered, state->menuRow, state->slotCursor);
}
