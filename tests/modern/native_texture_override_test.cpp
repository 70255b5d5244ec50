// A mod's texture override reaching the native texture cache on the real
// renderer objects (software Vulkan driver): the source's texture stands in
// while the worker decodes, is replaced in place once the override is
// handed over, and neither a second variant nor a quality step's texture
// reload decodes the file again. Texels read back, premultiplied by hand.
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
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
    zvtest::TempDir m_dir;
};

TEST_F(NativeTextureOverrideTest, TheSourceStandsInUntilTheWorkerHandsTheOverrideOver)
{
    // The terrain's material 0 in the cache: 256 x 256 of (1, 2, 3, 200).
    // The mod's override of its plain id: 8 x 8 of 0x33 in every channel.
    RuntimeConfigReset();
    const std::string cache = m_dir.sub("cache"), mod = m_dir.sub("mod");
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
    zvtest::PngFixture png;
    png.width = png.height = 8;
    png.pixels.assign(8 * 8 * 4, 0x33);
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

    RenderNativeDraw span = {};
    span.assetKey = kTrack;
    span.assetSet = kAssetKindTerrain;
    span.material = 0;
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

} // namespace
} // namespace zvnative
