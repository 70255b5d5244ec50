// Where the menu screens' pieces sit on the menu sheets: the course labels,
// the class headers, the class list's buttons, the save prompt's glyphs and
// the ranking table's pieces. Ours, not the game's: a few small numbers
// with no structure a scan of the boot executable could find, so they are
// authored here. On a real disc they may show other parts of the sheet.
// Shared with the car-select screens, which add their pieces here.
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
