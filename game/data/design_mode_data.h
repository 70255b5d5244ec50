#pragma once

// Design mode's own tables: the team name's 8 x 8 font and blank tile, the
// name a new game starts with, where the editor's faded palette lives and
// the places on the menu sheet of the pictures the design screens draw.
// Every value here is our own, authored for this project.

#include "tesk/src/platform/gpu_rect.h"

#include <stdint.h>

#include <array>

// ---- Team name texture (read by game/menu/team_logo) ----
// 84 glyphs of 8 x 8 4-bit texels, two texels a byte with the even column in
// the low nibble: one row is 4 bytes, a glyph 2 halfwords wide. Glyph c of
// 0..41 draws the character c of the team name's alphabet in colour 1 on 0;
// glyphs 42..83 repeat 0..41. The blank tile fills the whole 12 x 8
// halfword name area with colour 0.
enum {
    kTeamNameGlyphCount = 84,
    kTeamNameGlyphBytes = 32,
    kTeamNameGlyphInk = 1,
    kTeamNameAreaWidth = 12, // halfwords
    kTeamNameAreaHeight = 8,
    kTeamNameDefaultLength = 5,
};
struct TeamNameGlyph {
    uint8_t texels[kTeamNameGlyphBytes];
};
extern const std::array<TeamNameGlyph, kTeamNameGlyphCount> g_TeamNameFontGlyphs;
extern const uint16_t g_TeamNameBlankTile[kTeamNameAreaWidth * kTeamNameAreaHeight];

// The name a new game starts with: "VEKAN" as keyboard codes.
inline constexpr uint8_t kTeamNameDefault[kTeamNameDefaultLength] = {32, 15, 21, 11, 24};

// ---- Logo editor palette (read by game/menu/menu_mode) ----
// The faded copy of the logo's palette that the editor draws the canvas
// through: a 16 x 1 place of video memory no loaded image uses.
extern const RECT g_TeamLogoFadedClutRect;

// ---- Menu sheet pictures of the design screens (read by game/menu) ----
// A picture on a menu sheet: texture place, size, CLUT index (the
// toolkit's numbering: row 480 + i / 20) and the draw-mode page word.
struct MenuSheetPicture {
    uint8_t u, v;
    uint8_t w, h;
    uint16_t clutIndex;
    uint16_t page;
};
enum {
    kDesignHubLabelCount = 2,
    kTeamLogoButtonHintCount = 4,
    kTeamLogoChannelCount = 3,
    kLogoSampleTitleCount = 2,
};
// The hub's two labels ("DESIGN", "MODE") and where they stand.
struct PlacedPicture {
    int16_t x, y;
    MenuSheetPicture picture;
};
extern const PlacedPicture g_DesignHubLabels[kDesignHubLabelCount];
// The mosaic tile, 16 x 16: the plain tile and the marked one of the second
// texture page.
extern const MenuSheetPicture g_DesignMosaicTile;
extern const MenuSheetPicture g_DesignMosaicMarkedTile;
// The palette panel's title; the button hints of the digital pad (CROSS,
// CIRCLE, SQUARE, TRIANGLE) and of the twist controller.
extern const MenuSheetPicture g_TeamLogoPaletteTitle;
extern const MenuSheetPicture g_TeamLogoButtonHints[kTeamLogoButtonHintCount];
extern const MenuSheetPicture g_TeamLogoTwistHints[kTeamLogoButtonHintCount];
// The channel letters R, G, B.
extern const MenuSheetPicture g_TeamLogoChannelLetters[kTeamLogoChannelCount];
// The sample panel's titles (emblem, background) and its digits: digit d
// is the picture moved d widths to the right.
extern const MenuSheetPicture g_LogoSampleTitles[kLogoSampleTitleCount];
extern const MenuSheetPicture g_LogoSampleDigit;
// The team-name keyboard: glyph g (0..40) is 8 x 16 at (8g, 24) up to 31,
// then (8(g - 32), 40); the delete and end keys; the prompt's yes and no.
extern const MenuSheetPicture g_TeamNameDeleteKey;
extern const MenuSheetPicture g_TeamNameEndKey;
extern const MenuSheetPicture g_DesignPromptYes;
extern const MenuSheetPicture g_DesignPromptNo;
// The keyboard's glyph cell: size, CLUT and page of every glyph above.
extern const MenuSheetPicture g_TeamNameKeyGlyph;
