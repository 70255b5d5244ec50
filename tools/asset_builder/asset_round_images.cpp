// The round-screen and grand-prix images (archive entries 74..85): on the
// texture page (576, 0) that the round screen and the result headings draw
// from, each disc course's name row and each place sprite is a flat area of
// its own palette index, so a trace of the drawn texels tells which one was
// drawn. The race that follows draws its HUD and pause menu from the same
// images (race_hud_art.h).
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/race_hud_art.h"

enum {
    kRoundImagePageX = 576, // texture page 9, 4-bit: four texels to a halfword
    kRoundImagePageY = 0,
    kRoundImageTexelsPerHalfword = 4,
};

const AssetRoundPiece kAssetRoundPieces[] = {
    {"course-0", 0, 156, 132, 12, 0x1111, 30738},
    {"course-1", 0, 168, 132, 12, 0x2222, 30738},
    {"course-2", 0, 180, 132, 12, 0x3333, 30738},
    {"course-3", 0, 192, 132, 12, 0x4444, 30738},
    {"place-1", 0, 204, 48, 28, 0x5555, 30739},
    {"place-2", 48, 204, 64, 28, 0x6666, 30926},
    {"place-3", 112, 204, 56, 28, 0x7777, 30925},
};
const int kAssetRoundPieceCount = (int)(sizeof kAssetRoundPieces / sizeof kAssetRoundPieces[0]);

AssetBytes AssetBuildRoundImage(int32_t number)
{
    const uint16_t seed = (uint16_t)(number + 1);
    AssetImage first;
    first.x = (uint16_t)(512 + (number % 8) * 8);
    first.y = (uint16_t)(number % 4 * 8);
    first.seed = seed;
    std::vector<AssetImage> images = {first};
    for (const AssetRoundPiece &piece : kAssetRoundPieces) {
        AssetImage image;
        image.seed = seed;
        image.x = (uint16_t)(kRoundImagePageX + piece.u / kRoundImageTexelsPerHalfword);
        image.y = (uint16_t)(kRoundImagePageY + piece.v);
        image.width = (uint16_t)(piece.width / kRoundImageTexelsPerHalfword);
        image.height = piece.height;
        image.pixels = {piece.texel};
        // Its palette at its CLUT word: index i a colour of its own.
        image.palette = true;
        image.paletteX = (uint16_t)((piece.clut & 63) * 16);
        image.paletteY = (uint16_t)(piece.clut >> 6);
        image.paletteColours.assign(16, 0);
        for (uint16_t i = 1; i < 16; i++) {
            image.paletteColours[i] = (uint16_t)(0x0421 * i + number);
        }
        images.push_back(image);
    }
    AssetAppendRaceHudArt(images);
    return AssetBuildImageAsset(images);
}
