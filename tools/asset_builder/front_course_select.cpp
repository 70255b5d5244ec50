/*
 * Builds the course-select image chain, with one flat piece per table entry and all of them on one
 * 16-colour palette. The palette first takes the colours of the title pieces drawn with the same
 * CLUT word, then this table's colours. The indices 4..15 used here therefore overwrite any title
 * entry at the same index, while every other entry keeps the colour the title gave it.
 */
#include "tools/asset_builder/front_course_select.h"

enum : uint16_t {
    kPanelClutWord = 0x7F40,
    // The digits' v of 24, on the page whose y is 256.
    kDigitsY = 256 + 24,
};

// Halfwords of four texels of index i.
constexpr uint16_t Texel(uint16_t index)
{
    // Each nibble holds the 4-bit index, so all four texels of a halfword match: index 5 gives
    // 0x5555.
    return (uint16_t)(index | index << 4 | index << 8 | index << 12);
}

// Digit d (u 8d, v 24 of page (704, 256)) is two halfwords from x 704 + 2d;
// digits 4, 6 and 9 have no piece (the palette has no room left).
const AssetTitlePiece kAssetCourseSelectPieces[] = {
    {"class-word", 728, 460, 7, 16, Texel(4), kPanelClutWord, 16, 4, 0x7C00},
    {"prize-row-0", 685, 460, 6, 16, Texel(5), kPanelClutWord, 16, 5, 0x03E0},
    {"prize-row-1", 691, 460, 6, 16, Texel(6), kPanelClutWord, 16, 6, 0x001F},
    {"prize-row-2", 697, 460, 6, 16, Texel(7), kPanelClutWord, 16, 7, 0x7FE0},
    {"unit", 765, 296, 3, 16, Texel(8), kPanelClutWord, 16, 8, 0x7C1F},
    {"digit-0", 704, kDigitsY, 2, 16, Texel(9), kPanelClutWord, 16, 9, 0x3DEF},
    {"digit-1", 706, kDigitsY, 2, 16, Texel(10), kPanelClutWord, 16, 10, 0x0210},
    {"digit-2", 708, kDigitsY, 2, 16, Texel(11), kPanelClutWord, 16, 11, 0x4010},
    {"digit-3", 710, kDigitsY, 2, 16, Texel(12), kPanelClutWord, 16, 12, 0x4200},
    {"digit-5", 714, kDigitsY, 2, 16, Texel(13), kPanelClutWord, 16, 13, 0x0017},
    {"digit-7", 718, kDigitsY, 2, 16, Texel(14), kPanelClutWord, 16, 14, 0x5C00},
    {"digit-8", 720, kDigitsY, 2, 16, Texel(15), kPanelClutWord, 16, 15, 0x02F7},
};
const int kAssetCourseSelectPieceCount = (int)(sizeof kAssetCourseSelectPieces / sizeof kAssetCourseSelectPieces[0]);

AssetBytes AssetBuildCourseSelectImage(void)
{
    std::vector<uint16_t> palette(16, 0);
    for (int i = 0; i < kAssetTitlePieceCount; i++) {
        if (kAssetTitlePieces[i].clut == kPanelClutWord) {
            palette[kAssetTitlePieces[i].index] = kAssetTitlePieces[i].colour;
        }
    }
    // This runs after the title's colours, so where the two share an index, this table's colour
    // wins.
    for (const AssetTitlePiece &piece : kAssetCourseSelectPieces) {
        palette[piece.index] = piece.colour;
    }
    std::vector<AssetImage> images;
    for (const AssetTitlePiece &piece : kAssetCourseSelectPieces) {
        // Each piece is handed the whole palette built above, not just its own colour.
        images.push_back(AssetPieceImage(piece, 1, palette));
    }
    return AssetBuildImageAsset(images);
}
