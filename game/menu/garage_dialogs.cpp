// The garage dialogs' drawings: the tire compound slider, the
// transmission choice and the paint palette. Within each, what is queued
// last in an entry is drawn first, so the frames and backgrounds come
// after the markers and swatches that lie on them.
#include "game/menu/car_panels.h"

#include "game/data/garage_data.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"

// Positions are screen pixels. The slider frame spans x 184..247, and the palette rows start low
// and are lifted by the slide offset computed in DrawPaintColorPalette.
enum {
    kSliderLockedBright = 255,
    kSliderLockedDim = 96,
    kSliderTop = 76,
    kSliderBottom = 132,
    kSliderLower = 8,     // the right marker sits this much lower
    kSliderTickFirst = 88,
    kSliderTickPitch = 16,
    kSliderTickLength = 3,
    kSliderFrameX = 184,
    kSliderFrameY = 72,
    kSliderFrameSize = 64,
    kSliderFrameGrey = 128,
    kSliderGridGrey = 48,
    kSliderFillGrey = 16,
    kSliderRampGrey = 64,
    kBlendAdd = 41,
    kChoiceAutomaticX = 184,
    kChoiceManualX = 218,
    kChoiceY = 104,
    kChoiceSize = 32,
    kChoiceLabelY = 112,
    kChoiceAutomaticLabelX = 194,
    kChoiceManualLabelX = 227,
    kPaletteFirstDrawn = 11,
    kPaletteRise = 15,
    kPaletteRiseSteps = 10,
    kPaletteCursorX = 156,
    kPaletteCursorY = 524,
    kPaletteFrameX = 158,
    kPaletteFrameY = 526,
    kPaletteFrameWidth = 146,
    kPaletteFrameHeight = 20,
    kPaletteSwatchX = 159,
    kPaletteSwatchY = 528,
    kPaletteSwatchWidth = 8,
    kPaletteSwatchHeight = 16,
    kPaletteFrameGrey = 128,
};

// Marker x for each compound. Compound 0 sits at the frame's right edge (184 + 64 - 1 = 247) and
// the last one at its left edge, 184.
const int16_t s_tireCompoundX[kTireCompoundCount] = {247, 231, 215, 199, 184};

// Swatch i is drawn at x 159 + 8 * i, and the cursor for colour i at 156 + 8 * i. The 14-pixel
// cursor box therefore straddles its 8-pixel swatch.
const CarPanelRgb g_PaintColorTable[kPaintColourCount] = {
    {152, 152, 120}, {0, 32, 64},    {160, 128, 16}, {144, 144, 144}, {152, 80, 32},  {48, 56, 64},
    {16, 112, 40},   {128, 48, 32},  {64, 80, 128},  {136, 32, 32},   {36, 48, 88},   {160, 56, 56},
    {24, 24, 24},    {136, 72, 120}, {40, 48, 32},   {152, 136, 72},  {96, 128, 144}, {88, 104, 72},
};

// Returns null when there is no draw buffer; every caller then skips its drawing.
static PacketTag *MenuEntry(void)
{
    return g_DrawBuffer != nullptr ? &g_DrawBuffer->ot0[0] : nullptr;
}

// A marker beside the compound's x: a vertical line, three ticks and a
// triangle, pointing left (side -1) or right (+1, lower).
static void DrawSliderMarker(PacketTag *entry, int32_t x, int32_t side, int32_t green)
{
    // The line sits one pixel off the compound's x toward the side. A right marker is also dropped
    // 8 pixels: x 215, side +1 gives a line at x 216 from y 84 to 140.
    const int32_t lx = x + side, drop = side > 0 ? kSliderLower : 0;
    DrawLine(entry, lx, kSliderTop + drop, lx, kSliderBottom + drop, 0, green, 0, kDraw2dBlendNone);
    // Ticks sit at y 88, 104 and 120 (plus the drop) and run 3 pixels outward.
    for (int32_t k = 0; k < 3; k++) {
        const int32_t y = kSliderTickFirst + drop + kSliderTickPitch * k;
        DrawLine(entry, lx, y, lx + side * kSliderTickLength, y, 0, green, 0, kDraw2dBlendNone);
    }
    // mid is (76 + 132) / 2 = 104 plus the drop. The triangle's tip points 8 pixels outward, and
    // its 12-pixel-tall base sits 2 pixels out.
    const int32_t mid = (kSliderTop + kSliderBottom) / 2 + drop;
    DrawFlatTriangle(entry, lx + side * 8, mid, lx + side * 2, mid - 6, lx + side * 2, mid + 6, 0, green, 0, 0,
                     kDraw2dBlendNone);
}

void DrawTireCompoundSlider(CustomizeState *customize, int32_t compound, int32_t locked)
{
    PacketTag *entry = MenuEntry();
    if (customize == nullptr || entry == nullptr) {
        return;
    }
    // The unsigned cast also sends negative compounds to the last one.
    const uint32_t c = (uint32_t)compound < kTireCompoundCount ? (uint32_t)compound : kTireCompoundCount - 1;
    int32_t green;
    if (locked != 0) {
        // When locked, bit 1 of the animation timer switches the green between 255 and 96 every
        // two frames. When unlocked, the pulse phase advances and wraps at 4096.
        green = (g_AnimTimer & 2) != 0 ? kSliderLockedDim : kSliderLockedBright;
    } else {
        green = MenuPulseGreen(customize->pulsePhase);
        customize->pulsePhase = (customize->pulsePhase + kMenuPulseStep) & 0xFFF;
    }
    const int32_t x = s_tireCompoundX[c];
    // The edge compounds get one marker each: the leftmost gets no left marker, and compound 0
    // gets no right marker. Both omitted markers would fall outside the frame.
    if (c < kTireCompoundCount - 1) {
        DrawSliderMarker(entry, x, -1, green);
    }
    if (c > 0) {
        DrawSliderMarker(entry, x, 1, green);
    }
    const int32_t x0 = kSliderFrameX, y0 = kSliderFrameY, size = kSliderFrameSize;
    DrawRectOutline(entry, x0, y0, size, size, kSliderFrameGrey, kSliderFrameGrey, kSliderFrameGrey,
                    kDraw2dBlendNone);
    // For k = 1..3 this draws additive lines at x 199, 215 and 231, the inner compounds'
    // positions; the edge positions coincide with the outline.
    for (int32_t k = 1; k < kTireCompoundCount - 1; k++) {
        const int32_t gx = s_tireCompoundX[kTireCompoundCount - 1 - k];
        DrawLine(entry, gx, y0, gx, y0 + size - 1, kSliderGridGrey, kSliderGridGrey, kSliderGridGrey, kBlendAdd);
    }
    // The grey ramp covers the frame's lower-right half and is blended additively over the fill.
    DrawFlatTriangle(entry, x0, y0 + size - 1, x0 + size - 1, y0 + size - 1, x0 + size - 1, y0, kSliderRampGrey,
                     kSliderRampGrey, kSliderRampGrey, 1, kBlendAdd);
    // The fill is queued last, so it is drawn first and lies under the ramp, grid and markers.
    DrawSolidRect(entry, x0, y0, size, size, kSliderFillGrey, kSliderFillGrey, kSliderFillGrey, kDraw2dBlendNone);
}

void DrawTransmissionChoice(int32_t value, FrameContext *draw, int32_t locked)
{
    if (draw == nullptr || g_DrawBuffer == nullptr) {
        return;
    }
    // Draws into the context passed in rather than MenuEntry's buffer, but still needs a current
    // draw buffer.
    PacketTag *entry = &draw->ot0[0];
    // Any nonzero value selects the manual box.
    DrawMenuCursorBox(value != 0 ? kChoiceManualX : kChoiceAutomaticX, kChoiceY, kChoiceSize, kChoiceSize,
                      locked != 0);
    const int32_t labelX[kTransmissionLabelCount] = {kChoiceAutomaticLabelX, kChoiceManualLabelX};
    for (int32_t i = 0; i < kTransmissionLabelCount; i++) {
        const GaragePiece &label = g_TransmissionLabels[i];
        DrawSprite(entry, labelX[i], kChoiceLabelY, label.width, label.height, label.u, label.v,
                   kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kGarageSheetClut, 1, 0,
                   kGarageSheetPage);
    }
    // The buttons are queued after the labels, so they are drawn beneath them.
    GameDrawMenuButton(kChoiceAutomaticX, kChoiceY, kChoiceSize, kChoiceSize, 0, 0, 0);
    GameDrawMenuButton(kChoiceManualX, kChoiceY, kChoiceSize, kChoiceSize, 0, 0, 0);
}

int32_t DrawPaintColorPalette(PaintColorState *paint, int32_t *slide, int32_t step)
{
    if (paint == nullptr || slide == nullptr) {
        return 0;
    }
    // The slide is clamped to 0..kPaintPaletteSlideMax before anything is drawn, so repeated steps
    // can't overrun either end.
    int32_t s = *slide + step;
    s = s < 0 ? 0 : s > kPaintPaletteSlideMax ? kPaintPaletteSlideMax : s;
    *slide = s;
    PacketTag *entry = MenuEntry();
    if (s >= kPaletteFirstDrawn && entry != nullptr) {
        // The palette appears from slide 11 and rises 15 pixels per step for at most 10 steps. At
        // s = 14, rise is 3 and off is -45; from s = 21 on, off stays at -150.
        const int32_t rise = s - kPaletteFirstDrawn < kPaletteRiseSteps ? s - kPaletteFirstDrawn : kPaletteRiseSteps;
        const int32_t off = -kPaletteRise * rise;
        // An out-of-range colour is shown as the last one.
        const uint32_t c = (uint32_t)paint->colour < kPaintColourCount ? (uint32_t)paint->colour
                                                                        : kPaintColourCount - 1;
        const int32_t green = MenuPulseGreen(paint->pulsePhase);
        paint->pulsePhase = (paint->pulsePhase + kMenuPulseStep) & 0xFFF;
        const CarPanelRgb &chosen = g_PaintColorTable[c];
        // With colour 2, cx is 172. The 14x24 outline surrounds an 11x22 fill in the chosen
        // colour, both queued before the frame and swatches so they lie on top.
        const int32_t cx = kPaletteCursorX + kPaletteSwatchWidth * (int32_t)c;
        DrawRectOutline(entry, cx, kPaletteCursorY + off, 14, 24, 0, green, 0, kDraw2dBlendNone);
        DrawSolidRect(entry, cx + 1, kPaletteCursorY + 1 + off, 11, 22, chosen.r, chosen.g, chosen.b,
                      kDraw2dBlendNone);
        DrawRectOutline(entry, kPaletteFrameX, kPaletteFrameY + off, kPaletteFrameWidth, kPaletteFrameHeight,
                        kPaletteFrameGrey, kPaletteFrameGrey, kPaletteFrameGrey, kDraw2dBlendNone);
        for (int32_t i = 0; i < kPaintColourCount; i++) {
            const CarPanelRgb &swatch = g_PaintColorTable[i];
            DrawSolidRect(entry, kPaletteSwatchX + kPaletteSwatchWidth * i, kPaletteSwatchY + off,
                          kPaletteSwatchWidth, kPaletteSwatchHeight, swatch.r, swatch.g, swatch.b,
                          kDraw2dBlendNone);
        }
    }
    // Returns 1 only once the slide has reached its maximum, and 0 on null input.
    return s > kPaintPaletteSlideMax - 1;
}
