/*
 * Constant design-mode data: a 5 x 7 bitmap font expanded into 4-bit texel glyphs for the team
 * name texture, a blank name tile, a palette rectangle, and the menu sheet rectangles used by the
 * hub, mosaic, logo editor and name entry screens. MakeFont calls MakeGlyph once per index of an
 * index sequence. MakeGlyph places each font row's five bits into nibbles of an 8 x 8 cell. The
 * rest of the file is plain tables of position, size, CLUT and page.
 */
#include "game/data/design_mode_data.h"

#include <stddef.h>

#include <utility>

namespace {

// Four bytes per row hold eight 4-bit texels.
enum { kFontCharacters = 42, kFontRows = 7, kFontRowBytes = 4 };

// 5 x 7 letters, bit 4 the leftmost column, in the alphabet's order
// "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ.-!?@".
constexpr uint8_t kFontBits[kFontCharacters][kFontRows] = {
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}, // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}, // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}, // 2
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}, // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}, // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}, // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}, // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}, // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}, // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}, // 9
    {0, 0, 0, 0, 0, 0, 0},                                           // space
    {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}, // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}, // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}, // C
    {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100}, // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}, // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}, // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}, // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}, // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}, // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}, // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}, // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}, // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}, // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}, // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}, // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}, // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}, // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}, // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}, // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}, // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}, // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}, // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}, // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}, // X
    {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}, // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}, // Z
    {0, 0, 0, 0, 0, 0b01100, 0b01100},                               // .
    {0, 0, 0, 0b11111, 0, 0, 0},                                     // -
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0, 0b00100},       // !
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0, 0b00100},       // ?
    {0b01110, 0b10001, 0b10111, 0b10101, 0b10111, 0b10000, 0b01110}, // @
};

// The letter sits in columns 1..5 and rows 0..6 of its 8 x 8 cell.
constexpr TeamNameGlyph MakeGlyph(int32_t code)
{
    // Column x reads bit 5 - x, so column 1 takes bit 4. Even columns fill a byte's low nibble and
    // odd columns its high one. In row 0 of "1" (0b00100), only column 3 is set, which puts ink in
    // the high nibble of byte 1. Codes of 42 and up reuse letter code % 42.
    TeamNameGlyph glyph{};
    const uint8_t *rows = kFontBits[code % kFontCharacters];
    for (int32_t y = 0; y < kFontRows; y++) {
        for (int32_t x = 1; x <= 5; x++) {
            if (rows[y] >> (5 - x) & 1) {
                glyph.texels[y * kFontRowBytes + x / 2] |= (uint8_t)(kTeamNameGlyphInk << (x % 2 * 4));
            }
        }
    }
    return glyph;
}

// Both helpers are constexpr, so the glyph array can be built at compile time.
template <size_t... I>
constexpr std::array<TeamNameGlyph, sizeof...(I)> MakeFont(std::index_sequence<I...>)
{
    return {MakeGlyph((int32_t)I)...};
}

enum : uint16_t {
    kSheetClut = 602, // the menu sheet's CLUT
    kSheetPage = 25,  // the menu sheet's page word
    kSheetPage2 = 26, // the second page: the marked mosaic tiles
};

} // namespace

// ---- Team name texture ----
const std::array<TeamNameGlyph, kTeamNameGlyphCount> g_TeamNameFontGlyphs =
    MakeFont(std::make_index_sequence<kTeamNameGlyphCount>());
// All zero texels.
const uint16_t g_TeamNameBlankTile[kTeamNameAreaWidth * kTeamNameAreaHeight] = {};

// ---- Logo editor palette ----
const RECT g_TeamLogoFadedClutRect = {304, 511, 16, 1};

// ---- Menu sheet pictures ----
const PlacedPicture g_DesignHubLabels[kDesignHubLabelCount] = {
    {24, 40, {0, 200, 64, 16, kSheetClut, kSheetPage}},
    {92, 40, {64, 200, 48, 16, kSheetClut, kSheetPage}},
};
// Both mosaic tiles share one rectangle; only the page word differs.
const MenuSheetPicture g_DesignMosaicTile = {112, 200, 16, 16, kSheetClut, kSheetPage};
const MenuSheetPicture g_DesignMosaicMarkedTile = {112, 200, 16, 16, kSheetClut, kSheetPage2};
const MenuSheetPicture g_TeamLogoPaletteTitle = {128, 200, 56, 12, kSheetClut, kSheetPage};
// Four 16 x 12 hints side by side on row 200; the twist hints sit in the row below at 212.
const MenuSheetPicture g_TeamLogoButtonHints[kTeamLogoButtonHintCount] = {
    {184, 200, 16, 12, kSheetClut, kSheetPage},
    {200, 200, 16, 12, kSheetClut, kSheetPage},
    {216, 200, 16, 12, kSheetClut, kSheetPage},
    {232, 200, 16, 12, kSheetClut, kSheetPage},
};
const MenuSheetPicture g_TeamLogoTwistHints[kTeamLogoButtonHintCount] = {
    {184, 212, 16, 12, kSheetClut, kSheetPage},
    {200, 212, 16, 12, kSheetClut, kSheetPage},
    {216, 212, 16, 12, kSheetClut, kSheetPage},
    {232, 212, 16, 12, kSheetClut, kSheetPage},
};
// Three 8-pixel letters in a row, one per logo channel.
const MenuSheetPicture g_TeamLogoChannelLetters[kTeamLogoChannelCount] = {
    {128, 212, 8, 12, kSheetClut, kSheetPage},
    {136, 212, 8, 12, kSheetClut, kSheetPage},
    {144, 212, 8, 12, kSheetClut, kSheetPage},
};
const MenuSheetPicture g_LogoSampleTitles[kLogoSampleTitleCount] = {
    {0, 216, 56, 12, kSheetClut, kSheetPage},
    {56, 216, 72, 12, kSheetClut, kSheetPage},
};
// Single 6 x 12 digit cell.
const MenuSheetPicture g_LogoSampleDigit = {152, 212, 6, 12, kSheetClut, kSheetPage};
const MenuSheetPicture g_TeamNameDeleteKey = {88, 40, 32, 16, kSheetClut, kSheetPage};
const MenuSheetPicture g_TeamNameEndKey = {120, 40, 32, 16, kSheetClut, kSheetPage};
const MenuSheetPicture g_DesignPromptYes = {152, 40, 16, 16, kSheetClut, kSheetPage};
const MenuSheetPicture g_DesignPromptNo = {168, 40, 16, 16, kSheetClut, kSheetPage};
// One 8 x 16 key cell.
const MenuSheetPicture g_TeamNameKeyGlyph = {0, 24, 8, 16, kSheetClut, kSheetPage};
