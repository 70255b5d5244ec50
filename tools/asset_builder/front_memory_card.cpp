// The save-screen image (archive entry 6) of the test discs: the memory-card
// menu's labels, column heads and OK messages as flat areas on texture page
// (576, 0), 4-bit, palette 0x7F40 — the palette the option pages' hint
// caption shares, so its first three colours stay as the front-end image
// sets them.
#include "tools/asset_builder/asset_builder.h"

namespace {

enum : uint16_t {
    kSaveScreenClut = 0x7F40,
    kPageX = 576, // halfwords; a 4-bit texel u is at kPageX + u / 4
};

struct SaveScreenPiece {
    uint16_t u, v, width, height; // texels, as the menu draws them
    uint16_t index;               // palette index of its texels
    uint16_t colour;              // 15-bit colour, red in the low bits
};

const SaveScreenPiece kSaveScreenPieces[] = {
    {160, 144, 32, 24, 4, 0x03E0},  // SAVE
    {204, 144, 36, 24, 5, 0x7C00},  // LOAD
    {208, 96, 28, 24, 6, 0x001F},   // EXIT
    {0, 200, 16, 16, 7, 0x4210},    // column head: number
    {16, 200, 52, 16, 8, 0x5294},   // column head: name
    {68, 200, 20, 16, 9, 0x6318},   // column head: time
    {0, 0, 108, 24, 10, 0x03FF},    // LOAD DATA OK!
    {0, 24, 108, 24, 11, 0x7FE0},   // SAVE DATA OK!
    {0, 48, 108, 24, 12, 0x7C1F},   // FORMAT DATA OK!
};

} // namespace

AssetBytes AssetBuildSaveScreenImage(void)
{
    std::vector<uint16_t> palette(16, 0);
    for (int i = 0; i < kAssetTitlePieceCount; i++) {
        const AssetTitlePiece &piece = kAssetTitlePieces[i];
        if (piece.clut == kSaveScreenClut && piece.index < palette.size()) {
            palette[piece.index] = piece.colour;
        }
    }
    for (const SaveScreenPiece &piece : kSaveScreenPieces) {
        palette[piece.index] = piece.colour;
    }
    std::vector<AssetImage> images;
    for (const SaveScreenPiece &piece : kSaveScreenPieces) {
        AssetImage image;
        image.x = (uint16_t)(kPageX + piece.u / 4);
        image.y = piece.v;
        image.width = (uint16_t)((piece.width + 3) / 4);
        image.height = piece.height;
        image.pixels = {(uint16_t)(piece.index * 0x1111)};
        if (images.empty()) {
            image.palette = true;
            image.paletteX = (uint16_t)((kSaveScreenClut & 63) * 16);
            image.paletteY = (uint16_t)(kSaveScreenClut >> 6);
            image.paletteColours = palette;
        }
        images.push_back(image);
    }
    return AssetBuildImageAsset(images);
}
