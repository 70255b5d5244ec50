#pragma once

// The garage's own sheet places: where the car spec graph's labels, the
// engine figures' labels, units, slash and digits, the name plate and its
// class digits, the alternate panels' textures and the transmission labels
// sit on the showroom sheet. Ours, not the game's: the converted UI data
// does not carry them, so every value here is authored for this project.
// On a real disc they may show other parts of the sheet.

#include "game/data/menu_sprites.h"

#include <stdint.h>

enum {
    kGarageSheetPage = kShowroomSpritePage,
    kGarageSheetClut = kShowroomSpriteClut,
    kCarSpecLabelCount = 4,
    kEngineSpecUnitCount = 3,
    kEngineSpecGlyphWidth = 6,
    kEngineSpecGlyphHeight = 8,
    kEngineSpecMinusGlyph = 10, // after the digits 0..9
    kCarClassSpriteCount = 6,   // the digits 1..5, then the class above 5
    kCarEmblemHeight = 16,
    kCarNameHeight = 16,
    kTransmissionLabelCount = 2,
};

// One piece of the sheet: texture place and size.
struct GaragePiece {
    uint8_t u, v, width, height;
};

// The spec graph: one small mark and one label per bar (widths 52, 56,
// 36, 16).
extern const GaragePiece g_CarSpecGraphMark;
extern const GaragePiece g_CarSpecGraphLabels[kCarSpecLabelCount];
// The engine figures: the label pair of line 1, the units (0 after the
// first figure, 1 at the end of both lines, 2 after line 2's middle byte),
// the slash, the 3-pixel separator and the first of eleven 6-pixel glyphs
// (0..9, then the minus sign) side by side.
extern const GaragePiece g_EngineSpecLabels[2];
extern const GaragePiece g_EngineSpecUnits[kEngineSpecUnitCount];
extern const GaragePiece g_EngineSpecSlash;
extern const GaragePiece g_EngineSpecSeparator;
extern const GaragePiece g_EngineSpecGlyphs;
// The name plate and its class sprite.
extern const GaragePiece g_CarNamePlate;
extern const GaragePiece g_CarClassSprites[kCarClassSpriteCount];
// The alternate panels' textures: the top-left corner and the size of the
// texture each quad spans.
extern const GaragePiece g_MenuAltPanelA;
extern const GaragePiece g_MenuAltPanelB;
// The transmission choice's labels: automatic (value 0), manual (1).
extern const GaragePiece g_TransmissionLabels[kTransmissionLabelCount];
