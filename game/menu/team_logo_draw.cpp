// Drawing the logo editor: the pulse of colour 0, the faded palette and the
// uploads of canvas and palettes, then four panels (the zoomed canvas, the
// preview, the palette and, with colour edit on, the channels). The canvas
// quad shows the view's square of texels but never a texel past the
// canvas: near the right or lower edge it shows fewer and is shorter.
#include "game/menu/design_local.h"

#include "game/draw/draw_2d.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <string.h>

enum {
    kCanvasSlideMax = 25,
    kPaletteSlideMax = 16,
    kCanvasFirstDrawn = 10,
    kPreviewFirstDrawn = 14,
    kPaletteFirstDrawn = 8,
    kPaletteTitleFirstDrawn = 7,
    kPulseStep = 32,
    kCanvasX = 136,
    kCanvasWidth = 136,
    kCanvasHeight = 272,
    kCanvasFrameX = 135,
    kCanvasFrameW = 138, // around the 136 x 272 quad
    kCanvasFrameH = 276,
    kPreviewX = 48,
    kPreviewFrameX = 47,
    kPreviewWidth = 64,
    kPreviewHeight = 128,
    kPaletteY = 404,
    kPaletteSlideRise = 6,
    kSwatchX = 139,
    kSwatchW = 8,
    kSwatchH = 16,
    kChannelX = 8,
    kChannelY = 100,
    kChannelRowGap = 20,
    kGrey = 128,
    kFrameGrey = 180,
    kCanvasU = (656 - 640) * 4, // the canvas in its 4-bit texture page
    kCanvasV = 48,
    kCanvasPageX = 640,
    kSineSecond = 85,
    kSineThird = 170,
    kPadTypeTwist = 0x23,
};

// Red comes from bits 0..4, green from 5..9 and blue from 10..14; bit 15 is dropped, so 0x7C1F
// gives 31, 0, 31.
static void ChannelsOf(uint16_t colour, int32_t channels[3])
{
    for (int32_t c = 0; c < 3; c++) {
        channels[c] = colour >> (c * kTeamLogoChannelBits) & kTeamLogoChannelMax;
    }
}

static uint16_t FadeColour(uint16_t colour, int32_t fade)
{
    int32_t channels[3];
    ChannelsOf(colour, channels);
    // Each channel scales by fade / 256 and bit 15 is set, so even a colour faded to black never
    // becomes the all-zero transparent value; a fade of 128 turns 31 into 15.
    uint32_t faded = kTeamLogoColourSetBit;
    for (int32_t c = 0; c < 3; c++) {
        faded |= (uint32_t)(channels[c] * fade / 256) << (c * kTeamLogoChannelBits);
    }
    return (uint16_t)faded;
}

static int32_t PulseChannel(int32_t phase)
{
    // rsin gives -4096..4096 over a 4096-step turn; dividing by 128 and adding 32 maps that to
    // 0..64, and >> 3 gives a channel of 0..8 out of 31.
    return (rsin(phase & 0xFFF) / 128 + 32) >> 3;
}

// Colour 0 pulses, the faded palette follows the fade and everything goes
// into video memory.
static void PreparePalettes(TeamLogoEditorState *e)
{
    const int32_t p = e->pulsePhase;
    g_TeamLogoClut[0] = (uint16_t)(PulseChannel(p) | PulseChannel(p + kSineSecond) << 5 |
                                   PulseChannel(p + kSineThird) << 10 | kTeamLogoColourSetBit);
    // At 32 steps a frame on a 4096-step turn, one pulse takes 128 frames.
    e->pulsePhase = (p + kPulseStep) & 0xFFF;
    // The faded palette is built after the pulse, so entry 0 fades along with the rest.
    for (int32_t i = 0; i < kTeamLogoColourCount; i++) {
        e->fadedPalette[i] = FadeColour(g_TeamLogoClut[i], e->fade);
    }
    memcpy(e->paletteCopy, &g_TeamLogoClut[1], sizeof e->paletteCopy);
    RECT canvas = g_TeamLogoRect;
    // The canvas, the live palette and the faded palette go to video memory on every call past the
    // step-0 check, so edits show at once.
    LoadImage(&canvas, g_TeamLogoCanvas);
    UploadTeamLogoClut();
    RECT faded = e->fadedPaletteRect;
    LoadImage(&faded, e->fadedPalette);
}

TeamLogoQuadAxis TeamLogoCanvasAxis(int32_t viewSize, int32_t scroll, int32_t fullLength)
{
    TeamLogoQuadAxis axis{};
    // viewSize is clamped to kTeamLogoViewSizeZoomed..kTeamLogoViewSizeFull and scroll to 0..32,
    // so square is at least 272 / 8 = 34 and the divide below never sees 0.
    if (viewSize < kTeamLogoViewSizeZoomed) {
        viewSize = kTeamLogoViewSizeZoomed;
    }
    if (viewSize > kTeamLogoViewSizeFull) {
        viewSize = kTeamLogoViewSizeFull;
    }
    scroll = scroll < 0 ? 0 : scroll > kTeamLogoWindow ? kTeamLogoWindow : scroll;
    const int32_t square = viewSize / 8;
    // At the full view size the origin is 0 whatever the scroll; at 272 it is scroll * (full -
    // 272) / 272.
    axis.origin = scroll * (kTeamLogoViewSizeFull - viewSize) / kTeamLogoViewSizeZoomed;
    // Texels stop at the canvas edge and the length shrinks with them: square 34 and origin 32
    // leave 32 texels and 136 * 32 / 34 = 128 pixels.
    axis.texels = square < kTeamLogoSize - axis.origin ? square : kTeamLogoSize - axis.origin;
    axis.length = fullLength * axis.texels / square;
    return axis;
}

// A w x h screen rectangle showing texels (u, v) .. (u + tw - 1, v + th - 1)
// of the canvas through a palette. Corners name the last pixel and the last
// texel, so the far edge never samples the texel past the range.
static void DrawCanvasRect(PacketTag *entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
                           int32_t tw, int32_t th, int32_t clutIndex)
{
    const int32_t x1 = x + w - 1, y1 = y + h - 1, u1 = u + tw - 1, v1 = v + th - 1;
    // The texture page is at x 640, y 0, in 4-bit mode, with the palette supplying the colours.
    GameDrawTexturedQuad(entry, x, y, x1, y, x, y1, x1, y1, u, v, u1, v, u, v1, u1, v1, kGrey, kGrey, kGrey,
                         clutIndex, 1, 0, GetTPage(0, 0, kCanvasPageX, 0));
}

static void DrawCanvasQuad(PacketTag *entry, const TeamLogoEditorState *e, int32_t y)
{
    // Both axes use the same square, so over 136 x 272 pixels a texel is 4 wide and 8 tall at
    // square 34, matching the 4 x 8 steps of the cursor box in DrawCanvasPanel.
    const TeamLogoQuadAxis across = TeamLogoCanvasAxis(e->viewSize, e->scrollX, kCanvasWidth);
    const TeamLogoQuadAxis down = TeamLogoCanvasAxis(e->viewSize, e->scrollY, kCanvasHeight);
    // This is the faded palette, so the canvas follows editor->fade while the preview keeps full
    // colour.
    DrawCanvasRect(entry, kCanvasX, y, across.length, down.length, kCanvasU + across.origin,
                   kCanvasV + down.origin, across.texels, down.texels, DesignClutIndex(e->fadedPaletteRect));
}

static void DrawCanvasPanel(PacketTag *entry, const TeamLogoEditorState *e)
{
    const int32_t step = e->canvasPanelSlide - kCanvasFirstDrawn;
    // The panel drops in from above: step 0 (slide 10) puts it at y -311, and step 11 and beyond
    // at y 74.
    const int32_t y = 35 * (step < 11 ? step : 11) - 311;
    // The pen cursor shows only at zoom 256 and up, and only while the palette is closed.
    if (e->zoom > kTeamLogoZoomFull - 1 && !e->paletteOpen) {
        DrawMenuCursorBox(kCanvasX + 4 * e->cursorX, y + 2 + 8 * e->cursorY, 4 * e->penSize, 8 * e->penSize, 0);
    }
    DrawCanvasQuad(entry, e, y + 2);
    DrawRectOutline(entry, kCanvasFrameX, y, kCanvasFrameW, kCanvasFrameH, kFrameGrey, kFrameGrey, kFrameGrey,
                    kDraw2dBlendNone);
}

static void DrawPreviewCursor(PacketTag *entry, const TeamLogoEditorState *e, int32_t top)
{
    // The preview draws one pixel per texel across and two down, so 64 x 64 texels fill 64 x 128
    // pixels.
    const int32_t x = kPreviewX + e->scrollX + e->cursorX;
    const int32_t y = top + 2 * (e->scrollY + e->cursorY);
    const int32_t pen = e->penSize;
    // Style 1 outlines the pen's square, style 2 crosses the whole preview with lines along the
    // pen's edges, and any other style draws no cursor.
    if (e->cursorStyle == 1) {
        // A one-texel pen covers 1 x 2 pixels, drawn as a short vertical line.
        if (pen == 1) {
            DrawLine(entry, x, y, x, y + 1, 255, 255, 255, kDraw2dBlendNone);
        } else {
            DrawRectOutline(entry, x, y, pen, 2 * pen, 255, 255, 255, kDraw2dBlendNone);
        }
    } else if (e->cursorStyle == 2) {
        const int32_t right = kPreviewX + kPreviewWidth - 1, bottom = top + kPreviewHeight - 1;
        DrawLine(entry, kPreviewX, y, right, y, 255, 255, 255, kDraw2dBlendNone);
        DrawLine(entry, kPreviewX, y + 2 * pen - 1, right, y + 2 * pen - 1, 255, 255, 255, kDraw2dBlendNone);
        DrawLine(entry, x, top, x, bottom, 255, 255, 255, kDraw2dBlendNone);
        DrawLine(entry, x + pen - 1, top, x + pen - 1, bottom, 255, 255, 255, kDraw2dBlendNone);
    }
    // The green frame marks the 32 x 32 texel window that the scroll position sets.
    DrawRectOutline(entry, kPreviewX + e->scrollX, top + 2 * e->scrollY, kTeamLogoWindow, 2 * kTeamLogoWindow, 0,
                    255, 0, kDraw2dBlendNone);
}

static void DrawPreviewPanel(PacketTag *entry, const TeamLogoEditorState *e)
{
    const int32_t step = e->canvasPanelSlide - kPreviewFirstDrawn;
    // The preview rises from below: step 0 (slide 14) puts it at y 507, and step 7 and beyond at y
    // 262.
    const int32_t y = 507 - 35 * (step < 7 ? step : 7);
    const int32_t top = y + 2;
    if (e->zoom > kTeamLogoZoomFull - 1 && e->cursorStyle != 0) {
        DrawPreviewCursor(entry, e, top);
    }
    // The whole canvas is drawn through the live palette, unfaded.
    DrawCanvasRect(entry, kPreviewX, top, kPreviewWidth, kPreviewHeight, kCanvasU, kCanvasV, kTeamLogoSize,
                   kTeamLogoSize, DesignClutIndex(g_TeamLogoClutRect));
    DrawRectOutline(entry, kPreviewFrameX, y, kPreviewWidth + 2, kPreviewHeight + 4, kFrameGrey, kFrameGrey,
                    kFrameGrey, kDraw2dBlendNone);
}

// Five-bit channels widen to eight bits by shifting left 3: 31 becomes 248.
static void Expand(uint16_t colour, int32_t *r, int32_t *g, int32_t *b)
{
    int32_t channels[3];
    ChannelsOf(colour, channels);
    *r = channels[0] << 3, *g = channels[1] << 3, *b = channels[2] << 3;
}

static void DrawSwatch(PacketTag *entry, int32_t x, int32_t y, int32_t w, uint16_t colour)
{
    int32_t r = 0, g = 0, b = 0;
    Expand(colour, &r, &g, &b);
    DrawSolidRect(entry, x, y, w, kSwatchH, r, g, b, kDraw2dBlendNone);
}

static void DrawPalettePanel(PacketTag *entry, const TeamLogoEditorState *e)
{
    // The panel sits six pixels per step short of 16: slide 0 at y 500, slide 16 at y 404.
    const int32_t y = kPaletteY + kPaletteSlideRise * (kPaletteSlideMax - e->palettePanelSlide);
    if (e->palettePanelSlide >= kPaletteFirstDrawn) {
        // The copy row starts at entry 1, so colour 1 sits at x 139 over the first copy swatch,
        // and colour 0 at 131, just left of the row.
        const int32_t x = 128 + 8 * e->colour + 3;
        // While the palette is open the marker is the menu cursor box; otherwise it is a grey
        // outline.
        if (e->paletteOpen) {
            DrawMenuCursorBox(x, y, kSwatchW, kSwatchH, 0);
        } else {
            DrawRectOutline(entry, x - 1, y - 2, kSwatchW + 2, kSwatchH + 4, kGrey, kGrey, kGrey, kDraw2dBlendNone);
        }
        // The wide swatch at x 117 shows the current colour, entry 0 included.
        DrawSwatch(entry, kSwatchX - 22, y, 16, g_TeamLogoClut[e->colour]);
        for (int32_t i = 0; i < kTeamLogoPaletteCopy; i++) {
            DrawSwatch(entry, kSwatchX + kSwatchW * i, y, kSwatchW, e->paletteCopy[i]);
        }
        DrawRectOutline(entry, kSwatchX - 2, y - 2, 122, 20, kFrameGrey, kFrameGrey, kFrameGrey, kDraw2dBlendNone);
        // A pad of type 0x23 gets its own set of hint pictures.
        const MenuSheetPicture *hints = g_PadType == kPadTypeTwist ? g_TeamLogoTwistHints : g_TeamLogoButtonHints;
        for (int32_t i = 0; i < kTeamLogoButtonHintCount; i++) {
            DrawDesignPicture(hints[i], kSwatchX + 30 * i, y + 22, kDesignGreyLevel);
        }
    }
    // The title comes in one step before the rest of the panel.
    if (e->palettePanelSlide >= kPaletteTitleFirstDrawn) {
        DrawDesignPicture(g_TeamLogoPaletteTitle, kSwatchX, y - 16, kDesignGreyLevel);
    }
}

static void DrawChannelPanel(PacketTag *entry, const TeamLogoEditorState *e)
{
    int32_t channels[3];
    // These are the channels of the live colour, not the faded one.
    ChannelsOf(g_TeamLogoClut[e->colour], channels);
    for (int32_t c = 0; c < kTeamLogoChannelCount; c++) {
        const int32_t y = kChannelY + kChannelRowGap * c;
        if (c == e->channel) {
            if (e->paletteOpen) {
                DrawMenuCursorBox(kChannelX - 2, y - 2, 104, 14, 0);
            } else {
                DrawRectOutline(entry, kChannelX - 2, y - 2, 104, 14, kGrey, kGrey, kGrey, kDraw2dBlendNone);
            }
        }
        // The value is shown as three zero-padded digits: a channel of 17 reads "017".
        const char digits[4] = {(char)('0' + channels[c] / 100), (char)('0' + channels[c] / 10 % 10),
                                (char)('0' + channels[c] % 10), 0};
        DrawText8x8(kChannelX + 12, y + 1, digits, 0);
        const int32_t level = channels[c] << 3;
        // The bar is 2 * value + 1 pixels wide and lit in its own channel only, 63 at most inside
        // the 66-wide frame; a value of 0 still shows 1 pixel.
        DrawSolidRect(entry, kChannelX + 40, y, 2 * channels[c] + 1, 8, c == 0 ? level : 0, c == 1 ? level : 0,
                      c == 2 ? level : 0, kDraw2dBlendNone);
        DrawRectOutline(entry, kChannelX + 39, y - 1, 66, 10, kFrameGrey, kFrameGrey, kFrameGrey, kDraw2dBlendNone);
        DrawDesignPicture(g_TeamLogoChannelLetters[c], kChannelX, y, kDesignGreyLevel);
    }
}

void DrawTeamLogoCanvas(TeamLogoEditorState *editor, int32_t canvasStep, int32_t paletteStep)
{
    if (editor == nullptr) {
        return;
    }
    // Step 0 parks both panels, whatever paletteStep says, and uploads nothing.
    if (canvasStep == 0) {
        editor->canvasPanelSlide = 0;
        editor->palettePanelSlide = 0;
        return;
    }
    DesignSlideBefore(&editor->canvasPanelSlide, canvasStep);
    DesignSlideBefore(&editor->palettePanelSlide, paletteStep);
    // Palettes are prepared and uploaded even without a packet entry, so the pulse keeps moving.
    PreparePalettes(editor);
    PacketTag *entry = DesignEntry();
    // Without an entry nothing is drawn, but DesignSlideAfter still runs on both slides.
    if (entry != nullptr) {
        if (editor->canvasPanelSlide >= kCanvasFirstDrawn) {
            DrawCanvasPanel(entry, editor);
        }
        if (editor->canvasPanelSlide >= kPreviewFirstDrawn) {
            DrawPreviewPanel(entry, editor);
        }
        DrawPalettePanel(entry, editor);
        // The channel panel needs colour edit on and the palette slid to its first drawn step.
        if (editor->colourEdit && editor->palettePanelSlide >= kPaletteFirstDrawn) {
            DrawChannelPanel(entry, editor);
        }
    }
    DesignSlideAfter(&editor->canvasPanelSlide, canvasStep, kCanvasSlideMax);
    DesignSlideAfter(&editor->palettePanelSlide, paletteStep, kPaletteSlideMax);
}

int32_t DesignClutIndex(RECT place)
{
    // Palettes are 16 entries wide, so x / 16 picks the slot within a row; rows count from
    // kDraw2dClutFirstRow.
    return (place.y - kDraw2dClutFirstRow) * kDraw2dClutsPerRow + place.x / 16;
}

void DrawDesignPicture(const MenuSheetPicture &picture, int32_t x, int32_t y, int32_t level)
{
    PacketTag *entry = DesignEntry();
    if (entry == nullptr) {
        return;
    }
    DrawSprite(entry, x, y, picture.w, picture.h, picture.u, picture.v, level, level, level, picture.clutIndex,
               level == kDesignGreyLevel, 0, picture.page);
}

// The sample chooser's panel slides up from below: the value as two digits
// and the fifteen colours of the composed palette.
void DrawLogoSamplePanel(LogoSampleState *sample, TeamLogoEditorState *editor, int32_t step, int32_t number)
{
    if (sample == nullptr || editor == nullptr) {
        return;
    }
    if (step == 0) {
        sample->panelSlide = 0;
        return;
    }
    DesignSlideBefore(&sample->panelSlide, step);
    PacketTag *entry = DesignEntry();
    if (entry != nullptr && sample->panelSlide > 0) {
        // The panel rises from below by 30 pixels a step: slide 1 at y 464, slide 5 (the cap) at y
        // 344.
        const int32_t y = 494 - 30 * sample->panelSlide;
        // The value is shown one-based after wrapping at 100: number 7 reads 08, and a negative
        // number reads 01.
        const int32_t shown = (number < 0 ? 0 : number % 100) + 1;
        const int32_t title = sample->row == 1 ? 1 : 0;
        DrawDesignPicture(g_LogoSampleTitles[title], kSwatchX, y - 14, kDesignGreyLevel);
        for (int32_t d = 0; d < 2; d++) {
            MenuSheetPicture digit = g_LogoSampleDigit;
            // Each digit's picture sits one digit width further along the sheet.
            digit.u = (uint8_t)(digit.u + digit.w * (d == 0 ? shown / 10 % 10 : shown % 10));
            DrawDesignPicture(digit, kSwatchX - 20 + digit.w * d, y + 2, kDesignGreyLevel);
        }
        for (int32_t i = 0; i < kTeamLogoPaletteCopy; i++) {
            // These are entries 1 onward of the live palette, so the swatches follow the sample
            // just composed.
            DrawSwatch(entry, kSwatchX + kSwatchW * i, y, kSwatchW, g_TeamLogoClut[i + 1]);
        }
        DrawRectOutline(entry, kSwatchX - 2, y - 2, 122, 20, kFrameGrey, kFrameGrey, kFrameGrey, kDraw2dBlendNone);
    }
    DesignSlideAfter(&sample->panelSlide, step, 5);
}
