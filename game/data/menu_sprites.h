// Where the menu screens' pieces sit on the menu sheets: the course labels,
// the class headers, the class list's buttons, the save prompt's glyphs and
// the ranking table's pieces. Ours, not the game's: a few small numbers
// with no structure a scan of the boot executable could find, so they are
// authored here. On a real disc they may show other parts of the sheet.
// The car-select and shop screens' pieces (the showroom sprites) follow.
#pragma once

#include <stdint.h>

enum {
    kMenuSpriteCourseCount = 4,
    kMenuSpriteSeriesCount = 2,
    kMenuSpriteClassCount = 6,
    kMenuSpriteCarCount = 13,
    kMenuSpritePlaceCount = 5,
};

// One piece of a sheet: texture place and size.
struct MenuSpritePiece {
    uint8_t u, v, width, height;
};

// A disc course's labels: the number digit's u (v 24), the name sprite's
// width, u and v (16 high), the sub-label's width and u (v 180).
struct CourseLabelSprites {
    uint8_t digitU;
    uint8_t nameWidth, nameU, nameV;
    uint8_t subWidth, subU;
};

// A class header, 16 high; width 0 means the class has none.
struct ClassHeaderSprite {
    uint8_t width, u, v;
};

// The class list's button: its colour and where the CLASS word and the
// digit sit inside it.
struct ClassListButtonLayout {
    uint8_t r, g, b;
    uint8_t wordX, wordY;
    uint8_t digitX, digitY;
};

// The ranking table's pieces; positions are relative to the table's box.
struct RankingTablePieces {
    MenuSpritePiece reversePlate;
    MenuSpritePiece coursePicture;
    MenuSpritePiece courseLabel[kMenuSpriteCourseCount];
    MenuSpritePiece heading[2]; // 0 race totals, 1 best laps
    MenuSpritePiece placeDigit[kMenuSpritePlaceCount];
    MenuSpritePiece placeSuffix[4]; // ST, ND, RD, TH
    MenuSpritePiece separator;
    MenuSpritePiece carName[kMenuSpriteCarCount];
    MenuSpritePiece carBadge[kMenuSpriteCarCount];
};

// Named as the game names them.
extern const CourseLabelSprites s_courseLabels[kMenuSpriteCourseCount];
extern const ClassHeaderSprite s_classHeaders[kMenuSpriteSeriesCount][kMenuSpriteClassCount];
extern const ClassListButtonLayout g_ClassListButton;
// The save prompt's 16 x 16 glyphs: yes and no.
extern const MenuSpritePiece g_SavePromptYesGlyph;
extern const MenuSpritePiece g_SavePromptNoGlyph;
extern const RankingTablePieces g_RankingTablePieces;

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
