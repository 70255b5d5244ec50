// The music select bar's image, carried in the option-screen container
// behind the option screen's own image: a 4-bit picture in which every
// texel of a row has one value telling what the row is (a button, the
// shuffle banner or one entry's title), so a test that reads video memory
// under a sprite knows which row it shows; two palettes, plain and
// highlighted.
#include "tools/asset_builder/asset_builder.h"

#include "game/data/track_world_data.h"

enum {
    kBarImageWords = 64, // 256 texels of 4 bits
    kBarButtonTexels = 20,
    kBarButtonRows = 16,
    kBarBannerFirstRow = 16,
    kBarTitleFirstRow = 28,
    kBarTitleRows = 12,
    kBarTitles = 10,
    kBarPaletteEntries = 16,
};

uint16_t AssetBgmSelectRowValue(int32_t row, int32_t texel)
{
    if (row < 0 || row >= kBgmBarImageRows) {
        return 0;
    }
    if (row < kBarButtonRows) {
        const int32_t button = texel / kBarButtonTexels;
        return button < 3 ? (uint16_t)(kAssetBgmSelectButtonValue + button) : 0;
    }
    if (row < kBarTitleFirstRow) {
        return kAssetBgmSelectBannerValue;
    }
    const int32_t title = (row - kBarTitleFirstRow) / kBarTitleRows;
    return title < kBarTitles ? (uint16_t)(kAssetBgmSelectFirstTitleValue + title) : 0;
}

AssetImage AssetBuildBgmSelectImage(void)
{
    AssetImage image;
    image.x = kBgmBarImageX;
    image.y = kBgmBarImageY;
    image.width = kBarImageWords;
    image.height = kBgmBarImageRows;
    for (int32_t row = 0; row < kBgmBarImageRows; row++) {
        for (int32_t word = 0; word < kBarImageWords; word++) {
            uint16_t packed = 0;
            for (int32_t nibble = 0; nibble < 4; nibble++) {
                packed |= (uint16_t)(AssetBgmSelectRowValue(row, 4 * word + nibble) << (4 * nibble));
            }
            image.pixels.push_back(packed);
        }
    }
    image.palette = true;
    image.paletteX = kBgmBarPaletteX;
    image.paletteY = kBgmBarPaletteY;
    image.paletteWidth = kBarPaletteEntries;
    image.paletteHeight = 2;
    // Index 0 clear; the plain palette greys, the highlighted one yellows.
    image.paletteColours.assign(2 * kBarPaletteEntries, 0);
    for (int32_t i = 1; i < kBarPaletteEntries; i++) {
        const uint16_t level = (uint16_t)(10 + i);
        image.paletteColours[i] = (uint16_t)(level | level << 5 | level << 10);
        image.paletteColours[kBarPaletteEntries + i] = (uint16_t)(31 | 31 << 5 | (uint16_t)i << 10);
    }
    return image;
}
