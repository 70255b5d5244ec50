// Test kit for the GPU backend on the software Vulkan driver: a fixture that
// brings up the device with the validation layers on (and fails a test on
// any validation message), video-memory upload and read-back, batch
// builders and a pixel compare that names the first differing pixels.
#pragma once

#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/platform/video.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace zvgpu {

// One device per test program; every test fails when it cannot be created.
class GpuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Validation messages written since the test began.
    static std::string NewValidationMessages();
};

// Writes console pixels into native video memory (and marks them changed),
// as an image load outside an upload context would.
void UploadVram(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint16_t> &pixels);
void UploadVramTo(SDL_GPUTexture *texture, int32_t x, int32_t y, int32_t w, int32_t h,
                  const std::vector<uint16_t> &pixels);
// Fills a rectangle of native video memory with one pixel value.
void FillVram(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t pixel);
// Reads native video memory back after all recorded work.
std::vector<uint16_t> ReadVram(int32_t x, int32_t y, int32_t w, int32_t h);
std::vector<uint8_t> ReadVramRgba(int32_t x, int32_t y, int32_t w, int32_t h);
// Reads a region of an RGBA8 texture of the backend's device back after all
// recorded work; fails the test when there is none.
std::vector<uint8_t> ReadTextureRgba(SDL_GPUTexture *texture, int32_t x, int32_t y, int32_t w, int32_t h);
// Reads the scaled render target back (target pixels) after all recorded
// work; fails the test when there is none.
std::vector<uint16_t> ReadScaledVram(int32_t x, int32_t y, int32_t w, int32_t h);

// A whole 15-bit page at (512, 0) whose texel (u, v) is PageTexel(u, v):
// 0x8000 | u | (v & 127) << 8, distinct along a row and never transparent,
// so raw primitives show it as it is. Loading it makes it the current page.
uint16_t PageTexel(int32_t u, int32_t v);
void LoadTexelPage(void);

// Pseudo-random 16-bit words, the same for the same seed.
std::vector<uint16_t> Pattern(size_t count, uint32_t seed);

// Compares w x h pixels, naming up to eight differing ones by position.
::testing::AssertionResult PixelsEqual(const std::vector<uint16_t> &expected, const std::vector<uint16_t> &actual,
                                       int32_t w, int32_t h, int32_t originX = 0, int32_t originY = 0);

// Batch vertices and primitives, written as the rasteriser writes them.
struct Colour {
    uint8_t r, g, b;
};
BatchVertex Vertex(int16_t x, int16_t y, Colour colour = {128, 128, 128});
BatchVertex TexturedVertex(int16_t x, int16_t y, uint16_t u, uint16_t v, uint16_t clut, uint16_t tpage,
                           Colour colour = {128, 128, 128});
// Untextured vertices carry the current page with bit 15 and CLUT 0xFFFF.
BatchVertex Untextured(BatchVertex vertex, uint16_t tpage = 0);
BatchVertex Semi(BatchVertex vertex);
void PushTriangle(const BatchVertex &a, const BatchVertex &b, const BatchVertex &c);
void PushQuad(const BatchVertex &a, const BatchVertex &b, const BatchVertex &c, const BatchVertex &d);
// An axis-aligned rectangle from (x, y), w x h, with texels from (u, v).
void PushRect(BatchVertex corner, int16_t w, int16_t h);

// Texture-page word: page x in 64-pixel steps, page y 0 or 1, depth 0 4-bit,
// 1 8-bit, 2 15-bit, semi-transparency mode.
uint16_t PageWord(int32_t pageX, int32_t pageY, int32_t depth, int32_t semiMode = 0);
uint16_t ClutWord(int32_t x, int32_t y);

// A primitive's GP0 words handed to the rasteriser as queue slots, exactly
// as many as given; returns the slots it consumed.
int PushWords(std::initializer_list<uint32_t> words);

} // namespace zvgpu
