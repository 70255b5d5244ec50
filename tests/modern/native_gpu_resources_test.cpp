// The native renderer's GPU objects on the software driver with the
// validation layers on: every pipeline made and two of them drawn through
// with pixels worked by hand, and textures loaded through a material source
// of the test's own, read back level by level.
#include "modern/modern_assets.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_native_local.h"
#include "modern/native_importer.h"
#include "modern/rgba_image.h"
#include "tests/modern/native_shader_kit.h"
#include "tests/support/test_environment.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zvnative {
namespace {

// What the test's material source hands out.
struct Source {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    uint32_t alphaMode = kMaterialAlphaAuto;
    int fail = 0;
    uint32_t calls = 0;
    uint64_t loadNs = 0; // how far one load moves the test clock
};
Source s_source;
uint64_t s_now;

int TestMaterial(const RenderInstance *, uint32_t, uint8_t, RenderMaterial *material, RgbaImage *image, char *)
{
    s_source.calls++;
    s_now += s_source.loadNs;
    if (s_source.fail) {
        return 0;
    }
    RenderMaterialDefault(material);
    material->alphaMode = s_source.alphaMode;
    image->pixels = (uint8_t *)malloc(s_source.rgba.size());
    memcpy(image->pixels, s_source.rgba.data(), s_source.rgba.size());
    image->size = s_source.rgba.size();
    image->width = s_source.width;
    image->height = s_source.height;
    return 1;
}

void SetTexel(std::vector<uint8_t> &texels, std::initializer_list<uint8_t> value)
{
    std::copy(value.begin(), value.end(), texels.begin());
}

uint64_t TestClock(void)
{
    return s_now;
}

class NativeGpuResourcesTest : public NativeShaderTest {
protected:
    void SetUp() override
    {
        NativeShaderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        {
            // The live importer stands as the native asset source, as at
            // start-up; the layer's shutdown shuts it down again.
            zvtest::StderrCapture quiet;
            NativeAssetImporterInit();
            ASSERT_EQ(ModernAssetsInit(), 1) << quiet.take();
        }
        s_source = Source{};
        s_now = 0;
        ModernNativeTextureClockForTests(TestClock);
    }
    void TearDown() override
    {
        ModernNativeGpuShutdown();
        ModernNativeTextureSourceForTests(nullptr);
        ModernNativeTextureClockForTests(nullptr);
        ModernAssetsShutdown();
        NativeShaderTest::TearDown();
    }
    void Init(int32_t filter = 1, int32_t shadowTile = 1024)
    {
        zvtest::StderrCapture quiet;
        ASSERT_EQ(ModernNativeGpuInit(device, filter, shadowTile), 1) << quiet.take();
    }
    static RenderNativeDraw Span(uint32_t asset, int32_t material)
    {
        RenderNativeDraw span = {};
        span.assetKey = asset;
        span.assetSet = 1;
        span.material = material;
        return span;
    }
    // Loads the spans in one command buffer, submits it, waits, and lets the
    // staging buffers go as the frame's submission does.
    void Load(std::initializer_list<RenderNativeDraw> spans)
    {
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        ASSERT_NE(cmd, nullptr);
        for (const RenderNativeDraw &span : spans) {
            ModernNativeLoadTexture(cmd, &span);
        }
        ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
        SDL_WaitForGPUIdle(device);
        ModernNativeReleasePendingUploads();
    }
};

TEST_F(NativeGpuResourcesTest, MakesEveryObjectOnce)
{
    for (int32_t tile : {0, 1024}) {
        zvtest::StderrCapture capture;
        ASSERT_EQ(ModernNativeGpuInit(device, tile == 0 ? 0 : 1, tile), 1);
        EXPECT_EQ(capture.take(), "zorv-port: native fog=gpu\nzorv-port: native GPU pipeline ready\n");
        const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();
        for (uint32_t i = 0; i < kNativePipelineCount; i++) {
            EXPECT_NE(n->pipelines[i], nullptr) << i;
        }
        EXPECT_NE(n->sampler, nullptr);
        EXPECT_NE(n->skySampler, nullptr);
        EXPECT_NE(n->shadowSampler, nullptr);
        EXPECT_NE(n->shadowTexture, nullptr);
        EXPECT_EQ(n->shadowTile, tile);
        EXPECT_EQ(n->vertexBufferBytes, 65536u);
        EXPECT_EQ(n->vertexTransferBytes, 65536u);
        EXPECT_NE(n->worldIndexBuffer, nullptr);
        EXPECT_NE(n->vertices, nullptr);
    }
    ModernNativeGpuShutdown();
    EXPECT_EQ(ModernNativeGpuStateForChecks()->pipelines[0], nullptr);
    ModernNativeGpuShutdown(); // twice is harmless

    // No native asset source: nothing is made.
    ModernAssetsShutdown();
    zvtest::StderrCapture capture;
    EXPECT_EQ(ModernNativeGpuInit(device, 1, 1024), 0);
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(ModernNativeGpuStateForChecks()->pipelines[0], nullptr);
}

TEST_F(NativeGpuResourcesTest, GrowsTheVertexBuffers)
{
    Init();
    ASSERT_EQ(ModernNativeReserveVertices(65537), 1);
    EXPECT_EQ(ModernNativeGpuStateForChecks()->vertexBufferBytes, 131072u);
    EXPECT_EQ(ModernNativeReserveVertices(1000), 1); // never shrinks
    EXPECT_EQ(ModernNativeGpuStateForChecks()->vertexBufferBytes, 131072u);
    EXPECT_EQ(ModernNativeReserveVertices(112000001), 0);
    EXPECT_EQ(ModernNativeGpuStateForChecks()->vertexBufferBytes, 131072u);

    EXPECT_EQ(ModernNativeMapVertexUpload(0), nullptr);
    EXPECT_EQ(ModernNativeMapVertexUpload(112000001), nullptr);
    void *mapped = ModernNativeMapVertexUpload(200000);
    ASSERT_NE(mapped, nullptr);
    memset(mapped, 0xAB, 200000); // the whole request is writable
    SDL_UnmapGPUTransferBuffer(device, ModernNativeGpuStateForChecks()->vertexTransfer);
    EXPECT_EQ(ModernNativeGpuStateForChecks()->vertexTransferBytes, 262144u);
}

// The shadow pipeline: a caster 1 unit in front of the facing camera
// writes depth 1 x 0.25 + 0.5 = 0.75; one 3 units behind it lies at -0.25,
// in front of the near plane, and is clamped to 0 since shadows do not
// clip depth.
TEST_F(NativeGpuResourcesTest, ShadowPipelineWritesClampedDepth)
{
    Init();
    SDL_GPUGraphicsPipeline *shadow = ModernNativeGpuStateForChecks()->pipelines[kNativeShadowDepth];
    NativeShadowInstance instance = {};
    NativeLocal local = {};
    for (const auto &row : {std::pair<float, float>{-1.0f, 0.75f}, std::pair<float, float>{3.0f, 0.0f}}) {
        SDL_GPUTexture *depth = DepthTarget(4, 4);
        Run(Pass{{}, 0, {}, depth},
            {GeometryDraw(shadow, Vertices(CoveringTriangle(row.first)), 3, FacingShadowCamera(), instance, local)});
        EXPECT_EQ(ReadDepth(depth, 4, 4)[5], row.second) << row.first;
    }
}

// The masked shadow pipeline reads a 2 x 1 texture, left texel clear and
// right opaque, at u = 1.25: the material sampler clamps to the right texel
// (opaque: depth 0.75 written), the sky sampler wraps to 0.25 (clear: the
// caster lets light through and depth stays 1).
TEST_F(NativeGpuResourcesTest, MaterialSamplerClampsWhereTheSkySamplerRepeats)
{
    Init();
    const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();
    SDL_GPUTexture *texture = Texture(2, 1, {0, 0, 0, 0, 255, 255, 255, 255});
    NativeShadowCamera camera = FacingShadowCamera();
    NativeShadowInstance instance = {};
    NativeLocal local = {};
    SDL_GPUBuffer *vertices = Vertices(CoveringTriangle(-1.0f, 1.25f, 0.5f));
    for (const auto &row : {std::pair<SDL_GPUSampler *, float>{n->sampler, 0.75f},
                            std::pair<SDL_GPUSampler *, float>{n->skySampler, 1.0f}}) {
        SDL_GPUTexture *depth = DepthTarget(4, 4);
        Draw draw = GeometryDraw(n->pipelines[kNativeShadowMasked], vertices, 3, camera, instance, local);
        draw.fragmentSamplers[0] = {texture, row.first};
        Run(Pass{{}, 0, {}, depth}, {draw});
        EXPECT_EQ(ReadDepth(depth, 4, 4)[5], row.second);
    }
}

// The lamp glow adds its halo without writing depth: radius 1 around the
// centre of a 4 x 4 target cleared to 0.2 (51); pixel (1, 1) lies at
// r^2 = 0.125, halo exp(-0.5) = 0.6065307, so red (0.2 + 0.6065307) x 255 =
// 205.7 -> 206 and green (0.2 + 0.5 x 0.6065307) x 255 = 128.3 -> 128; the
// corner pixel at r^2 = 1.125 gets nothing; alpha stays.
TEST_F(NativeGpuResourcesTest, LampGlowAddsWithoutWritingDepth)
{
    Init();
    SDL_GPUGraphicsPipeline *glowPipeline = ModernNativeGpuStateForChecks()->pipelines[kNativeLampGlow];
    SDL_GPUTexture *target = ColorTarget(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, 4, 4);
    SDL_GPUTexture *depth = DepthTarget(4, 4);
    NativeGlow glow = {{0, 0, 0.5f, 1}, {1, 1, 0, 0}};
    NativeGlowColor colour = {{1.0f, 0.5f, 0.0f, 0}};
    Draw draw = {};
    draw.pipeline = glowPipeline;
    draw.vertexCount = 6;
    draw.vertexUniforms[0] = {&glow, sizeof glow};
    draw.fragmentUniforms[0] = {&colour, sizeof colour};
    Run(Pass{{target}, 1, {0.2f, 0.2f, 0.2f, 0.2f}, depth}, {draw});
    const std::vector<uint8_t> texels = ReadRgba8(target, 4, 4);
    EXPECT_EQ(std::vector<uint8_t>(texels.begin() + 20, texels.begin() + 24), (std::vector<uint8_t>{206, 128, 51, 51}));
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4), (std::vector<uint8_t>{51, 51, 51, 51}));
    EXPECT_EQ(ReadDepth(depth, 4, 4)[5], 1.0f);
}

// An 8 x 4 image, texel (x, y) = (30x, 60y, 0, 255) but (0, 0) =
// (200, 100, 50, 128). Level 0 premultiplies that texel to (100, 50, 25,
// 128); level 1 texel (x, y) is the mean of a 2 x 2 block: red
// (240x + 60 + 2) / 4 = 60x + 15, green 120y + 30, blue 0, alpha 255, but
// (0, 0) = ((100+30+0+30+2)/4, (50+0+60+60+2)/4, (25+2)/4, (128+765+2)/4)
// = (40, 43, 6, 223).
TEST_F(NativeGpuResourcesTest, UploadsTheMipChain)
{
    Init();
    s_source.width = 8;
    s_source.height = 4;
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 8; x++) {
            s_source.rgba.insert(s_source.rgba.end(), {(uint8_t)(30 * x), (uint8_t)(60 * y), 0, 255});
        }
    }
    SetTexel(s_source.rgba, {200, 100, 50, 128});
    ModernNativeTextureSourceForTests(TestMaterial);
    const RenderNativeDraw span = Span(9, 3);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    ModernNativeLoadTexture(cmd, &span);
    EXPECT_EQ(ModernNativePendingUploadCount(), 1u); // waits for the submission
    ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
    SDL_WaitForGPUIdle(device);
    ModernNativeReleasePendingUploads();
    EXPECT_EQ(ModernNativePendingUploadCount(), 0u);

    const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->levels, 4u);
    EXPECT_EQ(entry->blended, 1u); // alpha 128 in auto mode
    std::vector<uint8_t> level0 = s_source.rgba;
    SetTexel(level0, {100, 50, 25, 128});
    EXPECT_EQ(ReadRgba8(entry->texture, 8, 4, 0), level0);
    std::vector<uint8_t> level1;
    for (uint32_t y = 0; y < 2; y++) {
        for (uint32_t x = 0; x < 4; x++) {
            level1.insert(level1.end(), {(uint8_t)(60 * x + 15), (uint8_t)(120 * y + 30), 0, 255});
        }
    }
    SetTexel(level1, {40, 43, 6, 223});
    EXPECT_EQ(ReadRgba8(entry->texture, 4, 2, 1), level1);

    // Cached: the source is not asked again.
    Load({span});
    EXPECT_EQ(s_source.calls, 1u);
    EXPECT_EQ(ModernNativeTextureCount(), 1u);
}

// A shutdown that keeps the textures leaves the cache to the next init on
// the same device: the entry, its texture and its texels are still there
// and the source is not asked again. A full shutdown releases them.
TEST_F(NativeGpuResourcesTest, KeepsItsTexturesForTheNextInitOnTheSameDevice)
{
    Init();
    s_source.width = 2;
    s_source.height = 1;
    s_source.rgba = {10, 20, 30, 255, 40, 50, 60, 255};
    ModernNativeTextureSourceForTests(TestMaterial);
    const RenderNativeDraw span = Span(4, 1);
    Load({span});
    const ModernNativeTexture *before = ModernNativeTextureFind(&span);
    ASSERT_NE(before, nullptr);
    SDL_GPUTexture *texture = before->texture;

    {
        zvtest::StderrCapture quiet;
        ModernNativeGpuShutdownKeepingTextures();
    }
    EXPECT_EQ(ModernNativeGpuStateForChecks()->ready, 0);
    Init(0, 0); // another filter and no shadows: the textures do not depend on them
    const ModernNativeTexture *after = ModernNativeTextureFind(&span);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->texture, texture);
    EXPECT_EQ(ReadRgba8(after->texture, 2, 1), s_source.rgba);
    Load({span});
    EXPECT_EQ(s_source.calls, 1u);
    EXPECT_EQ(ModernNativeTextureCount(), 1u);

    ModernNativeGpuShutdown();
    Init();
    EXPECT_EQ(ModernNativeTextureCount(), 0u);
    EXPECT_EQ(ModernNativeTextureFind(&span), nullptr);
    Load({span});
    EXPECT_EQ(s_source.calls, 2u);
}

TEST_F(NativeGpuResourcesTest, BlendsByAlphaModeOrTexels)
{
    Init();
    ModernNativeTextureSourceForTests(TestMaterial);
    const struct {
        uint32_t mode;
        uint8_t alpha;
        uint32_t blended;
    } cases[] = {
        {kMaterialAlphaAuto, 0, 0}, {kMaterialAlphaAuto, 255, 0}, {kMaterialAlphaAuto, 128, 1},
        {kMaterialAlphaAuto, 1, 1}, {kMaterialAlphaOpaque, 128, 0}, {kMaterialAlphaMask, 128, 0},
        {kMaterialAlphaBlend, 255, 1},
    };
    uint32_t asset = 100;
    for (const auto &c : cases) {
        s_source.width = 2;
        s_source.height = 1;
        s_source.rgba = {10, 20, 30, 255, 10, 20, 30, c.alpha};
        s_source.alphaMode = c.mode;
        const RenderNativeDraw span = Span(asset++, 0);
        Load({span});
        const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->blended, c.blended) << c.mode << " " << (int)c.alpha;
        EXPECT_EQ(entry->material.texture.text, nullptr);
    }
}

TEST_F(NativeGpuResourcesTest, LoadsNothingWithoutAMaterial)
{
    Init();
    // The asset layer's stand-in loads nothing.
    const RenderNativeDraw span = Span(1, 2);
    Load({span, span});
    EXPECT_EQ(ModernNativeTextureCount(), 0u);
    EXPECT_EQ(ModernNativeTextureFind(&span), nullptr);

    // A failing source is asked again each time: its own memory decides.
    ModernNativeTextureSourceForTests(TestMaterial);
    s_source.fail = 1;
    Load({span});
    Load({span});
    EXPECT_EQ(s_source.calls, 2u);
    // Untextured spans never ask.
    Load({Span(1, -1)});
    EXPECT_EQ(s_source.calls, 2u);
    EXPECT_EQ(ModernNativeTextureCount(), 0u);
    EXPECT_EQ(ModernNativePendingUploadCount(), 0u);
}

// The budget of 2 ms: a load runs while the set's time so far plus the
// last load's time stays within it, and the set's first load always runs.
TEST_F(NativeGpuResourcesTest, StopsLoadingNewKeysBeforeTheBudgetIsPassed)
{
    Init();
    ModernNativeTextureSourceForTests(TestMaterial);
    s_source.width = s_source.height = 1;
    s_source.rgba = {1, 2, 3, 255};
    const struct {
        uint64_t loadNs;
        uint32_t loaded;
    } cases[] = {
        {900000, 2},  // 0.9 + 0.9; a third would make 2.7
        {1000000, 2}, // 1 + 1 is exactly the budget
        {1500000, 1},
        {2500000, 1},
    };
    uint32_t asset = 0;
    for (const auto &c : cases) {
        ModernNativeGpuClearTextures();
        s_source.loadNs = c.loadNs;
        ModernNativeTextureBudgetStart();
        Load({Span(asset, 0), Span(asset + 1, 0), Span(asset + 2, 0)});
        EXPECT_EQ(ModernNativeTextureCount(), c.loaded) << c.loadNs;
        // The next draw set goes on.
        ModernNativeTextureBudgetStart();
        Load({Span(asset + 2, 0)});
        EXPECT_EQ(ModernNativeTextureCount(), c.loaded + 1) << c.loadNs;
        asset += 3;
    }
}

// An 8200 x 2 image of columns alternately (10, 20, 30) and (20, 40, 60)
// halves to 4100 x 1 and then 2050 x 1, every texel (15, 30, 45); its
// levels go down to a source's coarsest side: 2050, 1025, 512, 256, 128,
// 64 and 32 wide.
TEST_F(NativeGpuResourcesTest, HalvesImagesAboveTheLargestSide)
{
    Init();
    ModernNativeTextureSourceForTests(TestMaterial);
    s_source.width = 8200;
    s_source.height = 2;
    for (uint32_t i = 0; i < 8200 * 2; i++) {
        const uint8_t k = (uint8_t)(i % 2 + 1);
        s_source.rgba.insert(s_source.rgba.end(), {(uint8_t)(10 * k), (uint8_t)(20 * k), (uint8_t)(30 * k), 255});
    }
    const RenderNativeDraw span = Span(5, 0);
    Load({span});
    const ModernNativeTexture *entry = ModernNativeTextureFind(&span);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 2050u);
    EXPECT_EQ(entry->height, 1u);
    EXPECT_EQ(entry->levels, 7u);
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < 2050; i++) {
        expected.insert(expected.end(), {15, 30, 45, 255});
    }
    EXPECT_EQ(ReadRgba8(entry->texture, 2050, 1), expected);
}

TEST_F(NativeGpuResourcesTest, FullCacheIsReportedOnce)
{
    Init();
    ModernNativeTextureSourceForTests(TestMaterial);
    s_source.width = s_source.height = 1;
    s_source.rgba = {1, 2, 3, 255};
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    for (uint32_t i = 0; i < kTextureCacheCapacity; i++) {
        const RenderNativeDraw span = Span(i, 0);
        ModernNativeLoadTexture(cmd, &span);
    }
    ASSERT_EQ(ModernNativeTextureCount(), kTextureCacheCapacity);
    // The staging list is full too, so even a new key waits quietly.
    EXPECT_EQ(ModernNativePendingUploadCount(), kTextureCacheCapacity);
    ASSERT_TRUE(SDL_SubmitGPUCommandBuffer(cmd));
    SDL_WaitForGPUIdle(device);
    ModernNativeReleasePendingUploads();
    zvtest::StderrCapture capture;
    Load({Span(5000, 0), Span(5001, 0)});
    EXPECT_EQ(capture.take(), "zorv-port: native texture cache full at 2048; further materials will not be drawn\n");
    EXPECT_EQ(s_source.calls, kTextureCacheCapacity);
    const RenderNativeDraw seven = Span(7, 0);
    EXPECT_NE(ModernNativeTextureFind(&seven), nullptr);
    ModernNativeGpuClearTextures();
    EXPECT_EQ(ModernNativeTextureCount(), 0u);
    EXPECT_EQ(ModernNativeTextureFind(&seven), nullptr);
}

} // namespace
} // namespace zvnative
