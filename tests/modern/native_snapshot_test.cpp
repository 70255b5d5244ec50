// Video-memory snapshots as their holders see them, counted through the
// read callback, and the sky decoded from a crafted sky page.
#include "data/car_model.h"
#include "modern/asset_kind.h"
#include "tests/modern/native_texture_fixture.h"
#include "tools/asset_builder/asset_builder.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace {

constexpr size_t Vram(uint32_t x, uint32_t y)
{
    return (size_t)y * 1024 + x;
}

class NativeSnapshotTest : public zvtest::TextureTest {
protected:
    TrackTextureSource Source()
    {
        TrackTextureSource source{};
        source.read = zvtest::CraftedVram::Read;
        source.context = &m_vram;
        source.shadow = m_shadow.data();
        source.shadowSize = m_shadow.size();
        source.pageFlags = g_TrackTextureShadowPage;
        source.rows = 256;
        return source;
    }
};

TEST_F(NativeSnapshotTest, GenerationsAreReadOnceRereadInPlaceAndKeptForTheirOtherHolders)
{
    TrackTextureSnapshot holder{};
    const TrackTextureSource source = Source();
    m_vram.put(5, 6, 0x1111);
    const uint16_t *first = TrackTextureSnapshotAcquire(&holder, 5, &source, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[Vram(5, 6)], 0x1111);
    EXPECT_EQ(TrackTextureSnapshotAcquire(&holder, 5, &source, -1), first);
    EXPECT_EQ(m_vram.reads, 1u);

    // A new revision, nobody else holding it: read again in place.
    TrackTextureGeneration *own = holder.generation;
    m_vram.put(5, 6, 0x2222);
    EXPECT_EQ(TrackTextureSnapshotAcquire(&holder, 6, &source, -1), first);
    EXPECT_EQ(holder.generation, own);
    EXPECT_EQ(first[Vram(5, 6)], 0x2222);
    EXPECT_EQ(m_vram.reads, 2u);

    // Retained by a second holder, it survives the next revision.
    TrackTextureGeneration *kept = TrackTextureSnapshotRetain(&holder);
    ASSERT_EQ(kept, own);
    EXPECT_EQ(kept->references, 2u);
    m_vram.put(5, 6, 0x3333);
    const uint16_t *fresh = TrackTextureSnapshotAcquire(&holder, 7, &source, -1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(holder.generation, kept);
    EXPECT_EQ(m_vram.reads, 3u);
    EXPECT_EQ(fresh[Vram(5, 6)], 0x3333);
    EXPECT_EQ(TrackTextureGenerationPixels(kept, -1)[Vram(5, 6)], 0x2222);
    EXPECT_EQ(TrackTextureGenerationRevision(kept), 6);
    EXPECT_EQ(kept->references, 1u);
    TrackTextureGenerationRelease(kept);

    // A failed read leaves the generation invalid; the next acquisition
    // reads again.
    m_vram.fail = true;
    EXPECT_EQ(TrackTextureSnapshotAcquire(&holder, 8, &source, -1), nullptr);
    EXPECT_EQ(TrackTextureGenerationRevision(holder.generation), -1);
    EXPECT_EQ(TrackTextureSnapshotRetain(&holder), nullptr);
    m_vram.fail = false;
    EXPECT_NE(TrackTextureSnapshotAcquire(&holder, 8, &source, -1), nullptr);
    EXPECT_EQ(m_vram.reads, 5u);
    EXPECT_EQ(TrackTextureGenerationRevision(holder.generation), 8);

    // The sentinel count refuses a retain.
    holder.generation->references = UINT64_MAX;
    EXPECT_EQ(TrackTextureSnapshotRetain(&holder), nullptr);
    holder.generation->references = 1;
    TrackTextureSnapshotRelease(&holder);
    EXPECT_EQ(holder.generation, nullptr);
}

TEST_F(NativeSnapshotTest, VariantRowsFollowThePageFlags)
{
    TrackTextureSnapshot holder{};
    TrackTextureSource source = Source();
    // Rows 0 and 255 of the track texture area (y 256 and 511), at its
    // first and last columns; row 0's shadow holds page 1, row 255's page 0.
    m_vram.put(576, 256, 0x0001);
    m_vram.put(1023, 511, 0x0002);
    m_vram.put(575, 256, 0x0003);
    PutShadow(576, 0, 0x0101);
    PutShadow(1023, 255, 0x0102);
    g_TrackTextureShadowPage[0] = 1;
    g_TrackTextureShadowPage[255] = 0;
    ASSERT_NE(TrackTextureSnapshotAcquire(&holder, 3, &source, -1), nullptr);
    EXPECT_EQ(TrackTextureSnapshotSelectPage(&holder, 0), nullptr); // not built yet
    const uint16_t *page0 = TrackTextureSnapshotAcquire(&holder, 3, &source, 0);
    const uint16_t *page1 = TrackTextureSnapshotSelectPage(&holder, 1);
    ASSERT_NE(page0, nullptr);
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(TrackTextureSnapshotAcquire(&holder, 3, &source, 1), page1);
    EXPECT_EQ(m_vram.reads, 1u);
    EXPECT_EQ(page0[Vram(576, 256)], 0x0001);
    EXPECT_EQ(page1[Vram(576, 256)], 0x0101);
    EXPECT_EQ(page0[Vram(1023, 511)], 0x0102);
    EXPECT_EQ(page1[Vram(1023, 511)], 0x0002);
    EXPECT_EQ(page0[Vram(575, 256)], 0x0003);
    EXPECT_EQ(page1[Vram(575, 256)], 0x0003);
    EXPECT_EQ(TrackTextureGenerationPixels(holder.generation, 1), page1);

    // Refusals: a page outside -1..1, no callback, a short shadow.
    EXPECT_EQ(TrackTextureSnapshotAcquire(&holder, 3, &source, 2), nullptr);
    source.shadowSize = 0x37FFF;
    EXPECT_EQ(TrackTextureSnapshotAcquire(&holder, 4, &source, 0), nullptr);
    EXPECT_NE(TrackTextureSnapshotAcquire(&holder, 4, &source, -1), nullptr);
    source.read = nullptr;
    EXPECT_EQ(TrackTextureSnapshotAcquire(&holder, 4, &source, -1), nullptr);
    TrackTextureSnapshotRelease(&holder);
}

// The importer's own snapshot: decodes of one revision read once, a car
// image upload makes the next car decode read again (other kinds keep the
// revision rule), and a retained generation outlives the importer.
TEST_F(NativeSnapshotTest, TheImporterRereadsForANewRevisionOrACarImageUpload)
{
    AssetModel model;
    model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace(0, 0x0100)}));
    AssetBytes bank = AssetBuildModelBank({model});
    AssetBytes car = AssetBuildCarModelAsset(bank);
    ASSERT_EQ(InstallCarModelAsset(car.data(), car.size(), 0, -1, 10), 1);
    g_CarModelSlot = 0;
    ASSERT_EQ(RegisterModelBank(bank.data(), bank.size(), kModelBankSlotTrackPrimary, 90), 1);

    const uint32_t steps[][2] = {{kAssetKindModel, 1}, {kAssetKindModel, 1}, {kAssetKindTrackModel1, 1}};
    for (const auto &step : steps) {
        zvtest::DecodedImage image;
        ASSERT_EQ(Load(step[0] == kAssetKindModel ? 10 : 90, step[0], 0, 0, &image), 1);
        EXPECT_EQ(m_vram.reads, step[1]);
    }
    UploadCarImage(0);
    zvtest::DecodedImage track, carImage, again;
    ASSERT_EQ(Load(90, kAssetKindTrackModel1, 0, 0, &track), 1);
    EXPECT_EQ(m_vram.reads, 1u);
    ASSERT_EQ(Load(10, kAssetKindModel, 0, 0, &carImage), 1);
    EXPECT_EQ(m_vram.reads, 2u);
    ASSERT_EQ(Load(10, kAssetKindModel, 0, 0, &again), 1);
    EXPECT_EQ(m_vram.reads, 2u);

    const uint64_t revision = TrackAssetIdentityRevision();
    EXPECT_EQ(NativeAssetImporterRetainTextures(revision + 1), nullptr);
    TrackTextureGeneration *kept = NativeAssetImporterRetainTextures(revision);
    ASSERT_NE(kept, nullptr);
    TrackAssetIdentityInvalidate();
    zvtest::DecodedImage next;
    ASSERT_EQ(Load(10, kAssetKindModel, 0, 0, &next), 1);
    EXPECT_EQ(m_vram.reads, 3u);
    NativeAssetImporterShutdown();
    EXPECT_EQ(TrackTextureGenerationRevision(kept), (int64_t)revision);
    TrackTextureGenerationRelease(kept);
}

// Sky tile t (64 x 128 texels at 64 (t mod 4), 128 (t div 4) of the page
// at x 512, y 256) is index t + 1 throughout, except tile 2's first texel
// (index 0). Entries 1..8 of the CLUT at (224, 486) and the grey each
// gives, the brightest channel widened by hand.
TEST_F(NativeSnapshotTest, TheSkyPageExpandsThroughTheLayoutIntoGrey)
{
    const uint16_t colours[8] = {0x001F, 0x0010, 0x0100, 0x1000, 0x0CA2, 0x000C, 0x0280, 0x7000};
    const uint8_t greys[8] = {255, 132, 66, 33, 41, 99, 165, 231};
    for (uint32_t t = 0; t < 8; t++) {
        m_vram.put(224 + t + 1, 486, colours[t]);
        for (uint32_t row = 0; row < 128; row++) {
            for (uint32_t word = 0; word < 16; word++) {
                m_vram.put(512 + 16 * (t % 4) + word, 256 + 128 * (t / 4) + row, (uint16_t)((t + 1) * 0x1111));
            }
        }
    }
    m_vram.put(512 + 32, 256, 0x3330);
    SkyPanoramaLayout layout;
    for (uint32_t i = 0; i < 16; i++) {
        layout.entry[i] = (uint8_t)((3 * i + 1) % 8);
    }
    zvtest::DecodedImage sky;
    ASSERT_EQ(NativeAssetImporterLoadSky(0, &layout, &sky.image), 1);
    EXPECT_EQ(sky.image.width, 512u);
    EXPECT_EQ(sky.image.height, 256u);
    EXPECT_EQ(sky.image.size, 0x80000u);
    for (uint32_t i = 0; i < 16; i++) {
        const uint8_t *centre = sky.at(64 * (i % 8) + 32, 128 * (i / 8) + 64);
        const uint8_t g = greys[layout.entry[i]];
        const uint8_t want[4] = {g, g, g, 255};
        EXPECT_EQ(memcmp(centre, want, 4), 0) << "place " << i;
        const uint8_t *corner = sky.at(64 * (i % 8), 128 * (i / 8));
        EXPECT_EQ(corner[3], layout.entry[i] == 2 ? 0 : 255) << "place " << i;
    }

    SkyPanoramaLayout eight = layout;
    eight.entry[15] = 8;
    zvtest::DecodedImage refused, blank;
    EXPECT_EQ(NativeAssetImporterLoadSky(0, &eight, &refused.image), 0);
    EXPECT_EQ(refused.image.pixels, nullptr);
    std::fill(m_vram.texels.begin(), m_vram.texels.end(), 0);
    TrackAssetIdentityInvalidate();
    EXPECT_EQ(NativeAssetImporterLoadSky(0, &layout, &blank.image), 0);
    EXPECT_EQ(blank.image.pixels, nullptr);
}

// Team name (id 15343 = 239 << 6 | 47: CLUT at (752, 239)) from the 12 x 8
// rectangle at (642, 55), pasted from x 8; team logo (id 30721 = 480 << 6 |
// 1: CLUT at (16, 480)) from the 16 x 64 rectangle at (656, 48), pasted
// from x 64. Four texels a halfword, low nibble first, rows kept.
TEST_F(NativeSnapshotTest, PlayerMarkingsPasteTheTeamTexturesThroughTheirPalettes)
{
    const uint16_t colours[4] = {0x001F, 0x03E0, 0x7C00, 0x7FFF};
    for (uint32_t n = 0; n < 4; n++) {
        m_vram.put(752 + n, 239, colours[n]);
        m_vram.put(16 + n, 480, colours[3 - n]);
    }
    m_vram.put(642, 55, 0x3210);
    m_vram.put(671, 111, 0x0123);
    std::vector<uint8_t> pixels(0x40000, 7);
    RgbaImage image = {pixels.data(), 0x40000, 256, 256};
    ASSERT_EQ(NativeAssetImporterApplyPlayerMarkings(15343, &image), 1);
    ASSERT_EQ(NativeAssetImporterApplyPlayerMarkings(30721, &image), 1);
    const uint8_t *name = &pixels[4 * (55 * 256 + 8)], *logo = &pixels[4 * (111 * 256 + 64 + 60)];
    for (uint32_t n = 0; n < 4; n++) {
        uint8_t want[4];
        ImportTexelRgba(colours[n], want);
        EXPECT_EQ(memcmp(name + 4 * n, want, 4), 0) << "name texel " << n;
        EXPECT_EQ(memcmp(logo + 4 * n, want, 4), 0) << "logo texel " << n;
    }
    // Row 55's next halfword is 0: index 0 of the name's CLUT, red.
    EXPECT_EQ(pixels[4 * (55 * 256 + 12)], 255);
    EXPECT_EQ(pixels[4 * (55 * 256 + 56)], 7); // past the name's 48 texels
    EXPECT_EQ(pixels[4 * (54 * 256 + 8)], 7);  // above it
    std::vector<uint8_t> before = pixels;
    EXPECT_EQ(NativeAssetImporterApplyPlayerMarkings(15344, &image), 0);
    image.width = 128;
    EXPECT_EQ(NativeAssetImporterApplyPlayerMarkings(15343, &image), 0);
    EXPECT_EQ(pixels, before);
}

} // namespace
