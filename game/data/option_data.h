// The option scene's tables: the callout places and per-preset rows of the
// controller diagrams, the steer-play percents and model swing (read by
// game/menu's option pages), and, in the block marked as ours, the places
// on the option sheets that the game's own tables leave out.
#pragma once

#include <stdint.h>

enum {
    kPadLabelSlotCount = 6,
    kPadCalloutButtonCount = 16,
    kPadCalloutCount = 5, // accelerate, brake, shift up, shift down, view change
    kTorvaneCalloutButtonFirst = 8,
    kTorvaneSettingCount = 4, // steer play and maximum twist 0..3
    kClassRecordCellCount = 11,
    kClassRecordColumns = 6,
};

struct OptionPoint {
    int16_t x, y;
};

// A rectangle of an option sheet: texture place and size.
struct OptionSheetSprite {
    uint8_t u, v, width, height;
};

extern const OptionPoint g_PadLabelSlots[kPadLabelSlotCount];
extern const OptionPoint g_PadCalloutLabelPoints[kPadLabelSlotCount];
// 0..7 the digital pad's buttons, 8..15 the twist controller's.
extern const OptionPoint g_PadCalloutButtonPoints[kPadCalloutButtonCount];
extern const uint8_t g_PadConfigLabelRows[8][kPadCalloutCount];
extern const uint8_t g_PadConfigButtonRows[8][kPadCalloutCount];
extern const uint8_t g_TorvaneConfigLabelRows[8][kPadCalloutCount];
extern const uint8_t g_TorvaneConfigButtonRows[8][kPadCalloutCount];
// The twist controller model's swing by steer play.
extern const int32_t g_TorvanePlayScale[kTorvaneSettingCount];

// ---- Ours: the option sheets' places the game's tables leave out ----
// Everything here draws from the record sheet (page word kClassRecordPage,
// palette kClassRecordPaletteWord unless named); the root labels and the
// twist controller's title from the caption sheet (kOptionSheetPage,
// kOptionSheetPalette).
enum {
    kClassRecordPage = 60,
    kClassRecordPaletteWord = 0x7E80,
    kOptionSheetPalette = 0x7F40,
    kOptionSheetPage = 63,
};

struct ClassRecordCellSprites {
    OptionSheetSprite medals[2]; // grade 1; grades 2 and 3
    int16_t medalX, medalY;      // inside the cell
    uint16_t medalPalette;       // grade 1
    uint16_t gradePalettes[2];   // grades 2 and 3
};

struct OptionSheetPlaces {
    OptionSheetSprite classLabel, clearLabel;
    OptionSheetSprite digit0; // digits 0..9 side by side from here
    OptionSheetSprite dash;
    OptionSheetSprite volumeCapLeft, volumeCapRight, volumeSegment;
    OptionSheetSprite soundRows[3]; // music, effects, exit
    OptionSheetSprite selectorLabel;
    uint8_t presetGlyphV;           // u = 80 + 8 x preset
    OptionSheetSprite presetDash;
    OptionSheetSprite steerPlayValue0; // values 0..3 side by side, 8 apart
    OptionSheetSprite maxTwistValues[kTorvaneSettingCount];
};

// Cell corners on a 6 x 2 grid, record index = column + 6 x row; no cell at
// column 5 of row 1.
extern const OptionPoint g_ClassRecordCellPoints[kClassRecordCellCount];
extern const ClassRecordCellSprites g_ClassRecordCellSprites;
extern const OptionSheetSprite g_ClassRecordNameSprites[kClassRecordCellCount];
extern const OptionSheetPlaces g_OptionSheetPlaces;
