// The option-screen container: a model bank of the controller models and
// the image of the record sheet and the callout labels. Every model is one
// flat quad in the y-z plane (it faces the camera after the quarter turn
// the option scene gives it) in a colour of its own, and every sheet piece
// a flat area of one palette index in a colour of its own, so a picture
// tells models and sprites apart.
#include "tools/asset_builder/asset_builder.h"

#include <string.h>

namespace {

// The models by index: pad, the two twist halves, the two button sets.
const uint8_t kModelColours[kAssetOptionModelCount][3] = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {40, 200, 200},
};

AssetBytes FlatFace(uint16_t a, uint16_t b, uint16_t c, uint16_t d, const uint8_t colour[3])
{
    AssetBytes face(16);
    AssetPut16(face, 0, a);
    AssetPut16(face, 2, b);
    AssetPut16(face, 4, c);
    AssetPut16(face, 6, d);
    memcpy(&face[8], colour, 3);
    return face;
}

AssetBytes BuildControllerBank(int32_t models)
{
    const std::vector<AssetVertex> vertices = {
        {0, -60, -120}, {0, -60, 120}, {0, 60, -120}, {0, 60, 120},
    };
    std::vector<AssetModel> bank((size_t)models);
    for (int32_t i = 0; i < models; i++) {
        // Both windings, so one face shows whichever way the model turns.
        bank[(size_t)i].groups = {AssetFaceGroup(0, {FlatFace(0, 1, 2, 3, kModelColours[i]),
                                                     FlatFace(1, 0, 3, 2, kModelColours[i])})};
    }
    return AssetBuildModelBank(bank, vertices);
}

AssetImage SheetPiece(const AssetOptionSheetPiece &piece)
{
    AssetImage image;
    image.x = piece.x;
    image.y = piece.y;
    image.width = piece.width;
    image.height = piece.height;
    image.seed = 21;
    image.pixels = {(uint16_t)(piece.index * 0x1111)};
    image.palette = true;
    image.paletteX = (uint16_t)((piece.clut & 63) * 16);
    image.paletteY = (uint16_t)(piece.clut >> 6);
    image.paletteColours.assign(16, 0);
    // A palette the title's pieces share keeps their colours.
    for (int i = 0; i < kAssetTitlePieceCount; i++) {
        if (kAssetTitlePieces[i].clut == piece.clut && kAssetTitlePieces[i].clutWidth == 16) {
            image.paletteColours[kAssetTitlePieces[i].index] = kAssetTitlePieces[i].colour;
        }
    }
    for (int i = 0; i < kAssetOptionSheetPieceCount; i++) {
        if (kAssetOptionSheetPieces[i].clut == piece.clut) {
            image.paletteColours[kAssetOptionSheetPieces[i].index] = kAssetOptionSheetPieces[i].colour;
        }
    }
    return image;
}

} // namespace

// The record sheet (texture page (768, 256)) from row 112 down, in the five
// palettes its frames and medals use; the callout labels on the caption
// sheet (texture page (960, 256)) at rows 172..203.
const AssetOptionSheetPiece kAssetOptionSheetPieces[] = {
    {"record-sheet", 768, 368, 64, 144, 0x7E80, 5, 0x7FFF},
    {"record-frame-graded", 768, 368, 1, 1, 0x7E81, 5, 0x03FF},
    {"record-medal", 768, 368, 1, 1, 0x7E82, 5, 0x02BF},
    {"record-grade-2", 768, 368, 1, 1, 0x7E83, 5, 0x5AD6},
    {"record-grade-3", 768, 368, 1, 1, 0x7E84, 5, 0x0119},
    {"callout-labels", 960, 428, 64, 32, 0x7F40, 6, 0x7E1F},
};
const int kAssetOptionSheetPieceCount = (int)(sizeof kAssetOptionSheetPieces / sizeof kAssetOptionSheetPieces[0]);

AssetBytes AssetBuildOptionScreenContainer(int32_t models)
{
    models = models < 0 ? 0 : models > kAssetOptionModelCount ? kAssetOptionModelCount : models;
    std::vector<AssetImage> images;
    for (const AssetOptionSheetPiece &piece : kAssetOptionSheetPieces) {
        images.push_back(SheetPiece(piece));
    }
    // The music select bar's image follows the option screen's pieces.
    images.push_back(AssetBuildBgmSelectImage());
    const AssetBytes bank = BuildControllerBank(models);
    AssetBytes bytes(4);
    AssetPut32(bytes, 0, (uint32_t)(4 + bank.size()));
    bytes.insert(bytes.end(), bank.begin(), bank.end());
    const AssetBytes image = AssetBuildImageAsset(images);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}
