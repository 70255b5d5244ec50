// The sky atlas the modern renderer draws the sky from: which of the eight
// 64 x 128 sky tiles goes into each of the atlas's 2 x 8 places, taken from
// the game's sky tile map, and the copy of a source image into the atlas.
#pragma once

#include "game/draw/draw_world.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kSkyTileWidth = 64,
    kSkyTileHeight = 128,
    kSkyLayoutColumns = 8,
    kSkyLayoutRows = 2,
    kSkyLayoutEntries = kSkyLayoutColumns * kSkyLayoutRows,
    kSkyLayoutRowBaseMax = kSkyMapRows - kSkyLayoutRows, // rows base and base + 1
    kSkyAtlasBytes = kSkyLayoutColumns * kSkyTileWidth * kSkyLayoutRows * kSkyTileHeight * 4,
    // A panorama (8 x 1 tiles) or a texture page (4 x 2 tiles).
    kSkySourceBytes = 8 * kSkyTileWidth * kSkyTileHeight * 4,
};

// Source tile numbers 0..7; entry 8 * atlas row + atlas column.
struct SkyPanoramaLayout {
    uint8_t entry[kSkyLayoutEntries];
};

// The layout from map rows base and base + 1 (first 8 columns each); a tile
// number above 7 becomes 0. No map or a base outside 0..3 gives zeros.
void ZorvSkyCapturePanoramaLayout(SkyPanoramaLayout *out, const uint16_t (*tileMap)[kSkyMapColumns],
                                  int32_t rowBase);

// Fill the 512 x 256 RGBA8 atlas from a 512 x 128 panorama (tile t at x 64 t)
// or a 256 x 256 texture page (tile t at x 64 (t mod 4), y 128 (t div 4)).
// 0 for a missing pointer, an atlas or source too small, or an entry above 7.
int32_t ZorvSkyExpandPanoramaLayout(uint8_t *atlas, size_t atlasSize, const uint8_t *panorama,
                                    size_t panoramaSize, const SkyPanoramaLayout *layout);
int32_t ZorvSkyExpandTexturePageLayout(uint8_t *atlas, size_t atlasSize, const uint8_t *page, size_t pageSize,
                                       const SkyPanoramaLayout *layout);
// Capture from the map, then expand from a panorama.
int32_t ZorvSkyExpandPanorama(uint8_t *atlas, size_t atlasSize, const uint8_t *panorama, size_t panoramaSize,
                              const uint16_t (*tileMap)[kSkyMapColumns], int32_t rowBase);
// The tile number at map row base + half (half 0 or 1), column AND 15, when
// below 8; else 0, and 0 for no map or a base above 3.
int32_t ZorvSkyPanoramaTile(const uint16_t (*tileMap)[kSkyMapColumns], int32_t rowBase, int32_t half,
                            int32_t column);
