// The sky atlas layout and the copy of sky tiles into the atlas.
#include "render/sky_layout.h"

#include <string.h>

namespace {

// One pixel row of a tile in RGBA8: 64 pixels of 4 bytes, 256 bytes.
constexpr size_t kTileRowBytes = kSkyTileWidth * 4;
// An atlas pixel row spans its 8 tile places: 2048 bytes.
constexpr size_t kAtlasRowBytes = kSkyLayoutColumns * kTileRowBytes;

// Numbers 8 and above fall back to tile 0, so an entry always names one of the eight source tiles.
int32_t SkyTileOrZero(uint16_t tile)
{
    return tile < kSkyTileKinds ? tile : 0;
}

// Copies each atlas place's source tile; the source holds tilesPerRow tiles
// side by side in each band of 128 pixel rows.
int32_t SkyExpand(uint8_t *atlas, size_t atlasSize, const uint8_t *source, size_t sourceSize,
                  const SkyPanoramaLayout *layout, int32_t tilesPerRow)
{
    // Both source shapes hold the same 262144 bytes (8 tiles of 64 x 128 x 4), so one size check
    // serves the panorama and the texture page.
    if (!atlas || !source || !layout || atlasSize < (size_t)kSkyAtlasBytes || sourceSize < (size_t)kSkySourceBytes) {
        return 0;
    }
    // Every entry is checked before any copy, so a refused layout leaves the atlas untouched.
    for (int32_t i = 0; i < kSkyLayoutEntries; i++) {
        if (layout->entry[i] >= kSkyTileKinds) {
            return 0;
        }
    }
    // The source stride: 2048 bytes for a panorama (8 tiles), 1024 for a texture page (4 tiles).
    const size_t sourceRowBytes = (size_t)tilesPerRow * kTileRowBytes;
    for (int32_t j = 0; j < kSkyLayoutRows; j++) {
        for (int32_t i = 0; i < kSkyLayoutColumns; i++) {
            const int32_t t = layout->entry[kSkyLayoutColumns * j + i];
            // Tile 5 in a page (4 per row) sits in band 1, 128 rows down, and 256 bytes across; in
            // a panorama it stays in band 0, 1280 bytes across.
            const uint8_t *from = source + (size_t)(t / tilesPerRow) * kSkyTileHeight * sourceRowBytes +
                                  (size_t)(t % tilesPerRow) * kTileRowBytes;
            uint8_t *to = atlas + (size_t)j * kSkyTileHeight * kAtlasRowBytes + (size_t)i * kTileRowBytes;
            // Rows go one at a time because the atlas and source strides differ.
            for (int32_t y = 0; y < kSkyTileHeight; y++) {
                memcpy(to + (size_t)y * kAtlasRowBytes, from + (size_t)y * sourceRowBytes, kTileRowBytes);
            }
        }
    }
    return 1;
}

} // namespace

void ZorvSkyCapturePanoramaLayout(SkyPanoramaLayout *out, const uint16_t (*tileMap)[kSkyMapColumns],
                                  int32_t rowBase)
{
    if (!out) {
        return;
    }
    // Zeroing first makes every refused call leave a layout of tile 0 throughout.
    memset(out, 0, sizeof(*out));
    // The cap on rowBase keeps its second row, base + 1, inside the map.
    if (!tileMap || rowBase < 0 || rowBase > kSkyLayoutRowBaseMax) {
        return;
    }
    for (int32_t j = 0; j < kSkyLayoutRows; j++) {
        for (int32_t i = 0; i < kSkyLayoutColumns; i++) {
            out->entry[kSkyLayoutColumns * j + i] = (uint8_t)SkyTileOrZero(tileMap[rowBase + j][i]);
        }
    }
}

int32_t ZorvSkyExpandPanoramaLayout(uint8_t *atlas, size_t atlasSize, const uint8_t *panorama,
                                    size_t panoramaSize, const SkyPanoramaLayout *layout)
{
    return SkyExpand(atlas, atlasSize, panorama, panoramaSize, layout, 8);
}

int32_t ZorvSkyExpandTexturePageLayout(uint8_t *atlas, size_t atlasSize, const uint8_t *page, size_t pageSize,
                                       const SkyPanoramaLayout *layout)
{
    return SkyExpand(atlas, atlasSize, page, pageSize, layout, 4);
}

int32_t ZorvSkyExpandPanorama(uint8_t *atlas, size_t atlasSize, const uint8_t *panorama, size_t panoramaSize,
                              const uint16_t (*tileMap)[kSkyMapColumns], int32_t rowBase)
{
    SkyPanoramaLayout layout;
    // Capture cannot fail, so a missing map still expands, copying tile 0 into every place.
    ZorvSkyCapturePanoramaLayout(&layout, tileMap, rowBase);
    return ZorvSkyExpandPanoramaLayout(atlas, atlasSize, panorama, panoramaSize, &layout);
}

int32_t ZorvSkyPanoramaTile(const uint16_t (*tileMap)[kSkyMapColumns], int32_t rowBase, int32_t half,
                            int32_t column)
{
    if (!tileMap || rowBase < 0 || rowBase > kSkyLayoutRowBaseMax || half < 0 || half >= kSkyLayoutRows) {
        return 0;
    }
    // The mask keeps only the column's low bits, so any column, negative ones included, lands
    // inside the row.
    return SkyTileOrZero(tileMap[rowBase + half][column & (kSkyMapColumns - 1)]);
}
