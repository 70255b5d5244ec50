#include "tools/asset_builder/race_hud_art.h"

#include <string.h>

namespace {

enum {
    kTexelsPerHalfword = 4, // every page here is 4-bit
    kPaletteEntries = 16,
    kClutsPerRow = 64,
    kCell = 8,
    kFontRows = 2,   // the 8 x 8 font's rows 0 and 1 (row 3 lies under a label)
    kFontColumns = 32,
    kDigits = 10,
    kHudDigitV = 16,
    kLapMarkers = 6,
    kLapMarkerU = 80,
    kLapMarkerV = 64,
    kPositionDigitU = 24,
    kPositionDigitV = 72,
    kPositionDigitW = 24,
    kPositionDigitH = 32,
    kOtherGlyphIndices = 5,
};

// The glyph sheets: the 8 x 8 font, the HUD's digits, the lap markers and
// the position digits.
std::vector<AssetHudPiece> GlyphPieces(void)
{
    std::vector<AssetHudPiece> pieces;
    for (uint16_t row = 0; row < kFontRows; row++) {
        for (uint16_t column = 0; column < kFontColumns; column++) {
            const uint16_t index = row == 0 && column < kDigits
                                       ? (uint16_t)(kHudArtDigitIndexBase + column)
                                       : (uint16_t)(kHudArtOtherGlyphIndex + (row * kFontColumns + column) % kOtherGlyphIndices);
            pieces.push_back({"font", kHudArtPage9X, (uint16_t)(column * kCell), (uint16_t)(row * kCell), kCell, kCell,
                              index});
        }
    }
    for (uint16_t d = 0; d < kDigits; d++) {
        pieces.push_back({"hud-digit", kHudArtPage9X, (uint16_t)(d * kCell), kHudDigitV, kCell, kCell,
                          (uint16_t)(kHudArtDigitIndexBase + d)});
        pieces.push_back({"position-digit", kHudArtPage9X, (uint16_t)(d * kPositionDigitU), kPositionDigitV,
                          kPositionDigitW, kPositionDigitH, (uint16_t)(kHudArtDigitIndexBase + d)});
    }
    for (uint16_t i = 0; i < kLapMarkers; i++) {
        pieces.push_back({"lap-marker", kHudArtPage9X, (uint16_t)(kLapMarkerU + i * kCell), kLapMarkerV, kCell, kCell,
                          (uint16_t)(kHudArtDigitIndexBase + 1 + i)});
    }
    return pieces;
}

AssetImage PieceImage(const AssetHudPiece &piece)
{
    AssetImage image;
    image.x = (uint16_t)(piece.pageX + piece.u / kTexelsPerHalfword);
    image.y = piece.v;
    image.width = (uint16_t)(piece.width / kTexelsPerHalfword);
    image.height = piece.height;
    image.pixels = {(uint16_t)(piece.index * 0x1111)};
    return image;
}

// The piece a palette rides on (an image entry carries a palette only
// beside a picture): the first labelled piece drawn with it.
const char *PaletteHome(uint16_t clut)
{
    static const struct {
        uint16_t clut;
        const char *piece;
    } kHomes[] = {
        {30729, "ta-label-0"}, {30797, "ta-label-0"}, {30723, "ta-label-1"}, {30730, "gp-label-11"},
        {30867, "ta-label-2"}, {30860, "wrong-way-0"}, {30795, "emblem"},    {13224, "dial"},
        {13288, "dial"},       {30798, "board"},       {30799, "lamp"},      {30800, "lamp"},
        {30801, "lamp"},
    };
    for (const auto &home : kHomes) {
        if (home.clut == clut) {
            return home.piece;
        }
    }
    return "lap-marker"; // the glyph palettes
}

} // namespace

// Labels and sprites at the places the race draws them: the time-attack
// labels (entries 6..8 of its table), the grand prix's (6, 7, 8 and 11; 7
// shares the first time-attack label's texels in its own palette), the
// wrong-way warning, the pause menu's title, rows and turning emblem, the
// dial (page 10) and the countdown board's frame and lamps (page 12).
const AssetHudPiece kAssetHudPieces[] = {
    {"ta-label-0", kHudArtPage9X, 0, 24, 72, 16, 1},
    {"ta-label-1", kHudArtPage9X, 72, 24, 80, 16, 1},
    {"gp-label-6", kHudArtPage9X, 152, 24, 56, 16, 2},
    {"gp-label-11", kHudArtPage9X, 232, 24, 24, 16, 1},
    {"ta-label-2", kHudArtPage9X, 160, 48, 72, 8, 1},
    {"gp-label-8", kHudArtPage9X, 160, 56, 56, 8, 2},
    {"pause-title", kHudArtPage9X, 216, 56, 40, 8, 3},
    {"pause-resume", kHudArtPage9X, 208, 16, 48, 8, 4},
    {"pause-quit-gp", kHudArtPage9X, 160, 40, 48, 8, 5},
    {"pause-retries", kHudArtPage9X, 208, 40, 48, 8, 6},
    {"pause-restart", kHudArtPage9X, 160, 64, 56, 8, 7},
    {"pause-quit", kHudArtPage9X, 216, 64, 40, 8, 8},
    {"wrong-way-0", kHudArtPage9X, 240, 72, 16, 16, 1},
    {"wrong-way-1", kHudArtPage9X, 240, 88, 16, 16, 2},
    {"wrong-way-2", kHudArtPage9X, 184, 104, 72, 16, 3},
    {"emblem", kHudArtPage9X, 168, 168, 88, 57, 1},
    {"dial", kHudArtPage10X, 0, 112, 96, 94, 1},
    {"board", kHudArtPage12X, 160, 232, 96, 24, 1},
    {"lamp", kHudArtPage12X, 224, 208, 32, 24, 1},
};
const int kAssetHudPieceCount = (int)(sizeof kAssetHudPieces / sizeof kAssetHudPieces[0]);

// Every palette's blue its own, so no two palettes share a colour.
const AssetHudPalette kAssetHudPalettes[] = {
    {30924, 31}, {30735, 4},  {30736, 8},  {30737, 12}, {30864, 16}, {30927, 20}, {30720, 24},
    {30731, 27}, {30734, 29}, {30729, 1},  {30723, 2},  {30797, 3},  {30730, 5},  {30867, 6},
    {30860, 7},  {30795, 9},  {13224, 10}, {13288, 11}, {30798, 13}, {30799, 14}, {30800, 15},
    {30801, 17},
};
const int kAssetHudPaletteCount = (int)(sizeof kAssetHudPalettes / sizeof kAssetHudPalettes[0]);

void AssetAppendRaceHudArt(std::vector<AssetImage> &images)
{
    std::vector<AssetHudPiece> pieces = GlyphPieces();
    pieces.insert(pieces.end(), kAssetHudPieces, kAssetHudPieces + kAssetHudPieceCount);
    for (const AssetHudPalette &palette : kAssetHudPalettes) {
        const char *home = PaletteHome(palette.clut);
        const AssetHudPiece *piece = &pieces[0];
        for (const AssetHudPiece &candidate : pieces) {
            if (strcmp(candidate.name, home) == 0) {
                piece = &candidate;
                break;
            }
        }
        AssetImage image = PieceImage(*piece);
        image.palette = true;
        image.paletteX = (uint16_t)(palette.clut % kClutsPerRow * kPaletteEntries);
        image.paletteY = (uint16_t)(palette.clut / kClutsPerRow);
        image.paletteColours.assign(kPaletteEntries, 0);
        for (uint16_t i = 1; i < kPaletteEntries; i++) {
            image.paletteColours[i] = AssetHudColour(i, palette.tint);
        }
        images.push_back(image);
    }
    for (const AssetHudPiece &piece : pieces) {
        images.push_back(PieceImage(piece));
    }
}
