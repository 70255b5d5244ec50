// The car performance graph and the engine figures beside it. The graph's three
// bars follow the performance bytes of the car model on show and its fourth the
// tire compound, one unit a frame, so a car swap grows and shrinks them
// rather than jumping; the graph slides in and out by its direction.
#include "game/menu/car_panels.h"

#include "data/car_model.h"
#include "game/data/garage_data.h"
#include "game/draw/draw_2d.h"
#include "game/menu/menu_runtime.h"
#include "game/scene/frame_context.h"

#include <stdio.h>

enum {
    kSpecByteFirst = 11, // header bytes 11..13: the three spec values
    kSpecModelBars = 3,
    kSpecFallCap = 95,   // without a model a bar above 96 restarts here
    kTireBarBase = 10,
    kTireBarStep = 20,
    kGridDepthFull = 80,
    kGridDepthLag = 16,
    kGridStep = 16,
    kGridGrey = 180,
    kShadowGrey = 32,
    kFaceShade = 64,
    kMarkX = 74,
    kMarkY = 358,
    kLabelX = 80,
    kLabelY = 357,
    kRowPitch = 13,
    kBarX = 102,
    kBarPitch = 12,
    kBarBaseFromX = 222,
    kFigureByteA = 16, // signed 16-bit
    kFigureByteB = 18, // signed 16-bit
    kFigureByteC = 20,
    kFigureByteD = 21,
    kFigureByteE = 22, // signed 16-bit
    kFigureLine1Y = 204,
    kFigureLine2Y = 217,
    kFigureLabelX = 161,
    kFigureLabel2X = 178,
    kFigureX = 210,
    kFigureText = 8, // "-32768" and its end
};

// One colour per bar; the fourth is the tire bar's.
const CarPanelRgb s_carSpecGraphColors[4] = {{166, 53, 172}, {125, 39, 150}, {84, 28, 148}, {44, 18, 131}};

static int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// Moves by one unit a call, so going from 10 to 13 takes three frames.
static int32_t StepToward(int32_t value, int32_t target)
{
    return value < target ? value + 1 : value > target ? value - 1 : value;
}

// Little-endian signed 16-bit: bytes 0xFF, 0xFF give -1.
static int32_t HeaderS16(const uint8_t *header, int32_t at)
{
    return (int16_t)(uint16_t)(header[at] | header[at + 1] << 8);
}

static void StepBars(CarSpecGraphState *graph, int32_t compound)
{
    const CarModelAsset *model = g_CarModelAsset;
    for (int32_t i = 0; i < kSpecModelBars; i++) {
        int32_t *bar = &graph->bars[i];
        if (model != nullptr) {
            *bar = StepToward(*bar, Clamp(model->header[kSpecByteFirst + i], 0, kCarSpecGraphSlideMax));
        } else if (*bar > kCarSpecGraphSlideMax) {
            *bar = kSpecFallCap;
        } else if (*bar > 0) {
            (*bar)--;
        }
    }
    // The unsigned cast makes negative compounds huge, so they clamp to the last compound too. The
    // target is compound × 20 + 10, e.g. compound 2 targets 50.
    const uint32_t tire = (uint32_t)compound < kTireCompoundCount ? (uint32_t)compound : kTireCompoundCount - 1;
    int32_t *tireBar = &graph->bars[kCarSpecGraphBars - 1];
    *tireBar = StepToward(*tireBar, (int32_t)tire * kTireBarStep + kTireBarBase);
}

// Draws a two-pixel line pair at every 16 units up to and including depth: depth 40 gives pairs at
// 0, 16, 32 and 40, and depth 0 gives a single pair at 0.
static void DrawGrid(PacketTag *entry, int32_t depth)
{
    for (int32_t k = 0;; k += kGridStep) {
        const int32_t at = k < depth ? k : depth;
        for (int32_t line = 0; line < 2; line++) {
            const int32_t y = 318 - at + line;
            DrawPolyLine3(entry, 82, y, 97, y, 153, y + 56, kGridGrey, kGridGrey, kGridGrey, kDraw2dBlendNone);
        }
        if (at == depth) {
            return;
        }
    }
}

static int32_t Shade(int32_t channel, int32_t by)
{
    return Clamp(channel + by, 0, 255);
}

// An oblique box: front face in the bar colour, the top lighter, the side
// darker, and a translucent shadow sheared by a quarter of its height.
static void DrawBar(PacketTag *entry, int32_t i, int32_t value, int32_t height)
{
    const CarPanelRgb &c = s_carSpecGraphColors[i];
    // The base y follows x, so each bar sits 12 lower than the one before: bar 0 at x 102 has base
    // 324, bar 1 at x 114 has base 336.
    const int32_t x = kBarX + kBarPitch * i, y = x + kBarBaseFromX;
    // The drawn height is the bar's value capped by the slide-in height.
    const int32_t t = value < height ? value : height;
    const int32_t top = y - t;
    DrawFlatQuad(entry, x, top, x + 8, top + 7, x, y, x + 8, y + 7, c.r, c.g, c.b, 0, kDraw2dBlendNone);
    DrawFlatQuad(entry, x + 3, top - 4, x + 11, top + 3, x, top, x + 8, top + 7, Shade(c.r, kFaceShade),
                 Shade(c.g, kFaceShade), Shade(c.b, kFaceShade), 0, kDraw2dBlendNone);
    DrawFlatQuad(entry, x + 8, top + 7, x + 11, top + 3, x + 8, y + 7, x + 11, y + 3, Shade(c.r, -kFaceShade),
                 Shade(c.g, -kFaceShade), Shade(c.b, -kFaceShade), 0, kDraw2dBlendNone);
    // The shadow shears a quarter of the drawn height left and down: a height of 40 shifts it by
    // 10.
    const int32_t s = t / 4;
    DrawFlatQuad(entry, x, y, x + 11, y + 3, x - s, y + s, x + 11 - s, y + 3 + s, kShadowGrey, kShadowGrey,
                 kShadowGrey, 1, kDraw2dBlendNone);
}

static void DrawGraph(const CarSpecGraphState *graph, const int32_t heights[kCarSpecGraphBars], int32_t depth)
{
    if (g_DrawBuffer == nullptr) {
        return;
    }
    // Marks, labels, grid and bars all go into the back-panel layer of ot0.
    PacketTag *entry = &g_DrawBuffer->ot0[kMenuLayerBackPanels];
    // Marks and labels are drawn for every row whatever its height; only bars of nonzero height
    // are drawn.
    for (int32_t i = 0; i < kCarSpecGraphBars; i++) {
        const GaragePiece &mark = g_CarSpecGraphMark;
        const GaragePiece &label = g_CarSpecGraphLabels[i];
        DrawSprite(entry, kMarkX, kMarkY + kRowPitch * i, mark.width, mark.height, mark.u, mark.v,
                   kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kGarageSheetClut, 1, 0,
                   kGarageSheetPage);
        DrawSprite(entry, kLabelX, kLabelY + kRowPitch * i, label.width, label.height, label.u, label.v,
                   kDraw2dNeutralColour, kDraw2dNeutralColour, kDraw2dNeutralColour, kGarageSheetClut, 1, 0,
                   kGarageSheetPage);
    }
    DrawGrid(entry, depth);
    for (int32_t i = 0; i < kCarSpecGraphBars; i++) {
        if (heights[i] != 0) {
            DrawBar(entry, i, graph->bars[i], heights[i]);
        }
    }
}

void DrawCarSpecGraph(CarSpecGraphState *graph, int32_t compound)
{
    if (graph == nullptr) {
        return;
    }
    // Direction 0 hides the graph: the slide is reset and the bars are not stepped.
    if (graph->direction == 0) {
        graph->slide = 0;
        return;
    }
    // Bars step every frame the graph is moving or shown, so they are already growing toward their
    // targets while it slides.
    StepBars(graph, compound);
    const int32_t slide = graph->slide + graph->direction;
    if (slide < 0) {
        graph->slide = 0;
        return;
    }
    int32_t heights[kCarSpecGraphBars];
    int32_t depth;
    // Past the maximum, the slide holds there and the graph is shown whole, with full bar heights
    // and grid depth 80.
    if (slide > kCarSpecGraphSlideMax) {
        graph->slide = kCarSpecGraphSlideMax;
        for (int32_t i = 0; i < kCarSpecGraphBars; i++) {
            heights[i] = graph->bars[i];
        }
        depth = kGridDepthFull;
    } else {
        graph->slide = slide;
        if (slide == 0) {
            return;
        }
        for (int32_t i = 0; i < kCarSpecGraphBars; i++) {
            // While sliding, a bar of value v shows once slide passes kCarSpecGraphSlideMax - v,
            // rising one unit a frame. The grid depth trails slide by 16.
            const int32_t h = graph->bars[i] + slide - kCarSpecGraphSlideMax;
            heights[i] = h > 0 ? h : 0;
        }
        depth = slide - kGridDepthLag > 0 ? slide - kGridDepthLag : 0;
    }
    DrawGraph(graph, heights, depth);
}

// Only a closing panel (negative step) is offset, by the square of the remaining distance / 2048:
// 1024 left gives 512.
int32_t CarSpecPanelOffset(int32_t level, int32_t step)
{
    if (step >= 0) {
        return 0;
    }
    const int32_t left = kCarSpecPanelLevelMax - Clamp(level, 0, kCarSpecPanelLevelMax);
    return left * left / 2048;
}

int32_t AdvanceCarSpecPanel(int32_t *level, int32_t step)
{
    if (level == nullptr) {
        return 0;
    }
    // Step 0 resets the level and draws nothing. Any other step moves the level within
    // 0..kCarSpecPanelLevelMax and draws the figures each call at brightness level / 4.
    if (step == 0) {
        *level = 0;
        return 0;
    }
    *level = Clamp(*level + step, 0, kCarSpecPanelLevelMax);
    DrawCarEngineSpec(CarSpecPanelOffset(*level, step), *level / 4);
    return *level;
}

static void DrawPiece(PacketTag *entry, const GaragePiece &piece, int32_t x, int32_t y, int32_t grey)
{
    DrawSprite(entry, x, y, piece.width, piece.height, piece.u, piece.v, grey, grey, grey, kGarageSheetClut, 0, 0,
               kGarageSheetPage);
}

// A figure printed "%d" in 6-pixel glyphs from x; returns the x after it.
static int32_t DrawFigure(PacketTag *entry, int32_t x, int32_t y, int32_t value, int32_t grey)
{
    char text[kFigureText];
    const int length = snprintf(text, sizeof text, "%d", (int)value);
    // The loop is also bounded by the buffer, since snprintf returns the untruncated length.
    for (int i = 0; i < length && i < kFigureText - 1; i++, x += kEngineSpecGlyphWidth) {
        int32_t glyph;
        if (text[i] >= '0' && text[i] <= '9') {
            glyph = text[i] - '0';
        } else if (text[i] == '-') {
            glyph = kEngineSpecMinusGlyph;
        } else {
            continue;
        }
        // Glyphs sit side by side in one strip: digit d is d glyph widths along, and the minus
        // sign sits at kEngineSpecMinusGlyph.
        GaragePiece piece = g_EngineSpecGlyphs;
        piece.u = (uint8_t)(piece.u + kEngineSpecGlyphWidth * glyph);
        DrawPiece(entry, piece, x, y, grey);
    }
    return x;
}

static int32_t DrawPieceAt(PacketTag *entry, const GaragePiece &piece, int32_t x, int32_t y, int32_t grey)
{
    DrawPiece(entry, piece, x, y, grey);
    return x + piece.width;
}

// Two lines of figures. The first is A, unit, slash, B, unit. The second is D, separator, C, unit,
// slash, E, then the same unit as the end of the first line. Each piece is placed at the x the
// previous one returned, and offset lifts both lines together.
void DrawCarEngineSpec(int32_t offset, int32_t brightness)
{
    const CarModelAsset *model = g_CarModelAsset;
    if (model == nullptr || g_DrawBuffer == nullptr) {
        return;
    }
    const uint8_t *h = model->header;
    const int32_t grey = Clamp(brightness, 0, 255);
    // These figures go into ot0 layer 0, not the graph's back-panel layer.
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    int32_t y = kFigureLine1Y - offset;
    DrawPiece(entry, g_EngineSpecLabels[0], kFigureLabelX, y, grey);
    DrawPiece(entry, g_EngineSpecLabels[1], kFigureLabel2X, y, grey);
    int32_t x = DrawFigure(entry, kFigureX, y, HeaderS16(h, kFigureByteA), grey);
    x = DrawPieceAt(entry, g_EngineSpecUnits[0], x, y, grey);
    x = DrawPieceAt(entry, g_EngineSpecSlash, x, y, grey);
    x = DrawFigure(entry, x, y, HeaderS16(h, kFigureByteB), grey);
    DrawPieceAt(entry, g_EngineSpecUnits[1], x, y, grey);
    y = kFigureLine2Y - offset;
    x = DrawFigure(entry, kFigureX, y, h[kFigureByteD], grey);
    x = DrawPieceAt(entry, g_EngineSpecSeparator, x, y, grey);
    x = DrawFigure(entry, x, y, h[kFigureByteC], grey);
    x = DrawPieceAt(entry, g_EngineSpecUnits[2], x, y, grey);
    x = DrawPieceAt(entry, g_EngineSpecSlash, x, y, grey);
    x = DrawFigure(entry, x, y, HeaderS16(h, kFigureByteE), grey);
    DrawPieceAt(entry, g_EngineSpecUnits[1], x, y, grey);
}
