/*
 * Draws the menu's shared widgets through the current draw buffer, and does nothing when there is
 * none. The level widgets keep a level in caller-owned state. Each call steps that level once
 * through MenuWidgetStepLevel and draws from the returned value, so they animate only when called
 * every frame. The cursor box keeps its own pulse phase in this file, which
 * ResetMenuButtonAnimation resets. The cursor arrow, the hint bar and the controller hint append
 * sprites at g_RenderState.primWrite and store the advanced pointer back, so later queuing carries
 * on after them.
 */
#include "game/menu/menu_widgets.h"

#include "game/draw/draw_2d.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"

#include <string.h>

enum {
    kOtBackmost = 703,
    kArrowWidth = 16,
    kArrowHeight = 32,
    kArrowClut = 602,
    kArrowFlags = 25,
    kArrowY = 281,
    kArrowLoweredY = 324,
    kArrowRightBase = 447,
    kBurstBlend = 96,
    kPlateClut = 527,
    kPlatePage = 28,
    kHintClutWord = 0x7F40,
    kHintDrawMode = 63,
    kHintY = 384,
    kHintHeight = 24,
    kBracketWidth = 12,
    kPadHintY = 416,
    kButtonOutlineGrey = 180,
};

const uint16_t g_MenuLightBurstBandY[kLightBurstBands] = {
    170, 170, 171, 172, 174, 177, 180, 184, 189, 194, 200, 206, 213, 221, 229, 238, 247,
    257, 268, 279, 291, 303, 316, 330, 344, 359, 374, 390, 407, 424, 442, 460, 479,
};
// Each band's inset from both sides: a band spans x to kScreenWidth - x, so the bands widen from
// 48 pixels in down to full width.
const uint16_t g_MenuLightBurstBandX[kLightBurstBands] = {
    48, 48, 48, 48, 48, 47, 47, 46, 46, 45, 44, 43, 42, 41, 39, 38, 37,
    35, 33, 32, 30, 28, 26, 24, 22, 19, 17, 14, 12, 9,  6,  4,  0,
};
// Per caption: texture u and v, the width in pixels, and the advance from the text's start to the
// closing bracket.
const OptionHintCaption g_OptionHintCaptions[kOptionHintCaptionCount] = {
    {0, 72, 60, 64},   {64, 72, 136, 140}, {0, 96, 116, 120},
    {100, 120, 56, 60}, {160, 144, 32, 36}, {160, 144, 80, 82},
};
// The y term is twice x and z, so every menu view is stretched vertically.
const GteVector g_MenuViewScale = {4096, 8192, 4096, 0};
const GteVector g_TeamNameCharScale = {384, 384, 384, 0};
const GteVector g_MenuCarPivotOffset = {0, 0, 42, 0};

// One phase shared by every cursor box; it advances once per call, so two boxes drawn in a frame
// advance it twice.
static int32_t s_cursorPulsePhase;

// A positive step returns the level before growing it, so a widget opening from 0 draws nothing on
// its first frame. Example: level 24, step 3, maximum 25 draws 24 and stores 25. Level 2, step -3
// stores and draws 0. A negative stored level counts as 0.
int32_t MenuWidgetStepLevel(int32_t *level, int32_t step, int32_t maximum)
{
    if (step == 0) {
        *level = 0;
        return 0;
    }
    if (*level < 0) {
        *level = 0;
    }
    if (step > 0) {
        const int32_t drawn = *level;
        *level = *level > maximum - step ? maximum : *level + step;
        return drawn;
    }
    *level = *level < -step ? 0 : *level + step;
    return *level;
}

int32_t MenuPulseGreen(int32_t phase)
{
    // Masking keeps the angle within one turn. Phase 1024 is a quarter turn, where rsin gives
    // 4096, so green is 191 + 64 = 255.
    return 191 + rsin(phase & 0xFFF) / 64;
}

static PacketTag *MenuEntry(int32_t index)
{
    return g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[index] : nullptr;
}

static void DrawArrow(PacketTag *entry, int32_t x, int32_t y, int32_t u, int32_t flash, int32_t green)
{
    DrawSprite(entry, x, y, kArrowWidth, kArrowHeight, u, 184, kDraw2dNeutralColour, kDraw2dNeutralColour,
               kDraw2dNeutralColour, kArrowClut, 1, 0, kArrowFlags);
    // Queued after the arrow, so drawn beneath it: the green shows through
    // the arrow's transparent pixels.
    if (flash != 0) {
        DrawSolidRect(entry, x, y, kArrowWidth, kArrowHeight, 0, green, 0, kDraw2dBlendNone);
    }
}

void DrawBrowseArrows(BrowseArrowsState *arrows, int32_t step, int32_t lowered, int32_t flashLeft,
                      int32_t flashRight)
{
    if (arrows == nullptr) {
        return;
    }
    const int32_t level = MenuWidgetStepLevel(&arrows->level, step, kBrowseArrowsLevelMax);
    PacketTag *entry = MenuEntry(0);
    // Levels 1..10 draw nothing, so the arrows appear only once the level passes 10.
    if (level < kBrowseArrowsFirstDrawn || entry == nullptr) {
        return;
    }
    // e = min(level - 11, 10), so f runs from -25 at level 11 to 10 * 592 / 32 - 25 = 160 at level
    // 21 and holds there up to 25. The left arrow slides in from past the left edge, and the right
    // one, at 447 - f, moves from 472 in to 287.
    const int32_t e = level - kBrowseArrowsFirstDrawn < 10 ? level - kBrowseArrowsFirstDrawn : 10;
    const int32_t f = e * 592 / 32 - 25;
    const int32_t green = MenuPulseGreen(arrows->pulsePhase);
    // Advanced only on frames the arrows are drawn, so the pulse holds while they are hidden.
    arrows->pulsePhase = (arrows->pulsePhase + kMenuPulseStep) & 0xFFF;
    const int32_t y = lowered != 0 ? kArrowLoweredY : kArrowY;
    // Lowered, the left arrow sits 87 pixels further left: -113 at level 11, 72 when fully out.
    const int32_t left = lowered != 0 ? f - 88 : f - 1;
    DrawArrow(entry, left, y, 72, flashLeft, green);
    DrawArrow(entry, kArrowRightBase - f, y, 88, flashRight, green);
}

static void QueueBurstShade(PacketTag *entry, int32_t level)
{
    PolyG4Packet *quad = (PolyG4Packet *)RenderStateReserve(sizeof(PolyG4Packet));
    if (quad == nullptr) {
        return;
    }
    memset(quad, 0, sizeof *quad);
    SetPolyG4(quad);
    // The top two corners keep memset's zero, so the shade runs from black at y 40 to level / 5 at
    // the foot, 102 at the full level of 512.
    const uint8_t bottom = (uint8_t)(level / 5);
    quad->x0 = 0, quad->y0 = 40;
    quad->x1 = 319, quad->y1 = 40;
    quad->x2 = 0, quad->y2 = 479;
    quad->x3 = 319, quad->y3 = 479;
    quad->r2 = quad->g2 = quad->b2 = bottom;
    quad->r3 = quad->g3 = quad->b3 = bottom;
    AddPrim(entry, quad);
}

void DrawMenuLightBurst(struct MenuWidgetState *widgets, int32_t step)
{
    if (widgets == nullptr) {
        return;
    }
    const int32_t level = MenuWidgetStepLevel(&widgets->lightBurstLevel, step, kLightBurstLevelMax);
    PacketTag *entry = MenuEntry(kOtBackmost);
    if (level <= 0 || entry == nullptr) {
        return;
    }
    // Linked last, drawn first: the clip from x 72 governs the burst, and
    // the full clip queued first comes back after it.
    SetDrawClipRect(&g_RenderState, entry, 0, 0, kScreenWidth, kScreenHeight480);
    for (int32_t i = 0; i < kLightBurstBands; i++) {
        // Each line fans from (48 + 7i, 170) down to (10i, 480), blending from level * 11 / 256 at
        // the top to level * 75 / 256 at the foot: 22 and 150 at level 512.
        DrawGradientLine(entry, 48 + 7 * i, 170, 10 * i, 480, level * 11 / 256, level * 11 / 256,
                         level * 11 / 256, level * 75 / 256, level * 75 / 256, level * 75 / 256, kBurstBlend);
    }
    for (int32_t i = 0; i < kLightBurstBands; i++) {
        const int32_t row = g_MenuLightBurstBandY[i], x = g_MenuLightBurstBandX[i];
        // The band's grey follows the same ramp by row. At level 512, row 170 gives 22 and row 479
        // gives 22 + 128 = 150, matching the lines' ends.
        const int32_t grey = (level * (22 + (row - 170) * 128 / 309) / 512) & 0xFF;
        DrawSolidRect(entry, x, row, kScreenWidth - 2 * x, 2, grey, grey, grey, kBurstBlend);
    }
    QueueBurstShade(entry, level);
    SetDrawClipRect(&g_RenderState, entry, 72, 0, kScreenWidth, kScreenHeight480);
}

void DrawTimeAttackPlate(struct MenuWidgetState *widgets)
{
    if (widgets == nullptr) {
        return;
    }
    const int32_t level =
        MenuWidgetStepLevel(&widgets->plateLevel, widgets->plateDirection, kTimeAttackPlateLevelMax);
    PacketTag *entry = MenuEntry(0);
    if (level <= 0 || entry == nullptr) {
        return;
    }
    // The plate opens outward from rows 215 and 216. At level 12 it covers rows 203..228,
    // stretching the 24-row texture between v 56 and 80.
    const int32_t top = 215 - level, bottom = 216 + level;
    GameDrawTexturedQuad(entry, 76, top, 124, top, 76, bottom, 124, bottom, 204, 56, 252, 56, 204, 80, 252, 80,
                         kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kPlateClut, 1, 0,
                         kPlatePage);
}

void GameDrawMenuButton(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b)
{
    PacketTag *entry = MenuEntry(0);
    if (entry == nullptr) {
        return;
    }
    // Queued before the fill, so by the queue's reversed order the outline lies on top of it.
    DrawRectOutline(entry, x, y, width, height, kButtonOutlineGrey, kButtonOutlineGrey, kButtonOutlineGrey,
                    kDraw2dBlendNone);
    DrawSolidRect(entry, x, y, width, height, r, g, b, kDraw2dBlendNone);
}

void DrawMenuCursorBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t blink)
{
    // The shared phase advances on every call, including when blinking or when there is no draw
    // buffer.
    const int32_t green = blink != 0 ? ((g_AnimTimer & 2) != 0 ? 255 : 96) : MenuPulseGreen(s_cursorPulsePhase);
    s_cursorPulsePhase = (s_cursorPulsePhase + kMenuPulseStep) & 0xFFF;
    PacketTag *entry = MenuEntry(0);
    if (entry == nullptr) {
        return;
    }
    // The outer outline is one pixel wider on each side and two pixels taller at top and bottom.
    DrawRectOutline(entry, x - 1, y - 2, width + 2, height + 4, 0, green, 0, kDraw2dBlendNone);
    DrawRectOutline(entry, x, y, width, height, 0, green, 0, kDraw2dBlendNone);
}

void ResetMenuButtonAnimation(void)
{
    s_cursorPulsePhase = 0;
}

uint8_t *DrawMenuCursorArrow(int32_t x, int32_t y)
{
    PacketTag *entry = MenuEntry(0);
    if (entry == nullptr || g_RenderState.primWrite == nullptr) {
        return nullptr;
    }
    uint8_t *at = GameQueueSprite(entry, g_RenderState.primWrite, x, y, 12, 24, 224, 72, kHintClutWord);
    // Queued after the sprite, so the draw-mode primitive runs before it and selects its texture
    // page.
    at = QueueDrawModePrim(entry, at, kHintDrawMode);
    g_RenderState.primWrite = at;
    return at;
}

static uint8_t *QueueHintPiece(PacketTag *entry, uint8_t *at, int32_t x, int32_t width, int32_t u, int32_t v)
{
    return GameQueueSprite(entry, at, x, kHintY, width, kHintHeight, u, v, kHintClutWord);
}

void DrawOptionHintBar(int32_t caption)
{
    PacketTag *entry = MenuEntry(0);
    // The unsigned cast makes negative captions fail the range test too.
    if ((uint32_t)caption >= kOptionHintCaptionCount || entry == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    uint8_t *at = g_RenderState.primWrite;
    // Caption 3 adds a 48-pixel piece from u 0, v 120 after its text. With width 56 and advance
    // 60, the pieces sit at x 90, 106, 166 and 218.
    if (caption == 3) {
        const OptionHintCaption &piece = g_OptionHintCaptions[3];
        at = QueueHintPiece(entry, at, 90, kBracketWidth, 224, 120);
        at = QueueHintPiece(entry, at, 106, piece.width, piece.u, piece.v);
        at = QueueHintPiece(entry, at, 106 + piece.advance, 48, 0, 120);
        at = QueueHintPiece(entry, at, 158 + piece.advance, kBracketWidth, 236, 120);
    } else {
        const OptionHintCaption &piece = g_OptionHintCaptions[caption];
        // Other captions are centred. Caption 0 is 60 wide, so b = 114, the text starts at 130 and
        // the closing bracket sits at 130 + 64 = 194.
        const int32_t b = (288 - piece.width) / 2;
        at = QueueHintPiece(entry, at, b, kBracketWidth, 224, 120);
        at = QueueHintPiece(entry, at, b + 16, piece.width, piece.u, piece.v);
        at = QueueHintPiece(entry, at, b + 16 + piece.advance, kBracketWidth, 236, 120);
    }
    g_RenderState.primWrite = QueueDrawModePrim(entry, at, kHintDrawMode);
}

void DrawPadTypeHint(void)
{
    int32_t type = g_PadType;
    // The chosen type is stored even when nothing is drawn, so it becomes the fallback next time.
    if (type != kPadTypeDigital && type != kPadTypeTorvane) {
        type = g_PadValidation.lastShownType;
    }
    if (type != kPadTypeDigital && type != kPadTypeTorvane) {
        type = kPadTypeDigital;
    }
    g_PadValidation.lastShownType = (uint8_t)type;
    PacketTag *entry = MenuEntry(0);
    if (entry == nullptr || g_RenderState.primWrite == nullptr) {
        return;
    }
    // The two 8-pixel glyphs come from u 144 and 152 for the digital pad, or 160 and 168 for the
    // twist controller.
    const int32_t s = type == kPadTypeTorvane ? 160 : 144;
    uint8_t *at = g_RenderState.primWrite;
    at = GameQueueSprite(entry, at, 122, kPadHintY, 8, 16, s, 184, kHintClutWord);
    at = GameQueueSprite(entry, at, 146, kPadHintY, 8, 16, s + 8, 184, kHintClutWord);
    // The 144-wide strip is queued last, so it lies beneath the two glyphs.
    at = GameQueueSprite(entry, at, 88, kPadHintY, 144, 16, 0, 184, kHintClutWord);
    g_RenderState.primWrite = QueueDrawModePrim(entry, at, kHintDrawMode);
}
