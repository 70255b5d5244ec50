// A mod's texture override reaching the native texture cache on the real
// renderer objects (software Vulkan driver): the source's texture stands in
// while the worker decodes and while a large chain is uploaded over frames,
// is replaced in place, and the chain's bytes go back once it is on the
// GPU; a second variant borrows the file's texture (a large file's too,
// uploaded once), a restart on the same device keeps it and only a device
// change decodes the file again; large chains are uploaded a bounded
// number of bytes a frame, in bands within a level, in order, whether or
// not their keys are drawn. Texels read back, premultiplied by hand.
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

#include <array>
#include <string>
#include <vector>

#include <stdlib.h>
#include <string.h>

namespace zvnative {
namespace {

enum : uint32_t { kTrack = 98, kSide = 256 };

int s_decodes;

void *RefuseAllocation(size_t)
{
    return nullptr;
}

uint64_t StillClock()
{
    return 0;
}

int CountingDecoder(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image, char *reason,
                    size_t reasonSize)
{
    s_decodes++;
    return ModernPngDecodeMemory(bytes, size, limit, image, reason, reasonSize);
}

// Opaque texel (x, y) of a w-wide pattern image, different in every texel
// of a 2048 x 2048 image and between the two widths used: R the low byte
// of x, G the low byte of y, B the high bits of both and a mark of w.
std::array<uint8_t, 4> Pattern(uint32_t x, uint32_t y, uint32_t w)
{
    return {(uint8_t)x, (uint8_t)y, (uint8_t)((x >> 8) | (y >> 8) << 3 | (w == 2048 ? 0 : 0x80)), 255};
}

// The pattern at the sides the file's header declares (so large images
// need no PNG encoding here).
int PatternDecoder(const uint8_t *bytes, size_t size, uint32_t, RgbaImage *image, char *, size_t)
{
    s_decodes++;
    uint32_t w = 0, h = 0;
    if (!ModernPngReadSize(bytes, size, &w, &h)) {
        return 0;
    }
    const uint64_t total = (uint64_t)w * h * 4;
    uint8_t *pixels = (uint8_t *)malloc((size_t)total);
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            const std::array<uint8_t, 4> texel = Pattern(x, y, w);
            memcpy(pixels + ((uint64_t)y * w + x) * 4, texel.data(), 4);
        }
    }
    *image = {pixels, total, w, h};
    return 1;
}

std::vector<uint8_t> PatternLevel0(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < h; y++) {
        for (uint32_t x = 0; x < w; x++) {
            const std::array<uint8_t, 4> texel = Pattern(x, y, w);
            texels.insert(texels.end(), texel.begin(), texel.end());
        }
    }
    return texels;
}

// Level 1: each 2 x 2 block's rounded mean. R runs 2a, 2a + 1 (a = i mod
// 128) twice, (8a + 2 + 2) / 4 = 2a + 1, G the same down; B and A are one
// value over the block.
std::vector<uint8_t> PatternLevel1(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> texels;
    for (uint32_t j = 0; j < h / 2; j++) {
        for (uint32_t i = 0; i < w / 2; i++) {
            const std::array<uint8_t, 4> block = Pattern(2 * i, 2 * j, w);
            texels.insert(texels.end(), {(uint8_t)(block[0] + 1), (uint8_t)(block[1] + 1), block[2], 255});
        }
    }
    return texels;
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
        ModernNativeTextureClockForTests(nullptr);
        RuntimeConfigReset();
        NativeShaderTest::TearDown();
    }
    void Init()
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernNativeGpuInit(device, 1, 1024), 1) << quiet.take();
    }
    // One frame drawing the spans, as the renderer runs it: the frame's
    // texture step, then the spans' loads, in one command buffer,
    // submitted and waited for.
    void Frame(const std::vector<RenderNativeDraw> &spans)
    {
        zvtest::StderrCapture quiet;
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        ASSERT_NE(cmd, nullptr);
        ModernNativeTextureFrame(cmd);
        ModernNativeTextureBudgetStart();
        for (const RenderNativeDraw &span : spans) {
            ModernNativeLoadTexture(cmd, &span);
        }
        ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        SDL_WaitForGPUIdle(device);
        ModernNativeReleasePendingUploads();
    }
    void Load(const RenderNativeDraw &span) { Frame({span}); }
    // The terrain's material 0 in the cache: 256 x 256 of (1, 2, 3, 200);
    // the mod overrides its plain id with png. The layer and the renderer
    // are started.
    void Start(const zvtest::PngFixture &png, const std::string &tag = "")
    {
        StartFiles({zvtest::EncodePng(png)}, tag);
        TextureOverrideDecoderForTests(CountingDecoder);
    }
    // The same with material n overridden by files[n] (decoded by the
    // pattern decoder).
    void StartFiles(const std::vector<std::string> &files, const std::string &tag = "")
    {
        RuntimeConfigReset();
        const std::string cache = m_dir.sub("cache" + tag), mod = m_dir.sub("mod" + tag);
        NativeCacheFolder content;
        content.rows = {zvfixture::CacheRow(kTrack, kAssetKindTerrain, zvfixture::RangesMesh(1))};
        for (uint32_t m = 0; m < files.size(); m++) {
            content.catalog.push_back({m, {"t/a.rgba", "t/a.rgba", "t/a.rgba"}});
        }
        ASSERT_EQ(NativeCacheWrite(cache, content), 1);
        zvtest::MakeDirectories(cache + "/t");
        std::string texture;
        for (uint32_t n = 0; n < kSide * kSide; n++) {
            texture += std::string("\x01\x02\x03\xC8", 4);
        }
        zvtest::WriteFile(cache + "/t/a.rgba", texture);
        zvtest::MakeDirectories(mod + "/textures");
        std::string manifest = "[mod]\nschema_version = 1\n[textures]\n";
        for (uint32_t m = 0; m < files.size(); m++) {
            const std::string name = "textures/o" + std::to_string(m) + ".png";
            zvtest::WriteFile(mod + "/" + name, files[m]);
            char id[kAssetMaterialIdMax];
            ASSERT_EQ(AssetMaterialId(id, sizeof(id), kTrack, kAssetKindTerrain, m), 1);
            manifest += std::string("\"") + id + "\" = \"" + name + "\"\n";
        }
        zvtest::WriteFile(mod + "/mod.toml", manifest);
        ASSERT_TRUE(Store("modern.assets", cache.c_str()));
        ASSERT_TRUE(Store("mods.directory", mod.c_str()));
        TextureOverrideSynchronousForTests(0);
        TextureOverrideDecoderForTests(PatternDecoder);
        ModernNativeTextureClockForTests(StillClock); // every span of a frame loads, however slow the build
        s_decodes = 0;
        {
            zvtest::StderrCapture quiet;
            NativeAssetImporterInit();
            ASSERT_EQ(ModernAssetsInit(), 1) << quiet.take();
        }
        ASSERT_NO_FATAL_FAILURE(Init());
    }
    // The overridden terrain material's span, variant 0.
    static RenderNativeDraw TerrainSpan(int32_t material = 0)
    {
        RenderNativeDraw span = {};
        span.assetKey = kTrack;
        span.assetSet = kAssetKindTerrain;
        span.material = material;
        return span;
    }
    static RenderInstance SpanInstance(const RenderNativeDraw &span)
    {
        RenderInstance instance = {};
        instance.assetId = span.assetKey;
        instance.kind = span.assetSet;
        return instance;
    }
    // The span's entry is the override: its sides, not a stand-in.
    static bool ShowsOverride(const RenderNativeDraw &span, uint32_t w, uint32_t h)
    {
        const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
        return entry != nullptr && entry->width == w && entry->height == h && entry->standIn == 0;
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
    EXPECT_NE(TextureOverrideHeldBytes(), 0u) << "the chain waits for its upload";
    ASSERT_NO_FATAL_FAILURE(Load(span));
    EXPECT_EQ(ModernNativeTextureCount(), 1u) << "replaced in place";
    entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 8u);
    EXPECT_EQ(entry->standIn, 0u);
    EXPECT_EQ(ReadRgba8(entry->texture, 8, 8), override);
    EXPECT_EQ(TextureOverrideHeldBytes(), 0u) << "on the GPU, the decoded copy is gone";
    SDL_GPUTexture *uploaded = entry->texture;

    // The other variant borrows the file's texture, and a restart on the
    // same device keeps both: one decode.
    RenderNativeDraw other = span;
    other.variant = 2;
    ASSERT_NO_FATAL_FAILURE(Load(other));
    ASSERT_NE(ModernNativeTextureFind(&other), nullptr);
    EXPECT_EQ(ModernNativeTextureFind(&other)->texture, uploaded);
    ModernNativeGpuShutdownKeepingTextures();
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_NO_FATAL_FAILURE(Frame({span, other}));
    for (const RenderNativeDraw &each : {span, other}) {
        ASSERT_NE(ModernNativeTextureFind(&each), nullptr);
        EXPECT_EQ(ModernNativeTextureFind(&each)->texture, uploaded);
    }
    EXPECT_EQ(s_decodes, 1);

    // Another device: the textures are made again, so the file is decoded
    // again, the source standing in meanwhile.
    ModernNativeGpuShutdown();
    ASSERT_NO_FATAL_FAILURE(Init());
    ASSERT_NO_FATAL_FAILURE(Load(span));
    ASSERT_NE(ModernNativeTextureFind(&span), nullptr);
    EXPECT_EQ(ModernNativeTextureFind(&span)->width, kSide);
    TextureOverrideWaitForTests();
    ASSERT_NO_FATAL_FAILURE(Frame({span, other}));
    for (const RenderNativeDraw &each : {span, other}) {
        entry = ModernNativeTextureFind(&each);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(ReadRgba8(entry->texture, 8, 8), override);
    }
    EXPECT_EQ(s_decodes, 2);
    EXPECT_EQ(TextureOverrideHeldBytes(), 0u);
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
    // Six levels (1024 down to 32, a source's coarsest): 4 MiB + 1 MiB +
    // 256 KiB + 64 KiB + 16 KiB + 4 KiB, uploaded at most 4 MiB a frame:
    // level 0 in the first frame after the hand-over, the other five in the
    // second, which publishes it.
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
    ASSERT_NO_FATAL_FAILURE(Load(span));
    const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, kSide) << "the stand-in is drawn while the chain is uploaded";
    EXPECT_EQ(entry->standIn, 1u);
    EXPECT_EQ(ModernNativeTextureFrameBytes(), 4u << 20);
    ASSERT_NO_FATAL_FAILURE(Load(span));
    EXPECT_EQ(ModernNativeTextureFrameBytes(), (1u << 20) + (256u << 10) + (64u << 10) + (16u << 10) + (4u << 10));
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
    EXPECT_EQ(TextureOverrideHeldBytes(), 0u);
}

TEST_F(NativeTextureOverrideTest, ALevelWiderThanABandIsUploadedInBands)
{
    // 2048 x 2048: level 0 is 16 MiB, four bands of 512 rows, one a frame;
    // level 1 (4 MiB) the fifth frame; levels 2 to 6 (1 MiB + 256 + 64 + 16
    // + 4 KiB, down to 32 x 32) the sixth, which publishes the texture.
    enum : uint32_t { kWide = 2048 };
    ASSERT_NO_FATAL_FAILURE(StartFiles({zvtest::PngHeader(kWide, kWide)}));
    const RenderNativeDraw span = TerrainSpan();
    ASSERT_NO_FATAL_FAILURE(Load(span));
    TextureOverrideWaitForTests();
    const uint64_t frames[] = {4u << 20, 4u << 20, 4u << 20, 4u << 20, 4u << 20,
                               (1u << 20) + (256u << 10) + (64u << 10) + (16u << 10) + (4u << 10)};
    for (uint32_t frame = 0; frame < 6; frame++) {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Load(span));
        EXPECT_EQ(ModernNativeTextureFrameBytes(), frames[frame]);
        EXPECT_EQ(ShowsOverride(span, kWide, kWide), frame == 5);
    }
    const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ReadRgba8(entry->texture, kWide, kWide, 0), PatternLevel0(kWide, kWide));
    EXPECT_EQ(ReadRgba8(entry->texture, kWide / 2, kWide / 2, 1), PatternLevel1(kWide, kWide));
}

TEST_F(NativeTextureOverrideTest, ALargeFileServingTwoVariantsIsUploadedOnce)
{
    // Material 0's override is 2048 x 2048, drawn in variants 0 and 2 in
    // the same frames: both keys stand in, the file's chain is queued once
    // and uploaded as a lone one is (four frames of level 0's bands, one of
    // level 1, one of levels 2 to 6), published in the first key's entry,
    // and borrowed by the second key the frame after, which uploads
    // nothing. Its bytes are given back with its upload: a second upload
    // of the file would have none to read.
    enum : uint32_t { kWide = 2048 };
    ASSERT_NO_FATAL_FAILURE(StartFiles({zvtest::PngHeader(kWide, kWide)}));
    const RenderNativeDraw first = TerrainSpan();
    RenderNativeDraw second = first;
    second.variant = 2;
    ASSERT_NO_FATAL_FAILURE(Frame({first, second}));
    TextureOverrideWaitForTests();
    const uint64_t frames[] = {4u << 20, 4u << 20, 4u << 20, 4u << 20, 4u << 20,
                               (1u << 20) + (256u << 10) + (64u << 10) + (16u << 10) + (4u << 10), 0};
    for (uint32_t frame = 0; frame < 7; frame++) {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame({first, second}));
        EXPECT_EQ(ModernNativeTextureFrameBytes(), frames[frame]);
        EXPECT_EQ(ShowsOverride(first, kWide, kWide), frame >= 5);
        EXPECT_EQ(ShowsOverride(second, kWide, kWide), frame >= 6);
    }
    const ModernNativeTexture *own = ModernNativeTextureFind(&first), *borrowed = ModernNativeTextureFind(&second);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(ModernNativeTextureCount(), 2u);
    EXPECT_EQ(own->borrowed, 0u);
    EXPECT_EQ(borrowed->borrowed, 1u);
    EXPECT_EQ(borrowed->texture, own->texture) << "one texture of the file";
    for (const ModernNativeTexture *entry : {own, borrowed}) {
        EXPECT_EQ(ReadRgba8(entry->texture, kWide, kWide, 0), PatternLevel0(kWide, kWide));
        EXPECT_EQ(ReadRgba8(entry->texture, kWide / 2, kWide / 2, 1), PatternLevel1(kWide, kWide));
    }
    EXPECT_EQ(s_decodes, 1);
    EXPECT_EQ(TextureOverrideHeldBytes(), 0u);
}

TEST_F(NativeTextureOverrideTest, EveryLargeOverrideReachesTheScreenInOrderWhateverIsDrawn)
{
    // Material 0: 2048 x 1024, a chain of 8 MiB + 2 MiB + 512 + 128 + 32 +
    // 8 + 2 KiB (three frames); material 1: 1024 x 1024, 4 MiB + 1 MiB +
    // 256 + 64 + 16 + 4 KiB. Material 0 is drawn for two frames after both decodes, then
    // only material 1, whose span is first drawn after material 0's upload
    // began: every frame both keys have a texture (the source's until their
    // override is whole), and both overrides arrive, material 0's first.
    ASSERT_NO_FATAL_FAILURE(StartFiles({zvtest::PngHeader(2048, 1024), zvtest::PngHeader(1024, 1024)}));
    const RenderNativeDraw first = TerrainSpan(0), second = TerrainSpan(1);
    ASSERT_NO_FATAL_FAILURE(Frame({first}));
    ASSERT_NE(ModernNativeTextureFind(&first), nullptr);
    {
        // Material 1's file is asked for ahead of drawing, as preparation does.
        const RenderInstance instance = SpanInstance(second);
        RenderMaterial material;
        RgbaImage image = {};
        char paths[kModernMaterialPathBytes];
        zvtest::StderrCapture quiet;
        ModernAssetsLoadMaterial(&instance, 1, 0, &material, &image, paths);
        ModernAssetsFreeMaterialImage(&image);
    }
    TextureOverrideWaitForTests();
    ASSERT_NO_FATAL_FAILURE(Frame({first}));
    int32_t firstAt = -1, secondAt = -1;
    for (int32_t frame = 1; frame <= 5; frame++) {
        SCOPED_TRACE(frame);
        ASSERT_NO_FATAL_FAILURE(Frame(frame == 1 ? std::vector<RenderNativeDraw>{first, second}
                                                 : std::vector<RenderNativeDraw>{second}));
        // The slice, and at most the one row that crosses it (2,048 wide).
        EXPECT_LE(ModernNativeTextureFrameBytes(), (4u << 20) + 2048u * 4);
        ASSERT_NE(ModernNativeTextureFind(&first), nullptr) << "no frame without a texture";
        ASSERT_NE(ModernNativeTextureFind(&second), nullptr) << "no frame without a texture";
        firstAt = firstAt < 0 && ShowsOverride(first, 2048, 1024) ? frame : firstAt;
        secondAt = secondAt < 0 && ShowsOverride(second, 1024, 1024) ? frame : secondAt;
    }
    // Material 0's level 0 in the frame before and in frame 1, its other
    // levels (2,730 KiB) in frame 2; material 1 has the rest of frame 2
    // (342 rows of 4 KiB, the last crossing the slice) and its last 4,092
    // KiB in frame 3.
    EXPECT_EQ(firstAt, 2);
    EXPECT_EQ(secondAt, 3);
    EXPECT_EQ(ReadRgba8(ModernNativeTextureFind(&first)->texture, 2048, 1024, 0), PatternLevel0(2048, 1024));
    EXPECT_EQ(ReadRgba8(ModernNativeTextureFind(&first)->texture, 1024, 512, 1), PatternLevel1(2048, 1024));
    EXPECT_EQ(ReadRgba8(ModernNativeTextureFind(&second)->texture, 1024, 1024, 0), PatternLevel0(1024, 1024));
    EXPECT_EQ(ReadRgba8(ModernNativeTextureFind(&second)->texture, 512, 512, 1), PatternLevel1(1024, 1024));
    EXPECT_EQ(TextureOverrideHeldBytes(), 0u) << "both chains released";
    EXPECT_EQ(s_decodes, 2);
}

} // namespace
} // namespace zvnative
