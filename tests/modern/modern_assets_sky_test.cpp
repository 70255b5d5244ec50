// The sky image from both sources: the importer's decoded sky page, and a
// cache's raw environment images, a panorama laid out through the layout
// and any other size handed over as it is. Expected texels follow the
// builder's fill, (n * 7 + asset) mod 256 for byte n of the file.
#include "game/draw/draw_world.h"
#include "game/track/env_script.h"
#include "render/sky_layout.h"
#include "tests/modern/modern_assets_fixture.h"

#include <string.h>

namespace {

using namespace zvtest;

uint8_t FileByte(uint64_t n, uint32_t asset)
{
    return (uint8_t)(n * 7 + asset);
}

class AssetsSkyTest : public AssetsTest {
protected:
    void TearDown() override
    {
        memset(g_SkyTileMap, 0, sizeof(g_SkyTileMap));
        g_SkyRowBase = 0;
        AssetsTest::TearDown();
    }
};

TEST_F(AssetsSkyTest, TheImporterDecodesTheSkyPage)
{
    zvtest::DecodedImage none;
    EXPECT_EQ(ModernAssetsLoadSkyImage(98, nullptr, &none.image), 0);
    // Every texel of the sky page is CLUT entry 1, pure red: grey 255.
    m_vram.put(224 + 1, 486, 0x001F);
    for (uint32_t y = 256; y < 512; y++) {
        for (uint32_t x = 512; x < 576; x++) {
            m_vram.put(x, y, 0x1111);
        }
    }
    Quiet([] { NativeAssetImporterInit(); });
    int opened = 0;
    Open("disc", &opened);
    ASSERT_EQ(opened, 1);
    SkyPanoramaLayout layout{};
    zvtest::DecodedImage sky;
    ASSERT_EQ(ModernAssetsLoadSkyImage(98, &layout, &sky.image), 1);
    EXPECT_EQ(sky.image.width, 512u);
    EXPECT_EQ(sky.image.height, 256u);
    const uint8_t white[4] = {255, 255, 255, 255};
    EXPECT_EQ(memcmp(sky.at(300, 200), white, 4), 0);
}

TEST_F(AssetsSkyTest, TheCacheHandsOverItsEnvironmentImages)
{
    const std::string cache = m_dir.sub("cache");
    NativeCacheFolder content;
    content.rows.push_back(CacheRow(98, kAssetKindCourse, RangesMesh(1)));
    content.environment = {{98, 512, 128, "env/98.rgba"}, {100, 300, 20, "env/100.rgba"}, {102, 4, 2, "env/102.rgba"}};
    ASSERT_EQ(NativeCacheWrite(cache, content), 1);
    WriteFile(cache + "/env/102.rgba", std::string(31, 'x'));
    Open(cache.c_str());

    SkyPanoramaLayout layout;
    for (uint32_t i = 0; i < kSkyLayoutEntries; i++) {
        layout.entry[i] = (uint8_t)((3 * i + 1) % 8);
    }
    zvtest::DecodedImage sky;
    ASSERT_EQ(ModernAssetsLoadSkyImage(98, &layout, &sky.image), 1);
    ASSERT_EQ(sky.image.width, 512u);
    ASSERT_EQ(sky.image.height, 256u);
    ASSERT_EQ(sky.image.size, 0x80000u);
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < 256; y++) {
        for (uint32_t x = 0; x < 512; x++) {
            const uint32_t tile = layout.entry[y / 128 * 8 + x / 64];
            const uint64_t source = ((uint64_t)(y % 128) * 512 + 64 * tile + x % 64) * 4;
            for (uint32_t c = 0; c < 4; c++) {
                wrong += sky.at(x, y)[c] != FileByte(source + c, 98);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);

    // No layout: the game's sky tile map from its row base.
    for (uint32_t c = 0; c < 8; c++) {
        g_SkyTileMap[1][c] = (uint16_t)(7 - c);
        g_SkyTileMap[2][c] = (uint16_t)c;
    }
    g_SkyRowBase = 1;
    zvtest::DecodedImage mapped;
    ASSERT_EQ(ModernAssetsLoadSkyImage(98, nullptr, &mapped.image), 1);
    EXPECT_EQ(mapped.at(0, 0)[0], FileByte(64 * 7 * 4, 98));   // place 0 shows tile 7
    EXPECT_EQ(mapped.at(64, 128)[0], FileByte(64 * 1 * 4, 98)); // place 9 shows tile 1

    zvtest::DecodedImage strip;
    ASSERT_EQ(ModernAssetsLoadSkyImage(100, &layout, &strip.image), 1);
    EXPECT_EQ(strip.image.width, 300u);
    EXPECT_EQ(strip.image.height, 20u);
    ASSERT_EQ(strip.image.size, 300u * 20 * 4);
    EXPECT_EQ(strip.image.pixels[0], FileByte(0, 100));
    EXPECT_EQ(strip.image.pixels[23999], FileByte(23999, 100));

    for (int32_t asset : {102, 104, -1}) {
        SCOPED_TRACE(asset);
        zvtest::DecodedImage refused;
        refused.image.width = 7;
        EXPECT_EQ(ModernAssetsLoadSkyImage(asset, &layout, &refused.image), 0);
        EXPECT_EQ(refused.image.pixels, nullptr);
        EXPECT_EQ(refused.image.width, 0u);
    }
}

} // namespace
