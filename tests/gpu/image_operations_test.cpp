// Image operations on the GPU: loads and stores through the read cache,
// fills, copies within video memory, and rectangles that reach outside it.
#include "tesk/src/platform/draw_backend.h"
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/test_environment.h"

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

namespace {

using namespace zvgpu;

std::vector<uint16_t> Store(const RECT &rect)
{
    // Prefilled with 0xDEAD so any pixel the store leaves unwritten shows up in a compare.
    std::vector<uint16_t> pixels((size_t)rect.w * (size_t)rect.h, 0xDEAD);
    Draw_StoreImage(&rect, pixels.data());
    return pixels;
}

// Image tests run with the read cache's verify switch on, so a store that
// the cache answered says so on standard error.
class ImageTest : public GpuTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that its Draw_ResetSwitchesForTests sees it; the tests
        // below toggle the switch the same way, by changing the variable and then resetting.
        setenv("TESK_VERIFY_VRAM_READ_CACHE", "1", 1);
        GpuTest::SetUp();
        // The cache is forgotten after the base SetUp has filled video memory, so no entry from an
        // earlier test carries into this one.
        VramReadCacheForgetAll();
    }
    void TearDown() override
    {
        GpuTest::TearDown();
        // Unset, and the switches reset again, so later tests and suites run without verification.
        unsetenv("TESK_VERIFY_VRAM_READ_CACHE");
        Draw_ResetSwitchesForTests();
    }
    // Stores the rectangle; the verify line, if the cache answered, or "".
    static std::string StoreAndVerify(const RECT &rect, std::vector<uint16_t> *pixels)
    {
        // Standard error is captured only around the store, so the returned text is just that
        // store's verify line.
        zvtest::StderrCapture capture;
        *pixels = Store(rect);
        return capture.take();
    }
    static std::string VerifyLine(const char *result, const RECT &rect)
    {
        // For the rectangle at (64, 32) of 32 x 16 this yields rect=64,32,32,16, ending in a
        // newline.
        return std::string("vram-read-cache verify=") + result + " rect=" + std::to_string(rect.x) + "," +
               std::to_string(rect.y) + "," + std::to_string(rect.w) + "," + std::to_string(rect.h) + "\n";
    }
};

TEST_F(ImageTest, EverySixteenBitValueRoundTripsThroughTheCacheAndTheGpu)
{
    // 256 x 256 is 65536 pixels, so the region holds every 16-bit value exactly once, value i at
    // index i.
    const RECT rect = {256, 128, 256, 256};
    std::vector<uint16_t> all(65536);
    for (uint32_t i = 0; i < 65536; i++) {
        all[i] = (uint16_t)i;
    }
    Draw_LoadImage(&rect, all.data());
    // With verification off, a store the cache answers must not touch the GPU, which the unchanged
    // pending command buffer shows below.
    unsetenv("TESK_VERIFY_VRAM_READ_CACHE");
    Draw_ResetSwitchesForTests();
    SDL_GPUCommandBuffer *pending = g_gpu.pendingCmd;
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(PixelsEqual(all, Store(rect), 256, 256));
    EXPECT_EQ(g_gpu.pendingCmd, pending) << "a hit neither submits nor waits";

    // With the verify switch the hit reads back too; the GPU holds the same.
    setenv("TESK_VERIFY_VRAM_READ_CACHE", "1", 1);
    Draw_ResetSwitchesForTests();
    std::vector<uint16_t> stored;
    EXPECT_EQ(StoreAndVerify(rect, &stored), VerifyLine("match", rect));
    EXPECT_TRUE(PixelsEqual(all, stored, 256, 256));
    // A verified hit still reads video memory back, which consumes the pending command buffer.
    EXPECT_EQ(g_gpu.pendingCmd, nullptr) << "the verified hit read back";

    // A cache that went wrong is reported, and the GPU's pixels win.
    g_vramReadCache.pixels[(size_t)200 * kVramWidth + 300] ^= 0x0421;
    EXPECT_EQ(StoreAndVerify(rect, &stored), VerifyLine("MISMATCH", rect));
    EXPECT_TRUE(PixelsEqual(all, stored, 256, 256));

    // The console's own CLUT example: 16 x 1 at (0, 480), mask bits kept.
    const RECT clut = {0, 480, 16, 1};
    std::vector<uint16_t> entries = Pattern(16, 7);
    // Entry 0 gets bit 15 set and entry 1 gets it cleared, so both mask states must survive the
    // load and the store.
    entries[0] |= 0x8000;
    entries[1] &= 0x7FFF;
    Draw_LoadImage(&clut, entries.data());
    EXPECT_EQ(StoreAndVerify(clut, &stored), VerifyLine("match", clut));
    EXPECT_EQ(stored, entries);
}

TEST_F(ImageTest, EveryChangeOfVideoMemoryForcesTheNextStoreToReadBack)
{
    const RECT rect = {64, 32, 32, 16};
    struct Case {
        const char *what;
        std::function<void()> change;
    };
    const RECT other = {100, 40, 8, 8};
    const std::vector<uint16_t> small = Pattern(64, 3);
    // Each change touches the 32 x 16 rectangle at (64, 32): the fill overlaps x 90-95, the
    // clipped load covers row 40 up to x 67, the move into it lands at (70, 36), and the move out
    // of it only reads from (80, 40).
    const Case cases[] = {
        {"a batch drawn over it", [] { PushRect(Vertex(70, 34, {255, 0, 0}), 4, 4); }},
        {"a fill", [] {
             const RECT fill = {90, 40, 10, 10};
             Draw_ClearImage(&fill, 1, 2, 3);
         }},
        {"a load reaching outside video memory", [] {
             const RECT clipped = {-4, 40, 72, 1};
             std::vector<uint16_t> row = Pattern(72, 9);
             Draw_LoadImage(&clipped, row.data());
         }},
        {"a move into it", [&] { Draw_MoveImage(&other, 70, 36); }},
        {"a move out of it", [] {
             const RECT source = {80, 40, 4, 4};
             Draw_MoveImage(&source, 600, 0);
         }},
        {"a restart of the platform", [] {
             ResetPlatform();
             // ASSERT_TRUE here returns only from the lambda; the failure still marks the test.
             ASSERT_TRUE(InitPlatform());
         }},
    };
    std::vector<uint16_t> pixels = Pattern(32 * 16, 5);
    for (const Case &c : cases) {
        // Both regions are reloaded for every case, so each change starts from a cache that
        // answers the rectangle.
        Draw_LoadImage(&rect, pixels.data());
        Draw_LoadImage(&other, small.data());
        std::vector<uint16_t> stored;
        ASSERT_EQ(StoreAndVerify(rect, &stored), VerifyLine("match", rect)) << c.what << ": the load filled it";
        c.change();
        // ReadVram goes to the GPU directly, so the expected pixels do not depend on the cache.
        std::vector<uint16_t> expected = ReadVram(rect.x, rect.y, rect.w, rect.h);
        // The first store after the change must miss, showing no verify line, and its read-back
        // must refill the cache so the store after it is a verified hit.
        EXPECT_EQ(StoreAndVerify(rect, &stored), "") << c.what << ": a miss";
        EXPECT_TRUE(PixelsEqual(expected, stored, rect.w, rect.h)) << c.what;
        EXPECT_EQ(StoreAndVerify(rect, &stored), VerifyLine("match", rect)) << c.what << ": the miss refilled it";
    }
}

// Changes that cover whole 32 x 32 tiles and changes that cover parts of
// tiles: a store is answered from the cache only where every pixel is
// still known, and then with exactly the pixels video memory holds (each
// hit is verified against a read-back).
TEST_F(ImageTest, StoresAfterPartialChangesAnswerOnlyWhatTheCacheStillKnows)
{
    // 128 x 64 at (64, 64): tile columns 2..5, tile rows 2 and 3.
    const RECT block = {64, 64, 128, 64};
    std::vector<uint16_t> memory = Pattern(128 * 64, 41);
    Draw_LoadImage(&block, memory.data());
    // Mirrors each fill into the expected copy of the block, skipping pixels past x 192 or y 128;
    // the second fill at (184, 120) reaches 8 pixels beyond both edges.
    const auto fill = [&](const RECT &rect) {
        Draw_ClearImage(&rect, 100, 50, 25);
        for (int32_t y = rect.y; y < rect.y + rect.h; y++) {
            for (int32_t x = rect.x; x < rect.x + rect.w; x++) {
                if (x < 192 && y < 128) {
                    // 100, 50 and 25 cut to five bits are 12, 6 and 3, and 12 | 6 << 5 | 3 << 10 =
                    // 0x0CCC with bit 15 clear.
                    memory[(size_t)(y - 64) * 128 + (size_t)(x - 64)] = 0x0CCC; // (100, 50, 25) read back
                }
            }
        }
    };
    fill({96, 64, 64, 32});   // two whole tiles
    fill({184, 120, 16, 16}); // parts of four
    // A small load inside the first whole tile.
    const RECT patch = {100, 70, 8, 4};
    const std::vector<uint16_t> patchPixels = Pattern(32, 43);
    Draw_LoadImage(&patch, patchPixels.data());
    for (int32_t y = 0; y < 4; y++) {
        for (int32_t x = 0; x < 8; x++) {
            // The patch overwrites part of the first filled tile in the expected copy as well.
            memory[(size_t)(70 + y - 64) * 128 + (size_t)(100 + x - 64)] = patchPixels[(size_t)y * 8 + x];
        }
    }
    struct Case {
        const char *what;
        RECT rect;
        bool hit;
    };
    // Only the patch, loaded whole, and regions that nothing touched after the block load are
    // expected as hits. Every other region touched by a fill, whole tile or part, must miss.
    const Case cases[] = {
        {"the patch", patch, true},
        {"across the known tile and the patch", {64, 70, 48, 4}, false},
        {"the rest of the patch's tile", {96, 64, 32, 32}, false},
        {"the other filled tile", {128, 64, 32, 32}, false},
        {"the tile left of the fill", {64, 64, 32, 32}, true},
        {"the block beside the small fill", {64, 96, 120, 32}, true},
        {"the small fill's part of the block", {184, 120, 8, 8}, false},
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> expected((size_t)c.rect.w * c.rect.h);
        for (int32_t y = 0; y < c.rect.h; y++) {
            for (int32_t x = 0; x < c.rect.w; x++) {
                expected[(size_t)y * c.rect.w + x] = memory[(size_t)(c.rect.y + y - 64) * 128 + (c.rect.x + x - 64)];
            }
        }
        std::vector<uint16_t> stored;
        // A hit shows as its verify line and a miss as empty standard error; either way the pixels
        // must equal the expected copy.
        EXPECT_EQ(StoreAndVerify(c.rect, &stored), c.hit ? VerifyLine("match", c.rect) : "") << c.what;
        EXPECT_TRUE(PixelsEqual(expected, stored, c.rect.w, c.rect.h, c.rect.x, c.rect.y)) << c.what;
    }
}

TEST_F(ImageTest, ALoadInAnUploadContextLeavesNativeMemoryAndItsCacheAlone)
{
    const RECT rect = {512, 0, 16, 16};
    std::vector<uint16_t> native = Pattern(256, 11), patch = Pattern(256, 12);
    for (uint16_t &pixel : patch) {
        pixel |= 0x8000; // drawn, also where the pattern is 0
    }
    Draw_LoadImage(&rect, native.data());
    Tesk_GpuTextureUploadContext(1);
    SubmitPendingCmd(true);
    // The dirty marks are cleared just before the load in the upload context, so any mark found
    // afterwards comes from that load.
    memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
    Draw_LoadImage(&rect, patch.data());
    for (uint32_t word : g_gpu.sampleDirty) {
        EXPECT_EQ(word, 0u) << "no tile marked";
    }
    std::vector<uint16_t> stored;
    // The cache still answers with native pixels and the verify read-back agrees, so neither
    // native memory nor the cache took the patch.
    EXPECT_EQ(StoreAndVerify(rect, &stored), VerifyLine("match", rect)) << "the cache still holds native memory";
    EXPECT_TRUE(PixelsEqual(native, stored, 16, 16, 512, 0));
    // The context is switched off before drawing, so the rectangle drawn below lands in native
    // memory at (0, 300), where ReadVram can read it.
    Tesk_GpuTextureUploadContext(0);
    // The patch went to the auxiliary copy, which bit 9 samples.
    PushRect(TexturedVertex(0, 300, 0, 0, 0, (uint16_t)(PageWord(8, 0, 2) | kTexWordAuxiliary)), 16, 16);
    EXPECT_TRUE(PixelsEqual(patch, ReadVram(0, 300, 16, 16), 16, 16, 0, 300));
}

TEST_F(ImageTest, FillStoresTheEightBitColourAndReadsBackRounded)
{
    const RECT rect = {10, 20, 30, 5};
    Draw_ClearImage(&rect, 100, 50, 25);
    // Read as RGBA8, the fill keeps the full 8-bit values and leaves alpha at 0.
    std::vector<uint8_t> texels = ReadVramRgba(10, 20, 30, 5);
    for (size_t i = 0; i < texels.size(); i += 4) {
        ASSERT_EQ(texels[i], 100);
        ASSERT_EQ(texels[i + 1], 50);
        ASSERT_EQ(texels[i + 2], 25);
        ASSERT_EQ(texels[i + 3], 0);
    }
    // 30 x 5 is 150 pixels, each 0x0CCC: the 8-bit colour cut to five bits a channel.
    EXPECT_EQ(Store(rect), std::vector<uint16_t>(150, 0x0CCC));
    // The fill covers its rectangle exactly.
    std::vector<uint16_t> around = ReadVram(9, 19, 32, 7);
    for (int32_t y = 0; y < 7; y++) {
        for (int32_t x = 0; x < 32; x++) {
            bool inside = x >= 1 && x <= 30 && y >= 1 && y <= 5;
            EXPECT_EQ(around[(size_t)y * 32 + x], inside ? 0x0CCC : 0) << x + 9 << "," << y + 19;
        }
    }
}

TEST_F(ImageTest, AFillLandsOnThePrimitivesQueuedBeforeIt)
{
    PushRect(Vertex(0, 0, {255, 255, 255}), 16, 16);
    const RECT rect = {4, 4, 8, 8};
    Draw_ClearImage(&rect, 0, 0, 255);
    // Zero queued vertices shows the fill flushed the white rectangle first, so the fill lies on
    // top of it.
    EXPECT_EQ(g_batch.nVertices, 0) << "the fill flushed the batch";
    PushRect(Vertex(10, 10, {255, 0, 0}), 4, 4);
    std::vector<uint16_t> pixels = ReadVram(0, 0, 16, 16);
    for (int32_t y = 0; y < 16; y++) {
        for (int32_t x = 0; x < 16; x++) {
            // The white batch pixel reads 0xFFFF with bit 15 set, the red drawn later is 0x8000 |
            // 31, and the blue fill is 31 << 10 with bit 15 clear.
            uint16_t expected = 0xFFFF;
            if (x >= 10 && x < 14 && y >= 10 && y < 14) {
                expected = 0x8000 | 31;
            } else if (x >= 4 && x < 12 && y >= 4 && y < 12) {
                expected = 31 << 10;
            }
            ASSERT_EQ(pixels[(size_t)y * 16 + x], expected) << x << "," << y;
        }
    }
}

TEST_F(ImageTest, OverlappingMovesBehaveLikeMemmove)
{
    struct Case {
        const char *what;
        RECT source;
        int x, y;
    };
    // Every shifted 32 x 24 case overlaps its own source; apart and the one-pixel move do not.
    const Case cases[] = {
        {"right", {16, 16, 32, 24}, 21, 16},   {"left", {16, 16, 32, 24}, 9, 16},
        {"down", {16, 16, 32, 24}, 16, 19},    {"up", {16, 16, 32, 24}, 16, 13},
        {"down right", {16, 16, 32, 24}, 20, 25}, {"up left", {16, 16, 32, 24}, 1, 2},
        {"apart", {16, 16, 32, 24}, 80, 90},  {"one pixel", {16, 16, 1, 1}, 17, 16},
    };
    const int32_t kArea = 128;
    for (const Case &c : cases) {
        std::vector<uint16_t> memory = Pattern((size_t)kArea * kArea, 17);
        UploadVram(0, 0, kArea, kArea, memory);
        std::vector<uint16_t> moved(memory);
        std::vector<uint16_t> block((size_t)c.source.w * c.source.h);
        // The reference copies the whole source into block before writing any row, so it models a
        // move that reads every source pixel before writing, whatever the overlap.
        for (int32_t row = 0; row < c.source.h; row++) {
            memcpy(&block[(size_t)row * c.source.w], &memory[(size_t)(c.source.y + row) * kArea + c.source.x],
                   (size_t)c.source.w * 2);
        }
        for (int32_t row = 0; row < c.source.h; row++) {
            memmove(&moved[(size_t)(c.y + row) * kArea + c.x], &block[(size_t)row * c.source.w],
                    (size_t)c.source.w * 2);
        }
        Draw_MoveImage(&c.source, c.x, c.y);
        EXPECT_TRUE(PixelsEqual(moved, ReadVram(0, 0, kArea, kArea), kArea, kArea)) << c.what;
    }
}

TEST_F(ImageTest, MovesAreClampedToVideoMemoryAndAMoveOntoItselfDoesNothing)
{
    std::vector<uint16_t> row = Pattern(16, 21);
    UploadVram(1008, 0, 16, 1, row);
    zvtest::SdkLogCapture log;
    const RECT edge = {1020, 0, 16, 1};
    Draw_MoveImage(&edge, 0, 0);
    EXPECT_EQ(log.count("params out of bounds: src=(1020,0,16,1)->(1020,0,4,1) dst=(0,0)->(0,0)"), 1);
    // The clipped move copies x 1020-1023, which hold row[12] to row[15], to x 0-3, and x 4 keeps
    // the 0 SetUp wrote.
    std::vector<uint16_t> copied = ReadVram(0, 0, 5, 1);
    EXPECT_TRUE(PixelsEqual({row[12], row[13], row[14], row[15], 0}, copied, 5, 1));

    // Width 0: logged as nothing to copy, with nothing written.
    const RECT empty = {0, 0, 0, 16};
    Draw_MoveImage(&empty, 5, 5);
    EXPECT_EQ(log.count("nothing to copy"), 1);

    // Onto itself: not even the batch is flushed.
    PushRect(Vertex(0, 0, {255, 255, 255}), 4, 4);
    const RECT self = {0, 0, 16, 16};
    Draw_MoveImage(&self, 0, 0);
    // Four vertices still queued show the self-move returned before flushing.
    EXPECT_EQ(g_batch.nVertices, 4);
    // Any other move flushes first, so it moves what was drawn.
    Draw_MoveImage(&self, 32, 0);
    EXPECT_EQ(g_batch.nVertices, 0);
    // (33, 1) is pixel (1, 1) of the white 4 x 4 rectangle after a shift of 32.
    EXPECT_EQ(ReadVram(33, 1, 1, 1)[0], 0xFFFF);
}

// Rectangles from mod patches may reach anywhere: only the part inside
// video memory is loaded or stored, with the caller's rows as given, and no
// pixel outside the caller's array is read or written.
TEST_F(ImageTest, RectanglesOutsideVideoMemoryAreClipped)
{
    struct Case {
        RECT rect;
        int32_t x0, y0, x1, y1; // the part inside, in video memory
    };
    // Each case gives the inside part as x0, y0 inclusive and x1, y1 exclusive; cases with no
    // pixel inside use all zeros.
    const Case cases[] = {
        {{1000, 500, 100, 50}, 1000, 500, 1024, 512},
        {{-10, -5, 20, 10}, 0, 0, 10, 5},
        {{-32768, 0, 32767, 1}, 0, 0, 0, 0},
        {{1024, 0, 10, 10}, 0, 0, 0, 0},
        {{0, 512, 10, 10}, 0, 0, 0, 0},
        {{0, 0, -5, 10}, 0, 0, 0, 0},
        {{0, 0, 10, 0}, 0, 0, 0, 0},
        {{-32768, -32768, 32767, 32767}, 0, 0, 0, 0},
        {{1, 1, 32767, 32767}, 1, 1, 1024, 512},
    };
    for (const Case &c : cases) {
        FillVram(0, 0, kVramWidth, kVramHeight, 0x1111);
        VramReadCacheForgetAll();
        // The caller's array, cut right after the last pixel that lies inside.
        bool any = c.x1 > c.x0;
        // A negative width gives pitch 0, so the index arithmetic never goes negative.
        size_t pitch = c.rect.w > 0 ? (size_t)c.rect.w : 0;
        size_t first = any ? (size_t)(c.y0 - c.rect.y) * pitch + (size_t)(c.x0 - c.rect.x) : 0;
        // For (-10, -5, 20, 10) the inside is x 0-9 and y 0-4: first = 5 * 20 + 10 = 110 and last
        // = 110 + 4 * 20 + 10 = 200, so the array ends right after the last pixel read. With
        // nothing inside, it holds one pixel.
        size_t last = any ? first + (size_t)(c.y1 - c.y0 - 1) * pitch + (size_t)(c.x1 - c.x0) : 1;
        std::vector<uint16_t> source = Pattern(last, 31);
        Draw_LoadImage(&c.rect, source.data());
        std::vector<uint16_t> memory = ReadVram(0, 0, kVramWidth, kVramHeight);
        size_t wrong = 0;
        for (int32_t y = 0; y < kVramHeight; y++) {
            for (int32_t x = 0; x < kVramWidth; x++) {
                bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                uint16_t expected =
                    inside ? source[(size_t)(y - c.rect.y) * pitch + (size_t)(x - c.rect.x)] : (uint16_t)0x1111;
                wrong += memory[(size_t)y * kVramWidth + x] != expected;
            }
        }
        EXPECT_EQ(wrong, 0u) << "load of " << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h;

        std::vector<uint16_t> stored(last, 0xBEEF);
        zvtest::StderrCapture capture;
        // Stored twice, so that if the first store filled the cache the second could be answered
        // from it; no verify line may appear either time.
        Draw_StoreImage(&c.rect, stored.data());
        Draw_StoreImage(&c.rect, stored.data());
        EXPECT_EQ(capture.take().find("vram-read-cache"), std::string::npos)
            << "clipped stores are never answered from the cache";
        size_t storedWrong = 0;
        for (size_t i = 0; i < last; i++) {
            // Indexes map back to rectangle positions the same way; with pitch 0 every index is
            // taken at the rectangle's origin.
            int64_t x = c.rect.x + (pitch != 0 ? (int64_t)(i % pitch) : 0);
            int64_t y = c.rect.y + (pitch != 0 ? (int64_t)(i / pitch) : 0);
            bool inside = any && x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            // Pixels of the array that lie outside video memory must keep 0xBEEF.
            storedWrong += stored[i] != (inside ? source[i] : (uint16_t)0xBEEF);
        }
        EXPECT_EQ(storedWrong, 0u) << "store of " << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x"
                                   << c.rect.h;
    }
}

TEST_F(ImageTest, FillsAreClippedToVideoMemory)
{
    struct Case {
        RECT rect;
        int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {
        {{1000, 500, 100, 100}, 1000, 500, 1024, 512},
        {{-5, -5, 10, 10}, 0, 0, 5, 5},
        {{32000, 0, 32000, 10}, 0, 0, 0, 0},
        {{0, 0, -1, 10}, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        FillVram(0, 0, kVramWidth, kVramHeight, 0);
        Draw_ClearImage(&c.rect, 255, 255, 255);
        std::vector<uint16_t> memory = ReadVram(0, 0, kVramWidth, kVramHeight);
        size_t wrong = 0;
        for (int32_t y = 0; y < kVramHeight; y++) {
            for (int32_t x = 0; x < kVramWidth; x++) {
                bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                // White 255 cut to five bits is 31 a channel, so 0x7FFF, with bit 15 clear.
                wrong += memory[(size_t)y * kVramWidth + x] != (inside ? 0x7FFF : 0);
            }
        }
        EXPECT_EQ(wrong, 0u) << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h;
    }
}

} // namespace
