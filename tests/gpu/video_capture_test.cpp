// Video memory for the port on the device: captured frames and draw pages
// (clipped to video memory, black beyond), all of video memory as console
// pixels, the snapshot for the modern renderer, the capture state and the
// movie frame upload into both display buffers.
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tests/gpu/gpu_test_kit.h"

#include <stdlib.h>
#include <vector>

namespace {

using namespace zvgpu;

// Makes a deterministic test colour from absolute coordinates. Red is x * 3, green is y * 5 and
// blue is x + y, each masked to 5 bits, and odd columns also get the mask bit. For example, (1, 0)
// gives red 3, green 0, blue 1 and bit 15, which is 0x8403.
uint16_t Pixel(int32_t x, int32_t y)
{
    return (uint16_t)(((x * 3) & 31) | (((y * 5) & 31) << 5) | (((x + y) & 31) << 10) | ((x & 1) << 15));
}

// Lays out Pixel values row-major for a w x h block whose top-left is (x0, y0). An upload and its
// expected values therefore agree whenever both use the same origin.
std::vector<uint16_t> Pattern(int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    std::vector<uint16_t> pixels((size_t)w * (size_t)h);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            pixels[(size_t)y * (size_t)w + (size_t)x] = Pixel(x0 + x, y0 + y);
        }
    }
    return pixels;
}

// The 8-bit channel a 5-bit one is stored as.
uint8_t Channel(uint32_t k)
{
    // Widens 5 bits to 8 with rounding. For example, 31 gives 255, 1 gives 270 / 31 = 8, and 0
    // gives 0.
    return (uint8_t)((k * 255u + 15u) / 31u);
}

TEST_F(GpuTest, CapturedFramesArePackedRgbAndBlackOutsideVideoMemory)
{
    // Fills the displayed rows 240..479, plus rows 480..511 for the draw-page check below.
    UploadVram(0, 240, 320, 240, Pattern(0, 240, 320, 240));
    UploadVram(0, 480, 320, 32, Pattern(0, 480, 320, 32));
    g_displayState.displayArea = {0, 240};
    g_displayState.curDisplaySize = {320, 240};

    int w = 0;
    int h = 0;
    uint8_t *frame = Tesk_VideoAllocCapturedFrame(&w, &h);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    int differing = 0;
    // Stops collecting failures after eight mismatches so a wholesale error does not flood the
    // log.
    for (int32_t y = 0; y < h && differing < 8; y++) {
        for (int32_t x = 0; x < w; x++) {
            const uint16_t p = Pixel(x, 240 + y);
            // The frame is tightly packed, three bytes per pixel with no row padding.
            const uint8_t *rgb = frame + ((size_t)y * (size_t)w + (size_t)x) * 3;
            if (rgb[0] != Channel(p & 31) || rgb[1] != Channel((p >> 5) & 31) || rgb[2] != Channel((p >> 10) & 31)) {
                ADD_FAILURE() << "frame pixel (" << x << ", " << y << ")";
                differing++;
            }
        }
    }
    free(frame);

    // The page being drawn: drawing area top 490 selects rows 480.., and
    // rows 512 and below do not exist.
    g_drawState.drawAreaStart = {0, 490};
    uint8_t *page = Tesk_VideoAllocCapturedDrawPage(&w, &h);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    // Console row 511 is page row 31, the last page row that lies inside video memory.
    const uint16_t inside = Pixel(7, 480 + 31);
    const uint8_t *last = page + ((size_t)31 * 320 + 7) * 3;
    EXPECT_EQ(last[0], Channel(inside & 31));
    EXPECT_EQ(last[1], Channel((inside >> 5) & 31));
    EXPECT_EQ(last[2], Channel((inside >> 10) & 31));
    bool black = true;
    // Starts at page row 32, which would be console row 512. Every byte from there to the end must
    // be zero.
    for (size_t i = (size_t)32 * 320 * 3; i < (size_t)320 * 240 * 3; i++) {
        black = black && page[i] == 0;
    }
    EXPECT_TRUE(black) << "below video memory the page is black";
    free(page);
}

TEST_F(GpuTest, CapturedVideoMemoryIsConsolePixels)
{
    UploadVram(100, 50, 64, 32, Pattern(100, 50, 64, 32));
    int w = 0;
    int h = 0;
    // The copy is the whole 1024 x 512 video memory as 16-bit pixels, with a row stride of 1024.
    // The caller frees it.
    uint16_t *vram = Tesk_VideoAllocCapturedVram(&w, &h);
    ASSERT_NE(vram, nullptr);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 512);
    std::vector<uint16_t> region(64 * 32);
    for (int32_t y = 0; y < 32; y++) {
        for (int32_t x = 0; x < 64; x++) {
            region[(size_t)y * 64 + (size_t)x] = vram[(size_t)(50 + y) * 1024 + (size_t)(100 + x)];
        }
    }
    EXPECT_TRUE(PixelsEqual(Pattern(100, 50, 64, 32), region, 64, 32, 100, 50));
    EXPECT_EQ(vram[0], 0) << "the rest stays as the test started it";
    free(vram);
}

TEST_F(GpuTest, SnapshotCopiesVideoMemoryAndClearsTheDirtyTiles)
{
    UploadVram(0, 0, 32, 32, Pattern(0, 0, 32, 32));
    // The upload at the origin has to set the low bit of the first dirty word; otherwise the
    // clearing checked below would prove nothing.
    ASSERT_NE(g_gpu.sampleDirty[0] & 1u, 0u);
    SDL_GPUTexture *snapshot = Tesk_VideoSnapshotVramTexture_SDL3GPU();
    ASSERT_EQ(snapshot, g_gpu.vramSample);
    for (uint32_t row : g_gpu.sampleDirty) {
        EXPECT_EQ(row, 0u);
    }
    // Waits for the GPU to go idle before reading back, so the readback sees the finished snapshot
    // copy.
    SDL_WaitForGPUIdle(g_platform.device);
    // The sampling copy read back directly.
    const std::vector<uint8_t> texels = ReadTextureRgba(g_gpu.vramSample, 0, 0, 32, 32);
    std::vector<uint16_t> pixels(32 * 32);
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = VramRgba8ToPixel(&texels[i * 4]);
    }
    EXPECT_TRUE(PixelsEqual(Pattern(0, 0, 32, 32), pixels, 32, 32));

    // Asking for the render texture is what turns the shared flag from 0 to 1.
    EXPECT_EQ(g_gpu.externalVramHandle, 0);
    EXPECT_EQ(Tesk_VideoGetVramTexture_SDL3GPU(), g_gpu.vramRender);
    EXPECT_EQ(g_gpu.externalVramHandle, 1) << "the batch flush learns the texture is shared";
}

TEST_F(GpuTest, CaptureStateNamesTheDrawingAndDisplayAreas)
{
    // The end coordinates are inclusive. The state should report a width of 335 - 16 + 1 = 320 and
    // a height of 479 - 240 + 1 = 240.
    g_drawState.drawAreaStart = {16, 240};
    g_drawState.drawAreaEnd = {335, 479};
    g_displayState.displayArea = {0, 240};
    g_displayState.curDisplaySize = {320, 240};
    VideoCaptureState state;
    ASSERT_EQ(Tesk_VideoGetCaptureState(&state), 0);
    EXPECT_EQ(state.drawLeft, 16);
    EXPECT_EQ(state.drawTop, 240);
    EXPECT_EQ(state.drawWidth, 320);
    EXPECT_EQ(state.drawHeight, 240);
    EXPECT_EQ(state.displayLeft, 0);
    EXPECT_EQ(state.displayTop, 240);
    EXPECT_EQ(state.displayWidth, 320);
    EXPECT_EQ(state.displayHeight, 240);
}

TEST_F(GpuTest, MovieFramesLandCentredInBothDisplayBuffersWithFullColour)
{
    const int32_t w = 16;
    const int32_t h = 224;
    std::vector<uint8_t> rgb((size_t)w * (size_t)h * 3);
    for (size_t i = 0; i < rgb.size(); i++) {
        // The byte pattern i * 7 + 1 wraps at 256, so neighbouring channels differ and any swapped
        // or shifted bytes show.
        rgb[i] = (uint8_t)(i * 7 + 1);
    }
    // The 0x1234 background lets the checks after the loop tell untouched rows from written ones.
    FillVram(0, 0, 32, 512, 0x1234);
    ASSERT_EQ(Tesk_VideoUploadRgb24Frame(rgb.data(), w, h), 1);
    EXPECT_NE(g_gpu.pendingCmd, nullptr) << "the upload waits for the next present";
    // Reads the 8-bit texels directly, because the movie keeps its full colour instead of 5-bit
    // levels.
    const std::vector<uint8_t> texels = ReadVramRgba(0, 0, w, 512);
    for (int32_t buffer = 0; buffer < 2; buffer++) {
        SCOPED_TRACE(buffer);
        // The 224-row frame is centred in each 240-row buffer: top = (240 - 224) / 2 = 8. The
        // second buffer adds 240.
        const int32_t top = 8 + buffer * 240; // rows 8..231 and 248..471
        for (int32_t y = 0; y < 512; y++) {
            const bool inFrame = y >= top && y < top + h;
            if (!inFrame) {
                continue;
            }
            for (int32_t x = 0; x < w; x++) {
                const uint8_t *t = &texels[((size_t)y * (size_t)w + (size_t)x) * 4];
                const uint8_t *want = &rgb[((size_t)(y - top) * (size_t)w + (size_t)x) * 3];
                ASSERT_EQ(t[0], want[0]) << x << "," << y;
                ASSERT_EQ(t[1], want[1]) << x << "," << y;
                ASSERT_EQ(t[2], want[2]) << x << "," << y;
                ASSERT_EQ(t[3], 255) << x << "," << y;
            }
        }
    }
    // Rows around the frames keep what was there.
    const std::vector<uint16_t> around = ReadVram(0, 0, w, 8);
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>((size_t)w * 8, 0x1234), around, w, 8));
    const std::vector<uint16_t> between = ReadVram(0, 232, w, 16);
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>((size_t)w * 16, 0x1234), between, w, 16, 0, 232));
    // A height of 241, taller than one display buffer, is refused with 0.
    EXPECT_EQ(Tesk_VideoUploadRgb24Frame(rgb.data(), w, 241), 0);
}

TEST_F(GpuTest, InternalResolutionAppliesAtOnceWhenThePlatformIsUp)
{
    // At scale factor 2 the scaled render texture must exist right away. Going back to 1 must
    // release it.
    ASSERT_EQ(Tesk_VideoSetInternalResolution(2), 0);
    EXPECT_EQ(Tesk_VideoGetInternalResolution(), 2);
    EXPECT_NE(g_gpu.scaledVramRender, nullptr);
    ASSERT_EQ(Tesk_VideoSetInternalResolution(1), 0);
    EXPECT_EQ(Tesk_VideoGetInternalResolution(), 1);
    EXPECT_EQ(g_gpu.scaledVramRender, nullptr);
}

} // namespace
