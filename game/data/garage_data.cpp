// Ours: the garage's sheet places, authored for this project (see the
// header). The pieces lie in the sheet's lower half, below the showroom
// sprites.
#include "game/data/garage_data.h"

const GaragePiece g_CarSpecGraphMark = {0, 200, 4, 4};
const GaragePiece g_CarSpecGraphLabels[kCarSpecLabelCount] = {
    {8, 200, 52, 12},
    {64, 200, 56, 12},
    {124, 200, 36, 12},
    {164, 200, 16, 12},
};

const GaragePiece g_EngineSpecLabels[2] = {{0, 216, 16, 8}, {16, 216, 30, 8}};
const GaragePiece g_EngineSpecUnits[kEngineSpecUnitCount] = {{48, 216, 12, 8}, {60, 216, 18, 8}, {80, 216, 12, 8}};
const GaragePiece g_EngineSpecSlash = {92, 216, 6, 8};
const GaragePiece g_EngineSpecSeparator = {98, 216, 3, 8};
const GaragePiece g_EngineSpecGlyphs = {104, 216, kEngineSpecGlyphWidth, kEngineSpecGlyphHeight};

const GaragePiece g_CarNamePlate = {0, 228, 64, 48};
const GaragePiece g_CarClassSprites[kCarClassSpriteCount] = {
    {64, 228, 8, 16}, {72, 228, 8, 16}, {80, 228, 8, 16}, {88, 228, 8, 16}, {96, 228, 8, 16}, {104, 228, 16, 16},
};

const GaragePiece g_MenuAltPanelA = {128, 228, 28, 26};
const GaragePiece g_MenuAltPanelB = {160, 228, 78, 28};

const GaragePiece g_TransmissionLabels[kTransmissionLabelCount] = {{120, 244, 12, 16}, {240, 228, 16, 16}};
