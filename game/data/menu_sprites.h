// Sprites of the menu screens that the disc's UI data does not place for us.
// Every value here is our own: authored for this project, not taken from
// any release of the game.
#pragma once

#include <stdint.h>

// ---- Showroom sprites (read by game/menu, the car select and shop
// panels; placed by the asset builder's front-end image) ----
// One sprite of the showroom sheet: 4-bit texels of texture page
// kShowroomSpritePage (its page word) through CLUT index clut.
struct ShowroomSprite {
    uint8_t u, v;
    uint8_t width, height;
    uint16_t clut;
};

enum {
    kShowroomSpritePage = 30,          // the page at (896, 256)
    kShowroomSpritePageX = 896,
    kShowroomSpritePageY = 256,
    kShowroomSpriteClut = 590,         // every piece's palette, one index each
    kShowroomDigitClut = 72,           // the money, price and counter digits
};

enum ShowroomSpriteId {
    kShowroomMoneyLabel = 0,   // 24 x 16, the price panels' first row
    kShowroomPriceLabel,       // 24 x 16, the car shop's second row
    kShowroomTuneUpLabel,      // 52 x 16, the engineer shop's second row
    kShowroomCurrency,         // 8 x 16, after each amount
    kShowroomCounterLabel,     // 52 x 16, the car counter's label
    kShowroomCounterSeparator, // 8 x 16, between count and total
    kShowroomManualLabel,      // 16 x 16, transmission value 1
    kShowroomAutomaticLabel,   // 12 x 16, transmission value 0
    kShowroomGearDigit4,       // 8 x 16, then 5 and 6
    kShowroomGearDigit5,
    kShowroomGearDigit6,
    kShowroomYesIcon,          // 16 x 16
    kShowroomNoIcon,           // 16 x 16
    kShowroomSpriteCount,
};

// By ShowroomSpriteId; palette index i + 1 of kShowroomSpriteClut is the
// colour of sprite i.
extern const ShowroomSprite g_ShowroomSprites[kShowroomSpriteCount];
// The 15-bit colour (red in the low bits) of each sprite's palette index.
extern const uint16_t g_ShowroomSpriteColours[kShowroomSpriteCount];

// The frames behind the panels and the prompt buttons: a filled rectangle
// with the menu buttons' grey outline.
struct ShowroomFrame {
    uint8_t r, g, b;
};
extern const ShowroomFrame g_ShowroomPanelFrame;
extern const ShowroomFrame g_ShowroomPromptFrame;
