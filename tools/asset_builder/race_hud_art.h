// The race's 2D art on the round-screen and grand-prix images: the HUD's
// glyphs, digits, labels and tachometer dial, the countdown board and the
// pause menu's sprites, each a flat area of one palette index at the place
// the race draws it from, and the palettes the race names. Every palette
// follows one rule, so a read-back can work out by hand which piece it sees:
// index i of a palette of tint t is the 15-bit colour (2i + 1, 31 - 2i, t).
#pragma once

#include "tools/asset_builder/asset_builder.h"

#include <stdint.h>
#include <vector>

enum {
    kHudArtPage9X = 576,  // labels, glyphs, digits and the pause menu
    kHudArtPage10X = 640, // the tachometer dial
    kHudArtPage12X = 768, // the countdown board
    // Index of a glyph cell: the 8 x 8 font's digit d (row 0, u 8d), the
    // HUD digit d (v 16, u 8d) and the 24 x 32 position digit d (v 72, u
    // 24d) take index d + 1, lap marker i (v 64, u 80 + 8i, the digit i + 1)
    // index i + 2; the font's other cells 11 + (row x 32 + column) mod 5.
    kHudArtDigitIndexBase = 1,
    kHudArtOtherGlyphIndex = 11,
};

struct AssetHudPiece {
    const char *name;
    uint16_t pageX;               // the texture page's x; its y is 0
    uint16_t u, v, width, height; // texels
    uint16_t index;               // the palette index its texels hold
};
extern const AssetHudPiece kAssetHudPieces[];
extern const int kAssetHudPieceCount;

struct AssetHudPalette {
    uint16_t clut; // the CLUT word the race draws with
    uint16_t tint; // blue of every entry
};
extern const AssetHudPalette kAssetHudPalettes[];
extern const int kAssetHudPaletteCount;

// Index i of a palette of tint t; 0 (transparent) for index 0.
constexpr uint16_t AssetHudColour(uint16_t index, uint16_t tint)
{
    return index == 0 ? 0 : (uint16_t)((2 * index + 1) | (31 - 2 * index) << 5 | tint << 10);
}

// Appends the pieces and palettes to an image chain's images.
void AssetAppendRaceHudArt(std::vector<AssetImage> &images);
