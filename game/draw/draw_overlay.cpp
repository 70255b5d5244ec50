// The menu's dot-pattern overlay: a 6 x 8 grid of 4 x 8 dots from one row
// of the pattern table, plus a fixed strip of sixteen dots, all one sprite
// from the menu page.
#include "game/data/game_data.h"
#include "game/draw/draw_2d_local.h"
#include "game/race/race_state.h"

enum {
    kOverlayFirstAnimatedRow = 2,
    kOverlayLastAnimatedRow = 71,
    kOverlayStepFrames = 6,
    kOverlayDotU = 252,
    kOverlayDotW = 4,
    kOverlayDotH = 8,
    kOverlayClutIndex = 580,
    kOverlayGridX = 34,
    kOverlayGridY = 336,
    kOverlayStripDots = 16,
    kOverlayStripX = 76,
    kOverlayStripStep = 5,
    kOverlayStripY = 51,
    kOverlayPage = 57,
};

// The animation's row; it starts at the first animated row.
static int32_t s_overlayFrame = kOverlayFirstAnimatedRow;

// The row this call shows, or -1 for none; steps the animation.
static int32_t OverlayRow(int32_t pattern)
{
    if (pattern == 1 || pattern == 2) {
        return pattern - 1;
    }
    if (pattern >= 0) {
        return -1;
    }
    if (g_AnimTimer % kOverlayStepFrames == 0) {
        const int32_t next = s_overlayFrame + 1;
        s_overlayFrame = next > kOverlayLastAnimatedRow ? kOverlayFirstAnimatedRow : next;
    }
    if (s_overlayFrame < 0 || s_overlayFrame >= kMenuOverlayPatternRows ||
        g_MenuOverlayPatternTable[s_overlayFrame][kMenuOverlayEndByte] != 0) {
        s_overlayFrame = kOverlayFirstAnimatedRow;
    }
    return s_overlayFrame;
}

static bool OverlayDot(PacketTag *entry, int32_t x, int32_t y)
{
    return Draw2dGlyph(entry, x, y, kOverlayDotW, kOverlayDotH, kOverlayDotU, 0, Draw2dClutWord(kOverlayClutIndex),
                       kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, true, true);
}

void DrawBitPatternOverlay(int32_t pattern)
{
    const int32_t row = OverlayRow(pattern);
    if (row < 0 || g_RenderState.currentOt == nullptr) {
        return;
    }
    PacketTag *entry = &g_RenderState.currentOt[1];
    const uint8_t *bytes = g_MenuOverlayPatternTable[row];
    bool room = true;
    for (int32_t i = 0; i < kMenuOverlayPatternBytes && room; i++) {
        for (int32_t bit = 7; bit >= 0 && room; bit--) {
            if ((bytes[i] >> bit & 1) != 0) {
                room = OverlayDot(entry, kOverlayGridX + kOverlayDotW * (7 - bit), kOverlayGridY + kOverlayDotH * i);
            }
        }
    }
    for (int32_t k = 0; k < kOverlayStripDots && room; k++) {
        room = OverlayDot(entry, kOverlayStripX + kOverlayStripStep * k, kOverlayStripY);
    }
    Draw2dCloseMode(entry, kOverlayPage);
}
