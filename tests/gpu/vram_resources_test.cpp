// Video-memory resources on the GPU: the start state, read-backs, the
// sample-copy refresh, scaled rendering and the texture-upload context.
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/test_environment.h"

#include <stdlib.h>

namespace {

using namespace zvgpu;

TEST_F(GpuTest, VideoMemoryStartsAtZero)
{
    ResetPlatform();
    ASSERT_TRUE(InitPlatform());
    for (uint32_t word : g_gpu.sampleDirty) {
        EXPECT_EQ(word, 0xFFFFFFFFu) << "every tile starts dirty";
    }
    std::vector<uint8_t> texels = ReadVramRgba(0, 0, kVramWidth, kVramHeight);
    size_t nonZero = 0;
    for (uint8_t byte : texels) {
        nonZero += byte != 0;
    }
    EXPECT_EQ(nonZero, 0u);
    // The sample copy starts at zero too: a textured rectangle from it draws
    // nothing but transparent texels.
    memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
    FillVram(100, 100, 8, 8, 0x1234);
    memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
    PushRect(TexturedVertex(100, 100, 0, 0, 0, PageWord(8, 0, 2)), 8, 8);
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(64, 0x1234), ReadVram(100, 100, 8, 8), 8, 8, 100, 100));
}

// A flush that cannot map its upload buffer says so under the flush's name
// and drops the batch undrawn.
TEST_F(GpuTest, FlushThatCannotMapItsUploadDropsTheBatch)
{
    zvtest::SdkLogCapture log;
    SDL_GPUTransferBuffer *transfer = g_gpu.vertexRing.buffer;
    g_gpu.vertexRing.buffer = nullptr;
    PushRect(Vertex(0, 0, {255, 255, 255}), 4, 4);
    Draw_FlushBuffer();
    g_gpu.vertexRing.buffer = transfer;
    EXPECT_EQ(g_batch.nVertices, 0);
    EXPECT_EQ(log.count("[Draw_FlushBufferInternal] SDL_MapGPUTransferBuffer: "), 1);
    EXPECT_EQ(log.count("draw batch dropped (4 vertices, 6 indices)"), 1);
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(16, 0), ReadVram(0, 0, 4, 4), 4, 4));
}

// A start that failed half-way (here: at the pipelines) leaves the device
// and some resources behind; batches and read-backs must not use them.
TEST_F(GpuTest, AFailedStartDrawsAndReadsNothing)
{
    zvtest::SdkLogCapture log;
    SDL_GPUGraphicsPipeline *add = g_gpu.pipeTriAdd, *sub = g_gpu.pipeTriSub;
    g_gpu.pipeTriAdd = nullptr;
    g_gpu.pipeTriSub = nullptr;
    g_platform.initializedOk = false;
    PushRect(Vertex(0, 0, {255, 255, 255}), 4, 4);
    Draw_FlushBuffer();
    EXPECT_EQ(g_batch.nVertices, 0);
    EXPECT_EQ(log.count("draw batch dropped (4 vertices, 6 indices)"), 1);
    std::vector<uint8_t> buffer(16, 0xAB);
    EXPECT_FALSE(DownloadVramRegionAsRGBA8888(0, 0, 2, 2, buffer.data()));
    EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0xAB));
    g_platform.initializedOk = true;
    g_gpu.pipeTriAdd = add;
    g_gpu.pipeTriSub = sub;
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(16, 0), ReadVram(0, 0, 4, 4), 4, 4));
}

TEST_F(GpuTest, ReadBackAcceptsOnlyRectanglesInsideVideoMemory)
{
    std::vector<uint16_t> pixels(16 * 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = (uint16_t)(i * 1031);
    }
    UploadVram(1008, 508, 16, 4, pixels);
    EXPECT_TRUE(PixelsEqual(pixels, ReadVram(1008, 508, 16, 4), 16, 4, 1008, 508));
    struct Case {
        int32_t x, y, w, h;
    };
    const Case outside[] = {
        {1009, 508, 16, 4}, {1008, 509, 16, 4}, {-1, 0, 4, 4}, {0, -1, 4, 4},
        {0, 0, 0, 4},       {0, 0, 4, 0},       {0, 0, -4, 4}, {0, 0, 1025, 1},
    };
    std::vector<uint8_t> buffer(8, 0xAB);
    for (const Case &c : outside) {
        EXPECT_FALSE(DownloadVramRegionAsRGBA8888(c.x, c.y, c.w, c.h, buffer.data()))
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xAB)) << "nothing written for a refused rectangle";
}

// Uploads go behind each other in the upload buffer; it is cycled only when
// the next upload does not fit, and every upload still lands.
TEST_F(GpuTest, UploadsShareTheTransferBufferUntilItIsFull)
{
    SubmitPendingCmd(true);
    std::vector<uint16_t> block(256 * 256, 0x0421);
    UploadVram(0, 0, 256, 256, block);
    EXPECT_EQ(g_gpu.texUpload.used, 256u * 256u * 4u);
    std::vector<uint16_t> blocks[9];
    for (int i = 0; i < 9; i++) {
        blocks[i] = std::vector<uint16_t>(256 * 256, (uint16_t)(0x0421 * (i + 2)));
        UploadVram((i % 4) * 256, (i / 4 % 2) * 256, 256, 256, blocks[i]);
    }
    EXPECT_EQ(g_gpu.texUpload.used, 2u * 256u * 256u * 4u) << "cycled once, after eight blocks filled it";
    EXPECT_TRUE(PixelsEqual(blocks[8], ReadVram(0, 0, 256, 256), 256, 256));
    EXPECT_TRUE(PixelsEqual(blocks[7], ReadVram(768, 256, 256, 256), 256, 256, 768, 256));
}

TEST_F(GpuTest, SampleCopyIsRefreshedOnlyWhenASampledTileIsDirty)
{
    setenv("TESK_VRAM_BATCH_TRACE", "1", 1);
    Draw_ResetSwitchesForTests();
    // A flush marks its whole scissor changed: keep it away from the pages.
    g_drawState.scissorRect = {0, 288, 320, 64};
    struct Step {
        const char *what;
        int32_t uploadX; // -1: no upload before the batch
        uint16_t value;
        bool textured;
        const char *trace;
        uint16_t drawn;
    };
    // The texture lives at page 8 (x 512); the other upload goes to page 12.
    const Step steps[] = {
        {"first load", 512, 0x0111, true, "vram-batch-sync copy=1 bytes=2097152 vertices=4\n", 0x8111},
        {"clean page", -1, 0, true, "vram-batch-sync copy=0 bytes=0 vertices=4\n", 0x8111},
        {"other page dirty", 768, 0x0333, true, "vram-batch-sync copy=0 bytes=0 vertices=4\n", 0x8111},
        {"untextured", 512, 0x0222, false, "", 0x8000 | 0x0421 * 2},
        {"sampled page dirty", -1, 0, true, "vram-batch-sync copy=1 bytes=2097152 vertices=4\n", 0x8222},
    };
    for (const Step &s : steps) {
        if (s.uploadX >= 0) {
            FillVram(s.uploadX, 0, 8, 8, s.value);
        }
        BatchVertex corner = s.textured ? TexturedVertex(0, 300, 0, 0, 0, PageWord(8, 0, 2))
                                        : Vertex(0, 300, {16, 16, 16});
        zvtest::StderrCapture capture;
        PushRect(corner, 8, 8);
        Draw_FlushBuffer();
        EXPECT_EQ(capture.take(), s.trace) << s.what;
        if (s.textured) {
            EXPECT_EQ(ReadVram(3, 303, 1, 1)[0], s.drawn) << s.what;
        }
    }
    unsetenv("TESK_VRAM_BATCH_TRACE");
}

TEST_F(GpuTest, ScaleFactorsTwoAndThreeGiveTheNativeResult)
{
    std::vector<uint16_t> texture(64 * 32);
    for (size_t i = 0; i < texture.size(); i++) {
        texture[i] = (uint16_t)(0x8000 | (i * 37));
    }
    auto draw = [&] {
        FillVram(0, 0, 128, 64, 0x0C63);
        UploadVram(512, 0, 64, 32, texture);
        PushRect(Vertex(2, 3, {200, 40, 90}), 30, 20);
        PushRect(Semi(Untextured(Vertex(10, 10, {100, 100, 100}), PageWord(0, 0, 0, 1))), 40, 9);
        PushRect(TexturedVertex(50, 5, 0, 0, 0, PageWord(8, 0, 2)), 64, 32);
        PushRect(TexturedVertex(40, 40, 7, 3, 0, PageWord(8, 0, 2)), 17, 13);
        return ReadVram(0, 0, 128, 64);
    };
    std::vector<uint16_t> native = draw();
    for (int32_t factor : {2, 3}) {
        g_gpu.setInternalRes = factor;
        ApplyPendingInternalRes();
        ASSERT_EQ(g_gpu.internalRes, factor);
        ASSERT_NE(g_gpu.scaledVramRender, nullptr);
        EXPECT_TRUE(PixelsEqual(native, draw(), 128, 64)) << "factor " << factor;
    }
    g_gpu.setInternalRes = 1;
    ApplyPendingInternalRes();
    EXPECT_EQ(g_gpu.scaledVramRender, nullptr);
}

TEST_F(GpuTest, ScaledBatchesCopyBackOnlyTheirScissor)
{
    g_gpu.setInternalRes = 2;
    ApplyPendingInternalRes();
    ASSERT_EQ(g_gpu.internalRes, 2);
    // Native-side writes outside the scissor survive the copy-back.
    FillVram(0, 0, 64, 16, 0x7C00);
    g_drawState.scissorRect = {8, 0, 8, 16};
    PushRect(Vertex(0, 0, {255, 255, 255}), 64, 16);
    std::vector<uint16_t> row = ReadVram(0, 4, 64, 1);
    for (int32_t x = 0; x < 64; x++) {
        EXPECT_EQ(row[x], (x >= 8 && x < 16) ? 0xFFFF : 0x7C00) << "column " << x;
    }
}

TEST_F(GpuTest, UploadContextFillsTheAuxiliaryCopyOnceAndIsSampledByBitNine)
{
    FillVram(512, 0, 16, 16, 0x8111);
    Tesk_GpuTextureUploadContext(1);
    // Changes to native video memory after the opening stay out of the copy,
    // also when the context is opened again.
    FillVram(512, 0, 4, 4, 0x8222);
    Tesk_GpuTextureUploadContext(1);
    UploadVramTo(g_gpu.auxiliaryVram, 520, 0, 8, 16, std::vector<uint16_t>(8 * 16, 0x8333));
    Tesk_GpuTextureUploadContext(0);
    EXPECT_EQ(g_gpu.textureUploadContext, 0);
    uint16_t auxiliaryPage = (uint16_t)(PageWord(8, 0, 2) | kTexWordAuxiliary);
    PushRect(TexturedVertex(0, 200, 0, 0, 0, auxiliaryPage), 16, 1);
    PushRect(TexturedVertex(0, 201, 0, 0, 0, PageWord(8, 0, 2)), 16, 1);
    std::vector<uint16_t> expected(32);
    for (int32_t x = 0; x < 16; x++) {
        expected[x] = x < 8 ? 0x8111 : 0x8333;
        expected[16 + x] = x < 4 ? 0x8222 : 0x8111;
    }
    EXPECT_TRUE(PixelsEqual(expected, ReadVram(0, 200, 16, 2), 16, 2, 0, 200));
}

} // namespace
