// The car panels the showroom screens share: the car performance graph with the
// engine figures that slide with it, the car's name plate, the two
// alternate panels, the customise screen's tire compound slider and
// transmission choice, and the paint screen's palette. Each draws into the
// current frame context and draws nothing without one. Every table index
// is clamped where it is used: the car rows may be a custom session's copy
// that no load clamped.
#pragma once

#include <stdint.h>

struct CarSpecGraphState;
struct CustomizeState;
struct FrameContext;
struct MenuWidgetState;
struct PaintColorState;

enum {
    kCarSpecGraphSlideMax = 96,
    kCarSpecPanelLevelMax = 508,
    kTireCompoundCount = 5,
    kPaintColourCount = 18,
    kCarPanelCarCount = 13,
    kCarManufacturerCount = 4,
    kAltPanelALevelMax = 14,
    kAltPanelBLevelMax = 16,
    kPaintPaletteSlideMax = 25,
};

struct CarPanelRgb {
    uint8_t r, g, b;
};
// {x, width, u, v} of a maker emblem or a car name sprite.
struct CarPanelSprite {
    int16_t x;
    uint8_t width, u, v;
};

extern const CarPanelRgb s_carSpecGraphColors[4];
extern const int16_t s_tireCompoundX[kTireCompoundCount];
extern const CarPanelRgb g_PaintColorTable[kPaintColourCount];
extern const uint8_t s_carManufacturers[kCarPanelCarCount];
extern const CarPanelSprite s_manufacturerSprites[kCarManufacturerCount];
extern const CarPanelSprite s_carNameSprites[kCarPanelCarCount];

// One frame of the performance graph: bars 1..3 toward the model's
// performance bytes, bar 4 toward the tire compound's value, the slide by
// the direction.
void DrawCarSpecGraph(CarSpecGraphState *graph, int32_t compound);
// The transition of the screens that show the figures panel: the level moves
// by the step within 0..508 (step 0 zeroes it) and the engine figures draw
// at brightness level / 4. Returns the new level.
int32_t AdvanceCarSpecPanel(int32_t *level, int32_t step);
// The engine figures' rise: 0 sliding in, (508 - level)^2 / 2048 out.
int32_t CarSpecPanelOffset(int32_t level, int32_t step);
// The model's engine figures, offset pixels higher.
void DrawCarEngineSpec(int32_t offset, int32_t brightness);
// The name plate of widget->namePlateCar, faded by its direction.
void DrawCarNamePlate(struct MenuWidgetState *widget);
// The two alternate panels, each grown or shrunk by its direction; a
// closed panel (level 0) draws nothing.
void DrawMenuAltPanel(struct MenuWidgetState *widget);
// The tire compound slider of compound 0..4, flashing when locked, else
// pulsing with the record's phase.
void DrawTireCompoundSlider(CustomizeState *customize, int32_t compound, int32_t locked);
// The transmission choice's cursor on value 0 (automatic) or 1 (manual).
void DrawTransmissionChoice(int32_t value, FrameContext *draw, int32_t locked);
// The palette slid by step through *slide (0..25) with the record's colour
// chosen; 1 once it has fully slid in.
int32_t DrawPaintColorPalette(PaintColorState *paint, int32_t *slide, int32_t step);
