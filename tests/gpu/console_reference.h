// A CPU reference of the console's drawing rules as the GPU backend applies
// them: texel lookup, colour modulation, dithering, semi-transparency by the
// console's integer rules on 5-bit channels, and the GPU's own coverage
// (top-left rule on pixel centres).
#pragma once

#include "tesk/src/platform/sdl3_gpu_local.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <vector>

namespace zvgpu {

// Video memory as a test keeps it: 1024 x 512 console pixels.
struct RefVram {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(kVramPixels, 0);
    uint16_t at(int32_t x, int32_t y) const { return pixels[(size_t)(y & 511) * kVramWidth + (x & 1023)]; }
    void put(int32_t x, int32_t y, uint16_t p) { pixels[(size_t)(y & 511) * kVramWidth + (x & 1023)] = p; }
    std::vector<uint16_t> rect(int32_t x, int32_t y, int32_t w, int32_t h) const;
};

// The texel word a textured vertex's page, CLUT and window give at (u, v).
uint16_t RefTexel(const RefVram &vram, const BatchVertex &vertex, int32_t u, int32_t v);

// One pixel drawn over dst: texel is ignored for untextured vertices. The
// result is the console pixel read back; dst stays when nothing is drawn.
uint16_t RefShade(uint16_t dst, const BatchVertex &vertex, uint16_t texel, int32_t x, int32_t y);

// Whether the GPU covers pixel (x, y) of the triangle (target pixels).
bool RefCovers(const int32_t xs[3], const int32_t ys[3], int32_t x, int32_t y);

// Draws what the batch helpers queue, on the reference: a rectangle with
// texels from (u, v) on, and a flat triangle.
void RefRect(RefVram &vram, const BatchVertex &corner, int32_t w, int32_t h, int32_t offsetX = 0,
             int32_t offsetY = 0);
void RefTriangle(RefVram &vram, const BatchVertex &a, const BatchVertex &b, const BatchVertex &c);

// Loads pixels into video memory and into the reference alike.
void LoadBoth(RefVram &ref, int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint16_t> &pixels);
// Reads a rectangle back and compares it with the reference.
::testing::AssertionResult MatchesReference(const RefVram &ref, int32_t x, int32_t y, int32_t w, int32_t h);

} // namespace zvgpu
