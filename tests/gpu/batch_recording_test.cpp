// Batches flushed one after another are recorded together, in as few
// passes as their targets allow, and still draw as if each had been drawn at
// its own flush: with its own scissor and drawing offset, and seeing what
// the batches before it drew when it samples video memory. The expected
// pictures are worked out from the rectangles alone.
#include "tests/gpu/gpu_test_kit.h"

#include <string.h>

namespace {

using namespace zvgpu;

const Colour kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kWhite = {255, 255, 255};

// An opaque untextured colour of 0 or 255 a channel, read back: 31 or 0 a
// channel and the mask bit of an opaque pixel.
uint16_t Opaque(Colour c)
{
    return (uint16_t)(0x8000 | (c.r ? 0x001F : 0) | (c.g ? 0x03E0 : 0) | (c.b ? 0x7C00 : 0));
}

VideoGpuCounters Counters()
{
    VideoGpuCounters counters = {};
    EXPECT_EQ(Tesk_VideoGpuCounters(&counters), 0);
    return counters;
}

TEST_F(GpuTest, BatchesOfAFrameShareOnePassWithTheirOwnScissorAndOffset)
{
    SubmitPendingCmd(true); // nothing in flight: the rings start at their front
    struct Case {
        VramRect scissor;
        VramPoint offset;
        int16_t x, y; // an 8 x 8 rectangle at (x, y) plus the offset
        Colour colour;
    };
    const Case cases[] = {
        {{0, 0, 1024, 512}, {0, 0}, 0, 0, kRed},     // all of (0, 0)-(7, 7)
        {{20, 0, 4, 512}, {0, 0}, 16, 0, kGreen},    // columns 20..23 of 16..23
        {{0, 0, 1024, 512}, {40, 2}, 0, 0, kBlue},   // at (40, 2)
        {{60, 4, 8, 2}, {0, 0}, 60, 0, kWhite},      // rows 4 and 5 of 0..7
        {{0, 0, 1024, 512}, {-8, 0}, 88, 3, kGreen}, // at (80, 3)
    };
    const int32_t kW = 96, kH = 16;
    std::vector<uint16_t> expected((size_t)kW * kH, 0);
    for (const Case &c : cases) {
        for (int32_t y = c.y + c.offset.y; y < c.y + c.offset.y + 8; y++) {
            for (int32_t x = c.x + c.offset.x; x < c.x + c.offset.x + 8; x++) {
                if (x >= c.scissor.x && x < c.scissor.x + c.scissor.w && y >= c.scissor.y &&
                    y < c.scissor.y + c.scissor.h) {
                    expected[(size_t)y * kW + x] = Opaque(c.colour);
                }
            }
        }
    }
    const VideoGpuCounters before = Counters();
    // Each case 20 times over, a batch each: 100 batches, every one with a
    // scissor or offset other than the one before.
    for (int round = 0; round < 20; round++) {
        for (const Case &c : cases) {
            g_drawState.scissorRect = c.scissor;
            g_drawState.drawOffsetSigned = c.offset;
            PushRect(Vertex(c.x, c.y, c.colour), 8, 8);
            Draw_FlushBuffer();
        }
    }
    // Then 100 batches alike: they draw as one.
    g_drawState.scissorRect = {0, 0, kVramWidth, kVramHeight};
    g_drawState.drawOffsetSigned = {0, 0};
    for (int i = 0; i < 100; i++) {
        PushRect(Vertex(0, 0, kRed), 8, 8);
        Draw_FlushBuffer();
    }
    const VideoGpuCounters flushed = Counters();
    EXPECT_EQ(flushed.batches - before.batches, 200u);
    EXPECT_EQ(flushed.triangles - before.triangles, 400u) << "a quad each";
    EXPECT_EQ(flushed.renderPasses - before.renderPasses, 0u) << "nothing is recorded at a flush";
    EXPECT_EQ(flushed.transferCycles - before.transferCycles, 0u) << "the rings had room for all of them";
    EXPECT_EQ(flushed.waits - before.waits, 0u);
    EXPECT_EQ(flushed.submits - before.submits, 0u);

    SubmitPendingCmd(false);
    const VideoGpuCounters recorded = Counters();
    EXPECT_EQ(recorded.renderPasses - before.renderPasses, 1u);
    EXPECT_EQ(recorded.draws - before.draws, 101u) << "a draw for each change, one for the 100 alike";
    EXPECT_EQ(recorded.uploads - before.uploads, 2u) << "vertices and indices, once each";
    EXPECT_EQ(recorded.uploadBytes - before.uploadBytes, 200u * (4 * kBatchVertexBytes + 6 * 4));
    EXPECT_TRUE(PixelsEqual(expected, ReadVram(0, 0, kW, kH), kW, kH));
}

// A batch that samples what the batch before it drew needs the sample copy
// refreshed between them: the recording breaks there, and the second batch
// sees the first one's pixels.
TEST_F(GpuTest, ABatchSamplingWhatTheOneBeforeDrewSeesIt)
{
    SubmitPendingCmd(true);
    memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
    const VideoGpuCounters before = Counters();
    // Red into page 2 (columns 128..191), then a 15-bit textured rectangle
    // at (300, 0) from that page's texels (0..7, 0..7), colour neutral.
    PushRect(Vertex(128, 0, kRed), 8, 8);
    Draw_FlushBuffer();
    PushRect(TexturedVertex(300, 0, 0, 0, 0, PageWord(2, 0, 2)), 8, 8);
    Draw_FlushBuffer();
    // A third batch samples nothing changed since: no refresh before it.
    PushRect(Vertex(400, 0, kBlue), 8, 8);
    Draw_FlushBuffer();
    SubmitPendingCmd(false);
    const VideoGpuCounters after = Counters();
    EXPECT_EQ(after.sampleRefreshes - before.sampleRefreshes, 1u);
    EXPECT_EQ(after.renderPasses - before.renderPasses, 2u) << "the refresh comes between the first two";
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(64, Opaque(kRed)), ReadVram(300, 0, 8, 8), 8, 8, 300, 0));
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(64, Opaque(kBlue)), ReadVram(400, 0, 8, 8), 8, 8, 400, 0));
}

// Presented frames wait for the frame before them, not for their own: the
// rings' buffers are reused frame after frame instead of growing while the
// GPU falls behind.
TEST_F(GpuTest, PresentedFramesReuseTheRings)
{
    SubmitPendingCmd(true);
    const VideoGpuCounters before = Counters();
    for (int frame = 0; frame < 30; frame++) {
        for (int i = 0; i < 400; i++) {
            PushRect(Vertex((int16_t)(i % 64 * 8), (int16_t)(frame % 8 * 8), kGreen), 8, 8);
            Draw_FlushBuffer();
        }
        ASSERT_TRUE(SubmitFrameCmd());
    }
    const VideoGpuCounters after = Counters();
    EXPECT_EQ(after.batches - before.batches, 12000u);
    EXPECT_EQ(after.submits - before.submits, 30u);
    EXPECT_EQ(after.renderPasses - before.renderPasses, 30u);
    EXPECT_LE(after.waits - before.waits, 29u) << "only ever for the frame before";
    // 12,000 batches of 80 vertex bytes and 24 index bytes fill the rings
    // a few times over; they cycle only then, never a batch.
    const uint64_t vertexFills = 12000u * 4 * kBatchVertexBytes / kRingVertexBytes;
    const uint64_t indexFills = 12000u * 6 * 4 / kRingIndexBytes;
    EXPECT_LE(after.transferCycles - before.transferCycles, vertexFills + indexFills);
    SubmitPendingCmd(true);
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(64, Opaque(kGreen)), ReadVram(0, 0, 8, 8), 8, 8));
}

// While the game waits for the blank (VSync(1)), what it drew goes to the
// GPU: queued or flushed, it is submitted then rather than held back for
// the present, and a wait with nothing new drawn submits nothing.
TEST_F(GpuTest, WaitingForTheBlankSubmitsWhatWasDrawn)
{
    struct Case {
        const char *name;
        int rects;  // 8 x 8 rectangles drawn before the wait
        bool flush; // flushed as a batch before the wait, else still queued
        uint64_t batches, submits;
    };
    const Case cases[] = {
        {"queued drawing", 3, false, 1, 1},
        {"a flushed batch", 2, true, 1, 1},
        {"nothing drawn", 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UploadVram(0, 0, 64, 8, std::vector<uint16_t>(64 * 8, 0));
        SubmitPendingCmd(true);
        const VideoGpuCounters before = Counters();
        for (int i = 0; i < c.rects; i++) {
            PushRect(Vertex((int16_t)(i * 8), 0, kBlue), 8, 8);
        }
        if (c.flush) {
            Draw_FlushBuffer();
        }
        Tesk_VideoVSync(1);
        const VideoGpuCounters waited = Counters();
        EXPECT_EQ(waited.batches - before.batches, c.batches);
        EXPECT_EQ(waited.submits - before.submits, c.submits);
        EXPECT_EQ(g_gpu.pendingCmd, nullptr) << "nothing left for the present";
        Tesk_VideoVSync(1);
        EXPECT_EQ(Counters().submits, waited.submits) << "a second look submits nothing more";
        SubmitPendingCmd(true);
        std::vector<uint16_t> expected(64 * 8, 0);
        for (int32_t y = 0; y < 8; y++) {
            for (int32_t x = 0; x < c.rects * 8; x++) {
                expected[(size_t)y * 64 + (size_t)x] = Opaque(kBlue);
            }
        }
        EXPECT_TRUE(PixelsEqual(expected, ReadVram(0, 0, 64, 8), 64, 8));
    }
}

} // namespace
