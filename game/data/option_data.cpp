/*
 * Holds the option scene's placement data as constant arrays that the option pages read by index:
 * the controller diagram's label slots, callout and button points, eight preset rows of five
 * callout entries for each controller, and the twist model's swing. It also holds the record and
 * option sheets' texture places. Nothing here runs.
 */
#include "game/data/option_data.h"

// Two rows of three slots, at y 112 and 344.
const OptionPoint g_PadLabelSlots[kPadLabelSlotCount] = {
    {32, 112}, {124, 112}, {212, 112}, {32, 344}, {124, 344}, {212, 344},
};
// Each point is its label slot moved by (36, 16): slot 0 at (32, 112) gives (68, 128).
const OptionPoint g_PadCalloutLabelPoints[kPadLabelSlotCount] = {
    {68, 128}, {160, 128}, {248, 128}, {68, 360}, {160, 360}, {248, 360},
};
const OptionPoint g_PadCalloutButtonPoints[kPadCalloutButtonCount] = {
    {196, 266}, {212, 296}, {213, 235}, {228, 266}, {106, 171}, {214, 171}, {112, 162}, {208, 162},
    {198, 246}, {212, 277}, {212, 214}, {228, 245}, {100, 176}, {220, 176}, {100, 232}, {100, 265},
};
// Eight preset rows; rows 4..7 repeat rows 0..3, so those presets differ only in their button rows
// below.
const uint8_t g_PadConfigLabelRows[8][kPadCalloutCount] = {
    {5, 4, 2, 0, 1}, {5, 4, 2, 1, 0}, {4, 5, 2, 0, 1}, {4, 5, 2, 1, 0},
    {5, 4, 2, 0, 1}, {5, 4, 2, 1, 0}, {4, 5, 2, 0, 1}, {4, 5, 2, 1, 0},
};
// Every entry lies in 0..7, the digital pad's half of the button points.
const uint8_t g_PadConfigButtonRows[8][kPadCalloutCount] = {
    {1, 0, 5, 4, 2}, {1, 0, 5, 7, 2}, {0, 1, 5, 4, 2}, {0, 1, 5, 7, 2},
    {3, 1, 5, 4, 2}, {3, 1, 5, 7, 2}, {1, 3, 5, 4, 2}, {1, 3, 5, 7, 2},
};
const uint8_t g_TorvaneConfigLabelRows[8][kPadCalloutCount] = {
    {5, 4, 3, 0, 1}, {4, 5, 3, 0, 1}, {2, 1, 3, 0, 4}, {4, 1, 3, 0, 2},
    {5, 1, 3, 0, 4}, {5, 4, 2, 0, 1}, {4, 5, 2, 0, 1}, {1, 5, 2, 0, 4},
};
// Every entry lies in 8..15, the twist controller's half of the button points.
const uint8_t g_TorvaneConfigButtonRows[8][kPadCalloutCount] = {
    {9, 8, 15, 14, 10},  {8, 9, 15, 14, 10},  {13, 12, 15, 14, 10}, {8, 12, 15, 14, 10},
    {11, 10, 15, 14, 8}, {9, 8, 13, 12, 10},  {8, 9, 13, 12, 10},   {10, 11, 13, 12, 8},
};
// Indexed by steer play 0..3; play 0 gives no swing.
const int32_t g_TorvanePlayScale[kTorvaneSettingCount] = {0, 3, 5, 7};

// ---- Ours: the option sheets' places the game's tables leave out ----
// Cells 32 x 80, 40 apart, in two rows below the left menu and the panel.
const OptionPoint g_ClassRecordCellPoints[kClassRecordCellCount] = {
    {44, 168}, {84, 168}, {124, 168}, {164, 168}, {204, 168}, {244, 168},
    {44, 264}, {84, 264}, {124, 264}, {164, 264}, {204, 264},
};
// The record sheet: names at u 0..95, frames at (96, 112) and (128, 112),
// medals beside them, labels and digits below.
const ClassRecordCellSprites g_ClassRecordCellSprites = {
    .medals = {{160, 112, 32, 32}, {192, 112, 32, 32}},
    .medalX = 0,
    .medalY = 24,
    .medalPalette = 0x7E82,
    .gradePalettes = {0x7E83, 0x7E84},
};
// Stacked 12 rows apart, cell i at v 112 + 12i, so cell 10 sits at v 232.
const OptionSheetSprite g_ClassRecordNameSprites[kClassRecordCellCount] = {
    {0, 112, 96, 12}, {0, 124, 96, 12}, {0, 136, 96, 12}, {0, 148, 96, 12}, {0, 160, 96, 12}, {0, 172, 96, 12},
    {0, 184, 96, 12}, {0, 196, 96, 12}, {0, 208, 96, 12}, {0, 220, 96, 12}, {0, 232, 96, 12},
};
// Digits run from digit0 at u 96, 8 wide, which puts digit 9 at u 168, so the dash at u 176
// follows it directly.
const OptionSheetPlaces g_OptionSheetPlaces = {
    .classLabel = {96, 228, 40, 12},
    .clearLabel = {136, 228, 40, 12},
    .digit0 = {96, 216, 8, 12},
    .dash = {176, 216, 8, 12},
    .volumeCapLeft = {224, 144, 16, 12},
    .volumeCapRight = {240, 144, 16, 12},
    .volumeSegment = {224, 112, 4, 24},
    .soundRows = {{176, 160, 72, 24}, {176, 184, 72, 24}, {184, 208, 28, 24}},
    .selectorLabel = {0, 244, 48, 12},
    .presetGlyphV = 244,
    .presetDash = {176, 216, 8, 12},
    .steerPlayValue0 = {80, 244, 8, 12},
    .maxTwistValues = {{184, 232, 24, 12}, {208, 232, 24, 12}, {232, 232, 24, 12}, {212, 244, 36, 12}},
};
