// The sky atlas layout from the tile map, and the atlas filled from source
// images whose pixels spell out their own tile, x and y.
#include "render/sky_layout.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Pixel (x, y) of source tile t: bytes t, x, y low, y high.
std::vector<uint8_t> SourceImage(int32_t tilesPerRow)
{
    // Always 8 tiles of 64 by 128 pixels, 4 bytes each: 262,144 bytes. With 8 per row the image is
    // 512 by 128; with 4 per row it is 256 by 256.
    const int32_t width = tilesPerRow * 64, rows = 8 / tilesPerRow;
    std::vector<uint8_t> image((size_t)width * rows * 128 * 4);
    for (int32_t y = 0; y < rows * 128; y++) {
        for (int32_t x = 0; x < width; x++) {
            uint8_t *p = &image[((size_t)y * width + x) * 4];
            // Tile number is the tile row times the tiles per row, plus the tile column. The bytes
            // are the tile, x within the tile, y within the tile, and 0xA0.
            const int32_t tile = (y / 128) * tilesPerRow + x / 64;
            p[0] = (uint8_t)tile;
            p[1] = (uint8_t)(x % 64);
            p[2] = (uint8_t)(y % 128);
            p[3] = 0xA0;
        }
    }
    return image;
}

// Checks each atlas place against the tile the layout names, pixel by pixel.
void ExpectAtlas(const std::vector<uint8_t> &atlas, const SkyPanoramaLayout &layout, const char *name)
{
    // The atlas is 512 by 256: 8 columns and 2 rows of tiles, entry (y / 128) * 8 + x / 64. The
    // check stops at the first wrong pixel so that one fault reports once.
    for (int32_t y = 0; y < 256; y++) {
        for (int32_t x = 0; x < 512; x++) {
            const uint8_t *p = &atlas[((size_t)y * 512 + x) * 4];
            const int32_t tile = layout.entry[(y / 128) * 8 + x / 64];
            const uint8_t want[4] = {(uint8_t)tile, (uint8_t)(x % 64), (uint8_t)(y % 128), 0xA0};
            if (memcmp(p, want, 4) != 0) {
                ADD_FAILURE() << name << ": atlas (" << x << ", " << y << ") holds tile " << (int)p[0] << " at ("
                              << (int)p[1] << ", " << (int)p[2] << "), wanted tile " << tile;
                return;
            }
        }
    }
}

TEST(SkyLayout, CaptureFromTheTileMap)
{
    uint16_t map[kSkyMapRows][kSkyMapColumns] = {};
    for (int32_t row = 0; row < kSkyMapRows; row++) {
        for (int32_t column = 0; column < kSkyMapColumns; column++) {
            map[row][column] = (uint16_t)((row + column) % 8);
        }
    }
    // Tile values of 8 or more, 9 and 0x8001 alike, read as 0. The captured layout takes rows base
    // and base + 1, columns 0 to 7.
    map[2][3] = 9;
    map[3][7] = 0x8001;
    SkyPanoramaLayout layout;
    ZorvSkyCapturePanoramaLayout(&layout, map, 2);
    for (int32_t i = 0; i < 8; i++) {
        EXPECT_EQ(layout.entry[i], i == 3 ? 0 : (2 + i) % 8) << i;
        EXPECT_EQ(layout.entry[8 + i], i == 7 ? 0 : (3 + i) % 8) << 8 + i;
    }
    // The arguments are map, row base, row offset and column. (2, 1, 6) reads row 3, column 6,
    // which is (3 + 6) % 8 = 1. Column 22 masked with 15 is 6 again.
    EXPECT_EQ(ZorvSkyPanoramaTile(map, 2, 0, 3), 0) << "9 reads as 0";
    EXPECT_EQ(ZorvSkyPanoramaTile(map, 2, 1, 6), 1);
    EXPECT_EQ(ZorvSkyPanoramaTile(map, 2, 1, 6 + 16), 1) << "column AND 15";
    EXPECT_EQ(ZorvSkyPanoramaTile(map, 3, 1, 2), 6) << "the last row";
    // Row 4 is readable as base 3 plus 1 but refused as base 4 with offset 0. An offset of 2 is
    // refused too. Each refused read gives 0.
    EXPECT_EQ(ZorvSkyPanoramaTile(map, 4, 0, 2), 0);
    EXPECT_EQ(ZorvSkyPanoramaTile(map, 1, 2, 2), 0);
    EXPECT_EQ(ZorvSkyPanoramaTile(nullptr, 1, 0, 2), 0);

    const SkyPanoramaLayout zeros = {};
    for (int32_t base : {4, -1, 100}) {
        // Filling with 0x77 first shows that a refused base, or no map, zeroes every byte of the
        // layout.
        memset(&layout, 0x77, sizeof(layout));
        ZorvSkyCapturePanoramaLayout(&layout, map, base);
        EXPECT_EQ(memcmp(&layout, &zeros, sizeof(layout)), 0) << "row base " << base;
    }
    memset(&layout, 0x77, sizeof(layout));
    ZorvSkyCapturePanoramaLayout(&layout, nullptr, 0);
    EXPECT_EQ(memcmp(&layout, &zeros, sizeof(layout)), 0) << "no map";
}

TEST(SkyLayout, ExpandPanoramaAndTexturePage)
{
    std::vector<uint8_t> atlas(kSkyAtlasBytes);
    // 512 by 256 pixels times 4 bytes is 524,288.
    EXPECT_EQ(atlas.size(), 524288u);

    const std::vector<uint8_t> panorama = SourceImage(8);
    SkyPanoramaLayout straight;
    // Entries i % 8 put tiles 0 to 7 in both atlas rows, so atlas pixel row y equals panorama row
    // y % 128: 2048 bytes, or 512 pixels.
    for (int32_t i = 0; i < 16; i++) {
        straight.entry[i] = (uint8_t)(i % 8);
    }
    ASSERT_EQ(ZorvSkyExpandPanoramaLayout(atlas.data(), atlas.size(), panorama.data(), panorama.size(), &straight), 1);
    ExpectAtlas(atlas, straight, "0..7 twice");
    // Both atlas rows hold the panorama itself.
    for (int32_t y = 0; y < 256; y++) {
        ASSERT_EQ(memcmp(&atlas[(size_t)y * 2048], &panorama[(size_t)(y % 128) * 2048], 2048), 0) << y;
    }

    const std::vector<uint8_t> page = SourceImage(4);
    const SkyPanoramaLayout mixed = {{5, 0, 7, 3, 3, 1, 6, 2, 4, 4, 0, 5, 7, 1, 2, 6}};
    ASSERT_EQ(ZorvSkyExpandTexturePageLayout(atlas.data(), atlas.size(), page.data(), page.size(), &mixed), 1);
    ExpectAtlas(atlas, mixed, "texture page");
    // Tile 5 of a page starts at x 64, y 128: its first pixel row is there.
    EXPECT_EQ(memcmp(&atlas[0], &page[((size_t)128 * 256 + 64) * 4], 256), 0);

    uint16_t map[kSkyMapRows][kSkyMapColumns] = {};
    for (int32_t column = 0; column < 8; column++) {
        // With row base 1, map row 1 fills the atlas top row reversed and map row 2 fills the
        // bottom row in order.
        map[1][column] = (uint16_t)(7 - column);
        map[2][column] = (uint16_t)column;
    }
    ASSERT_EQ(ZorvSkyExpandPanorama(atlas.data(), atlas.size(), panorama.data(), panorama.size(), map, 1), 1);
    const SkyPanoramaLayout fromMap = {{7, 6, 5, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7}};
    ExpectAtlas(atlas, fromMap, "from the map");
}

TEST(SkyLayout, RefusedSizesAndEntries)
{
    // The atlas is filled with 0x11 and copied, so any write by a refused call shows up.
    std::vector<uint8_t> atlas(kSkyAtlasBytes, 0x11);
    const std::vector<uint8_t> panorama = SourceImage(8);
    const std::vector<uint8_t> before = atlas;
    SkyPanoramaLayout layout = {};
    SkyPanoramaLayout eight = {};
    eight.entry[9] = 8;
    // Refused cases: an atlas one byte short, a source one byte short of 262,144, an entry of 8
    // (tiles only run 0 to 7), no layout and no source. Both expanders must return 0 and leave the
    // atlas untouched.
    struct Case {
        const char *name;
        size_t atlasSize, sourceSize;
        const SkyPanoramaLayout *layout;
        const uint8_t *source;
    } cases[] = {
        {"atlas of 524,287 bytes", 524287, panorama.size(), &layout, panorama.data()},
        {"source of 262,143 bytes", atlas.size(), 262143, &layout, panorama.data()},
        {"an entry 8", atlas.size(), panorama.size(), &eight, panorama.data()},
        {"no layout", atlas.size(), panorama.size(), nullptr, panorama.data()},
        {"no source", atlas.size(), panorama.size(), &layout, nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZorvSkyExpandPanoramaLayout(atlas.data(), c.atlasSize, c.source, c.sourceSize, c.layout), 0)
            << c.name;
        EXPECT_EQ(ZorvSkyExpandTexturePageLayout(atlas.data(), c.atlasSize, c.source, c.sourceSize, c.layout), 0)
            << c.name;
        EXPECT_EQ(atlas, before) << c.name << ": nothing written";
    }
    // With no atlas the call is refused.
    EXPECT_EQ(ZorvSkyExpandPanoramaLayout(nullptr, atlas.size(), panorama.data(), panorama.size(), &layout), 0);
}

} // namespace
