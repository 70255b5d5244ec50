// Showroom sprites: authored, ours. Flat pieces of one colour each, laid
// side by side in rows of 16 texels on the page at (896, 256).
#include "game/data/menu_sprites.h"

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
