// The track texture installer on the real GPU backend: every block lands at
// its rectangle, the team logo palette goes up with entry 0 marked, the
// second series copies its palette row, and the track texture area read back
// over the pack holds the blocks' pixels exactly. Inside the texture-upload
// context the preview pack leaves native video memory alone.
#include "data/asset_install.h"
#include "game/menu/team_logo.h"
#include "game/race/race_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

using namespace zvgpu;

class AssetUploadTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        ResetGraph(0);
    }
    void TearDown() override
    {
        g_GrandPrixSeries = 0;
        g_TrackTextureShadow = nullptr;
        memset(g_TeamLogoClut, 0, sizeof(g_TeamLogoClut));
        GpuTest::TearDown();
    }
};

// The builder's 4 x 2 pictures of a seed.
static std::vector<uint16_t> Picture(uint16_t seed, uint32_t count = 8)
{
    std::vector<uint16_t> pixels;
    for (uint32_t i = 0; i < count; i++) {
        pixels.push_back(AssetImagePixel(seed, i));
    }
    return pixels;
}

// w x h pixels of the 448-wide track texture area copy, from (x, y) of
// video memory.
static std::vector<uint16_t> FromShadow(const AssetBytes &pack, int32_t x, int32_t y, int32_t w, int32_t h)
{
    std::vector<uint16_t> pixels;
    for (int32_t row = 0; row < h; row++) {
        for (int32_t column = 0; column < w; column++) {
            const size_t at = 2 * ((size_t)(y - 256 + row) * 448 + (size_t)(x - 576 + column));
            pixels.push_back((uint16_t)(pack[at] | pack[at + 1] << 8));
        }
    }
    return pixels;
}

TEST_F(AssetUploadTest, TrackTexturePackLandsAndIsReadBackOverThePack)
{
    AssetBytes pack = AssetBuildTexturePack();
    const std::vector<uint16_t> paletteRow = Pattern(16, 5);
    UploadVram(1008, 236, 16, 1, paletteRow);
    for (int i = 0; i < kTeamLogoColourCount; i++) {
        g_TeamLogoClut[i] = (uint16_t)(0x0421 * i);
    }
    g_GrandPrixSeries = 1;
    ASSERT_TRUE(InstallTrackTextureAssetPack(pack.data(), pack.size()));

    struct {
        const char *name;
        int32_t x, y, w, h;
        std::vector<uint16_t> pixels;
    } blocks[] = {
        {"block 0", 576, 256, 4, 2, Picture(1)},
        {"block 1", 700, 256, 4, 2, Picture(2)},
        {"block 2 palette", 576, 500, 16, 1, Picture(3 + 0x100, 16)},
        {"block 2 picture", 600, 300, 4, 2, Picture(3)},
        {"block 3", 800, 400, 4, 2, Picture(4)},
    };
    for (const auto &b : blocks) {
        EXPECT_TRUE(PixelsEqual(b.pixels, ReadVram(b.x, b.y, b.w, b.h), b.w, b.h, b.x, b.y)) << b.name;
        EXPECT_TRUE(PixelsEqual(b.pixels, FromShadow(pack, b.x, b.y, b.w, b.h), b.w, b.h, b.x, b.y))
            << b.name << " in the read-back";
    }
    EXPECT_TRUE(PixelsEqual(Picture(5), ReadVram(960, 0, 4, 2), 4, 2, 960, 0)) << "block 4";

    std::vector<uint16_t> clut(g_TeamLogoClut, g_TeamLogoClut + kTeamLogoColourCount);
    clut[0] = 0x8000;
    EXPECT_TRUE(PixelsEqual(clut, ReadVram(80, 485, 16, 1), 16, 1, 80, 485)) << "team logo palette";
    EXPECT_EQ(g_TeamLogoClut[0], 0);
    EXPECT_TRUE(PixelsEqual(paletteRow, ReadVram(1008, 226, 16, 1), 16, 1, 1008, 226)) << "second series row";
    EXPECT_EQ(g_TrackTextureShadow, pack.data());
    EXPECT_EQ(NewValidationMessages(), "");
}

TEST_F(AssetUploadTest, PreviewPackInTheUploadContextLeavesVideoMemory)
{
    const AssetBytes pack = AssetBuildTexturePack();
    FillVram(576, 256, 4, 2, 0x1111);
    FillVram(960, 0, 4, 2, 0x2222);
    Tesk_GpuTextureUploadContext(1);
    ASSERT_TRUE(InstallTrackPreviewTexturePack(pack.data(), pack.size()));
    Tesk_GpuTextureUploadContext(0);
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(8, 0x1111), ReadVram(576, 256, 4, 2), 4, 2, 576, 256));
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(8, 0x2222), ReadVram(960, 0, 4, 2), 4, 2, 960, 0));
    ASSERT_TRUE(InstallTrackPreviewTexturePack(pack.data(), pack.size()));
    EXPECT_TRUE(PixelsEqual(Picture(1), ReadVram(576, 256, 4, 2), 4, 2, 576, 256)) << "outside the context";
}

} // namespace
