// Ours: the menu pieces' places on the sheets (see menu_sprites.h). The
// course and class pieces share the sheet of the large digits (v 24) and
// the CLASS word (96, 204); the ranking pieces lie below them.
#include "game/data/menu_sprites.h"

const CourseLabelSprites s_courseLabels[kMenuSpriteCourseCount] = {
    {8, 96, 0, 56, 44, 0},
    {16, 88, 0, 72, 44, 48},
    {24, 104, 0, 88, 44, 96},
    {32, 72, 0, 104, 44, 144},
};

const ClassHeaderSprite s_classHeaders[kMenuSpriteSeriesCount][kMenuSpriteClassCount] = {
    {{80, 0, 120}, {88, 0, 136}, {96, 0, 152}, {104, 0, 168}, {112, 0, 184}, {0, 0, 0}},
    {{80, 128, 120}, {88, 128, 136}, {96, 128, 152}, {104, 128, 168}, {112, 128, 184}, {120, 128, 200}},
};

const ClassListButtonLayout g_ClassListButton = {30, 78, 149, 6, 8, 36, 8};

const MenuSpritePiece g_SavePromptYesGlyph = {200, 56, 16, 16};
const MenuSpritePiece g_SavePromptNoGlyph = {216, 56, 16, 16};

const RankingTablePieces g_RankingTablePieces = {
    {112, 56, 48, 16},
    {160, 56, 32, 48},
    {{0, 224, 56, 16}, {56, 224, 56, 16}, {112, 224, 56, 16}, {168, 224, 56, 16}},
    {{0, 240, 72, 16}, {72, 240, 72, 16}},
    {{8, 24, 8, 16}, {16, 24, 8, 16}, {24, 24, 8, 16}, {32, 24, 8, 16}, {40, 24, 8, 16}},
    {{144, 240, 16, 16}, {160, 240, 16, 16}, {176, 240, 16, 16}, {192, 240, 16, 16}},
    {208, 240, 8, 16},
    {
        {0, 200, 40, 8}, {40, 200, 40, 8}, {0, 208, 40, 8}, {40, 208, 40, 8}, {0, 216, 40, 8},
        {40, 216, 40, 8}, {112, 72, 40, 8}, {112, 80, 40, 8}, {112, 88, 40, 8}, {112, 96, 40, 8},
        {192, 72, 40, 8}, {192, 80, 40, 8}, {192, 88, 40, 8},
    },
    {
        {112, 104, 16, 8}, {128, 104, 16, 8}, {144, 104, 16, 8}, {160, 104, 16, 8}, {176, 104, 16, 8},
        {112, 112, 16, 8}, {128, 112, 16, 8}, {144, 112, 16, 8}, {160, 112, 16, 8}, {176, 112, 16, 8},
        {192, 104, 16, 8}, {208, 104, 16, 8}, {224, 104, 16, 8},
    },
};

// Showroom sprites: authored, ours. Flat pieces of one colour each, laid
// side by side in rows of 16 texels on the page at (896, 256).
const ShowroomSprite g_ShowroomSprites[kShowroomSpriteCount] = {
    {0, 192, 24, 16, kShowroomSpriteClut},   // money label
    {24, 192, 24, 16, kShowroomSpriteClut},  // price label
    {48, 192, 52, 16, kShowroomSpriteClut},  // tune-up label
    {100, 192, 8, 16, kShowroomSpriteClut},  // currency
    {0, 208, 52, 16, kShowroomSpriteClut},   // counter label
    {52, 208, 8, 16, kShowroomSpriteClut},   // counter separator
    {60, 208, 16, 16, kShowroomSpriteClut},  // manual
    {76, 208, 12, 16, kShowroomSpriteClut},  // automatic
    {88, 208, 8, 16, kShowroomSpriteClut},   // 4 gears
    {96, 208, 8, 16, kShowroomSpriteClut},   // 5 gears
    {104, 208, 8, 16, kShowroomSpriteClut},  // 6 gears
    {0, 224, 16, 16, kShowroomSpriteClut},   // yes
    {16, 224, 16, 16, kShowroomSpriteClut},  // no
};

const uint16_t g_ShowroomSpriteColours[kShowroomSpriteCount] = {
    0x7FFF, 0x7FFF, 0x7FFF, 0x03FF, 0x7FFF, 0x4210, 0x001F, 0x03E0, 0x7C00, 0x7C00, 0x7C00, 0x03E0, 0x001F,
};

const ShowroomFrame g_ShowroomPanelFrame = {0, 0, 0};
const ShowroomFrame g_ShowroomPromptFrame = {24, 24, 48};
