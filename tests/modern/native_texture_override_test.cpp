// A mod's texture override reaching the native texture cache on the real
// renderer objects (software Vulkan driver): the source's texture stands in
// while the worker decodes, is replaced in place once the override is
// handed over, and neither a second variant nor a quality step's texture
// reload decodes the file again; a ready override arrives as the chain the
// worker built, with no copy of its image on the frame's thread. Texels
// read back, premultiplied by hand.
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
#include "modern/modern_assets_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_png.h"
#include "modern/native_importer.h"
#include "modern/native_textures.h"
#include "modern/texture_overrides.h"
#include "port/base/runtime_config.h"
#include "render/native_draw.h"
#include "tests/data/png_fixture.h"
#include "tests/modern/native_cache_rows.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_environment.h"

#include <string>
#include <vector>

namespace zvnative {
namespace {

enum : uint32_t { kTrack = 98, kSide = 256 };

int s_decodes;

void *RefuseAllocation(size_t)
{
    return nullptr;
}

int CountingDecoder(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image, char *reason,
                    size_t reasonSize)
{
    s_decodes++;
    return ModernPngDecodeMemory(bytes, size, limit, image, reason, reasonSize);
}

class NativeTextureOverrideTest : public NativeShaderTest {
protected:
    void TearDown() override
    {
        ModernNativeGpuShutdown();
        {
            zvtest::StderrCapture quiet;
            ModernAssetsShutdown();
        }
        TextureOverrideDecoderForTests(nullptr);
        ModernAssetsModImageAllocatorForTests(nullptr);
        RuntimeConfigReset();
        NativeShaderTest::TearDown();
    }
    void Init()
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernNativeGpuInit(device, 1, 1024), 1) << quiet.take();
    }
    // Loads the span in one command buffer, submitted and waited for.
    void Load(const RenderNativeDraw &span)
    {
        zvtest::StderrCapture quiet;
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        ASSERT_NE(cmd, nullptr);
        ModernNativeTextureBudgetStart();
        ModernNativeLoadTexture(cmd, &span);
        ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        SDL_WaitForGPUIdle(device);
        ModernNativeReleasePendingUploads();
    }
    // The terrain's material 0 in the cache: 256 x 256 of (1, 2, 3, 200);
    // the mod overrides its plain id with png. The layer and the renderer
    // are started.
    void Start(const zvtest::PngFixture &png, const std::string &tag = "")
    {
        RuntimeConfigReset();
        const std::string cache = m_dir.sub("cache" + tag), mod = m_dir.sub("mod" + tag);
        NativeCacheFolder content;
        content.rows = {zvfixture::CacheRow(kTrack, kAssetKindTerrain, zvfixture::RangesMesh(1))};
        content.catalog = {{0, {"t/a.rgba", "t/a.rgba", "t/a.rgba"}}};
        ASSERT_EQ(NativeCacheWrite(cache, content), 1);
        zvtest::MakeDirectories(cache + "/t");
        std::string texture;
        for (uint32_t n = 0; n < kSide * kSide; n++) {
            texture += std::string("\x01\x02\x03\xC8", 4);
        }
        zvtest::WriteFile(cache + "/t/a.rgba", texture);
        zvtest::MakeDirectories(mod + "/textures");
        zvtest::WriteFile(mod + "/textures/o.png", zvtest::EncodePng(png));
        char id[kAssetMaterialIdMax];
        ASSERT_EQ(AssetMaterialId(id, sizeof(id), kTrack, kAssetKindTerrain, 0), 1);
        zvtest::WriteFile(mod + "/mod.toml", std::string("[mod]\nschema_version = 1\n[textures]\n\"") + id +
                                                 "\" = \"textures/o.png\"\n");
        ASSERT_TRUE(Store("modern.assets", cache.c_str()));
        ASSERT_TRUE(Store("mods.directory", mod.c_str()));
        TextureOverrideSynchronousForTests(0);
        TextureOverrideDecoderForTests(CountingDecoder);
        s_decodes = 0;
        {
            zvtest::StderrCapture quiet;
            NativeAssetImporterInit();
            ASSERT_EQ(ModernAssetsInit(), 1) << quiet.take();
        }
        ASSERT_NO_FATAL_FAILURE(Init());
    }
    // The overridden terrain material's span, variant 0.
    static RenderNativeDraw TerrainSpan()
    {
        RenderNativeDraw span = {};
        span.assetKey = kTrack;
        span.assetSet = kAssetKindTerrain;
        span.material = 0;
        return span;
    }
    zvtest::TempDir m_dir;
};

TEST_F(NativeTextureOverrideTest, TheSourceStandsInUntilTheWorkerHandsTheOverrideOver)
{
    // The override: 8 x 8 of 0x33 in every channel.
    zvtest::PngFixture png;
    png.width = png.height = 8;
    png.pixels.assign(8 * 8 * 4, 0x33);
    ASSERT_NO_FATAL_FAILURE(Start(png));

    RenderNativeDraw span = TerrainSpan();
    ASSERT_NO_FATAL_FAILURE(Load(span));
    const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr) << "the source's texture stands in";
    EXPECT_EQ(entry->width, kSide);
    EXPECT_EQ(entry->standIn, 1u);

    // 0x33 premultiplied by alpha 0x33: (51 x 51 + 127) / 255 = 10.
    const std::vector<uint8_t> override = [] {
        std::vector<uint8_t> texels;
        for (int n = 0; n < 64; n++) {
            texels.insert(texels.end(), {10, 10, 10, 0x33});
        }
        return texels;
    }();
    TextureOverrideWaitForTests();
    ASSERT_NO_FATAL_FAILURE(Load(span));
    EXPECT_EQ(ModernNativeTextureCount(), 1u) << "replaced in place";
    entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 8u);
    EXPECT_EQ(entry->standIn, 0u);
    EXPECT_EQ(ReadRgba8(entry->texture, 8, 8), override);

    // The other variant, then a quality step's reload of every texture.
    RenderNativeDraw other = span;
    other.variant = 2;
    ASSERT_NO_FATAL_FAILURE(Load(other));
    ModernNativeGpuShutdown();
    ASSERT_NO_FATAL_FAILURE(Init());
    for (const RenderNativeDraw &each : std::vector<RenderNativeDraw>{span, other}) {
        ASSERT_NO_FATAL_FAILURE(Load(each));
        entry = ModernNativeTextureFind(&each);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(ReadRgba8(entry->texture, 8, 8), override);
    }
    EXPECT_EQ(s_decodes, 1);
}

TEST_F(NativeTextureOverrideTest, AReadyOverrideIsUploadedFromTheWorkersChainWithoutACopyHere)
{
    // Opaque 8 x 8 checker of red (200, 0, 0) and blue (0, 0, 200) texels,
    // then a partly transparent one: every other red texel at alpha 100.
    // The frame's allocation of an override image always fails here, so
    // the override can only arrive as the chain the worker built.
    struct Case {
        uint8_t redAlpha;
        std::vector<std::vector<uint8_t>> levels; // a red texel of level 0, every texel of level 1
    };
    // Level 1 is the rounded mean of each 2 x 2 block of level 0: two reds
    // and two blues. Opaque: R 400 / 4 = 100, B 100. Alpha 100: red
    // premultiplied is (200 x 100 + 127) / 255 = 78, so R 156 / 4 = 39,
    // B 100, A (200 + 510 + 2) / 4 = 178.
    const Case cases[] = {
        {255, {{200, 0, 0, 255}, {100, 0, 100, 255}}},
        {100, {{78, 0, 0, 100}, {39, 0, 100, 178}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.redAlpha);
        zvtest::PngFixture png;
        png.width = png.height = 8;
        for (uint32_t y = 0; y < 8; y++) {
            for (uint32_t x = 0; x < 8; x++) {
                const bool red = (x + y) % 2 == 0;
                png.pixels.insert(png.pixels.end(), {(uint8_t)(red ? 200 : 0), 0, (uint8_t)(red ? 0 : 200),
                                                     (uint8_t)(red ? c.redAlpha : 255)});
            }
        }
        ASSERT_NO_FATAL_FAILURE(Start(png, std::to_string(c.redAlpha)));
        ModernAssetsModImageAllocatorForTests(RefuseAllocation);
        RenderNativeDraw span = TerrainSpan();
        ASSERT_NO_FATAL_FAILURE(Load(span)); // the stand-in
        TextureOverrideWaitForTests();
        ASSERT_NO_FATAL_FAILURE(Load(span));
        const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->width, 8u) << "the override, not the source";
        EXPECT_EQ(entry->standIn, 0u);
        EXPECT_EQ(entry->levels, 4u);
        std::vector<uint8_t> level0;
        for (uint32_t y = 0; y < 8; y++) {
            for (uint32_t x = 0; x < 8; x++) {
                const std::vector<uint8_t> &texel = (x + y) % 2 == 0 ? c.levels[0] : std::vector<uint8_t>{0, 0, 200, 255};
                level0.insert(level0.end(), texel.begin(), texel.end());
            }
        }
        EXPECT_EQ(ReadRgba8(entry->texture, 8, 8, 0), level0);
        std::vector<uint8_t> level1;
        for (int n = 0; n < 16; n++) {
            level1.insert(level1.end(), c.levels[1].begin(), c.levels[1].end());
        }
        EXPECT_EQ(ReadRgba8(entry->texture, 4, 4, 1), level1);
        EXPECT_EQ(s_decodes, 1);
        ModernNativeGpuShutdown();
        {
            zvtest::StderrCapture quiet;
            ModernAssetsShutdown();
        }
        ModernAssetsModImageAllocatorForTests(nullptr);
    }
}

TEST_F(NativeTextureOverrideTest, ALargeOverrideIsUploadedOverFramesBehindItsStandIn)
{
    // 1024 x 1024 opaque texels (x, y, x ^ y, 255) low bytes: a chain of
    // six levels (1024 down to 32, a source's coarsest), uploaded at most
    // 4 MiB of one level a frame: one level a frame, published on the sixth
    // frame after the hand-over.
    enum : uint32_t { kLarge = 1024 };
    zvtest::PngFixture png;
    png.width = png.height = kLarge;
    for (uint32_t y = 0; y < kLarge; y++) {
        for (uint32_t x = 0; x < kLarge; x++) {
            png.pixels.insert(png.pixels.end(), {(uint8_t)x, (uint8_t)y, (uint8_t)(x ^ y), 255});
        }
    }
    ASSERT_NO_FATAL_FAILURE(Start(png));
    RenderNativeDraw span = TerrainSpan();
    ASSERT_NO_FATAL_FAILURE(Load(span));
    TextureOverrideWaitForTests();
    const ModernNativeTexture *entry = nullptr;
    for (int frame = 1; frame <= 5; frame++) {
        ASSERT_NO_FATAL_FAILURE(Load(span));
        entry = ModernNativeTextureFind(&span);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->width, kSide) << "the stand-in is drawn while the chain is uploaded; frame " << frame;
        EXPECT_EQ(entry->standIn, 1u);
    }
    ASSERT_NO_FATAL_FAILURE(Load(span));
    entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ModernNativeTextureCount(), 1u) << "replaced in place";
    ASSERT_EQ(entry->width, kLarge);
    EXPECT_EQ(entry->standIn, 0u);
    EXPECT_EQ(entry->levels, 6u);
    EXPECT_EQ(ReadRgba8(entry->texture, kLarge, kLarge, 0), png.pixels) << "opaque: level 0 is the image";
    // Levels 3 (128 x 128) and 5 (32 x 32) on the diagonal, texel (i, i):
    // red (and green) runs 8i..8i+7 (32i..32i+31) over its block. The
    // halvings' rounded means give 2a + 1 at level 1 ((4a + 1 + 2) / 2 of
    // each pair), 4b + 2 at level 2 (the mean of 4b + 1 and 4b + 3), and
    // so on: 2^k i + 2^(k-1) at level k, 8i + 4 at level 3 and 32i + 16
    // at level 5, while the low bytes have not wrapped (i < 8).
    for (uint32_t level : {3u, 5u}) {
        const uint32_t side = kLarge >> level;
        const std::vector<uint8_t> texels = ReadRgba8(entry->texture, side, side, level);
        ASSERT_EQ(texels.size(), (size_t)side * side * 4) << level;
        for (uint32_t i = 0; i < 8; i++) {
            const uint8_t *texel = &texels[((size_t)i * side + i) * 4];
            const uint32_t mean = (i << level) + (1u << (level - 1));
            EXPECT_EQ(texel[0], mean) << level << " " << i;
            EXPECT_EQ(texel[1], mean) << level << " " << i;
            EXPECT_EQ(texel[3], 255) << level << " " << i;
        }
    }
    EXPECT_EQ(s_decodes, 1);
}

} // namespace
} // namespace zvnative
