// The large font's fixed cells on the front-end image, which the
// memory-card menu's slot rows draw from (texture page (832, 256), palette
// 0x7F81): glyph g an 8 x 16 cell at u 8g (as 8 bits), v 24 + 16 (g / 32),
// a flat area of one index: digit g index g + 1, any other glyph
// 11 + g mod 5. The palette follows the HUD's rule at tint 30.
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/race_hud_art.h"

enum {
    kPageX = 832,
    kPageY = 256,
    kClutWord = 0x7F81,
    kGlyphs = 49,
    kCellWidth = 8,
    kCellHeight = 16,
    kTop = 24,
    kDigits = 10,
};

void AssetAppendLargeFont(std::vector<AssetImage> &images)
{
    for (uint16_t g = 0; g < kGlyphs; g++) {
        AssetImage image;
        image.x = (uint16_t)(kPageX + (g * kCellWidth & 0xFF) / 4);
        image.y = (uint16_t)(kPageY + kTop + g / 32 * kCellHeight);
        image.width = kCellWidth / 4;
        image.height = kCellHeight;
        const uint16_t index = g < kDigits ? (uint16_t)(g + 1) : (uint16_t)(kHudArtOtherGlyphIndex + g % 5);
        image.pixels = {(uint16_t)(index * 0x1111)};
        if (g == 0) {
            image.palette = true;
            image.paletteX = (uint16_t)((kClutWord & 63) * 16);
            image.paletteY = (uint16_t)(kClutWord >> 6);
            image.paletteColours.assign(16, 0);
            for (uint16_t i = 1; i < 16; i++) {
                image.paletteColours[i] = AssetHudColour(i, kAssetLargeFontTint);
            }
        }
        images.push_back(image);
    }
}
