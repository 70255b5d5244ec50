// What the 3D golden tests share: a texture page whose every texel is index
// 1, so each CLUT paints a face one colour, loaded into video memory and the
// console reference alike; the screen corners of a quad; and a quad filled
// on the reference as the console fills its triangles (0, 1, 2) and
// (1, 2, 3).
#pragma once

#include "tesk/src/tesk/libgte.h"
#include "tests/gpu/console_reference.h"

#include <stdint.h>
#include <vector>

namespace zvgame {

// A 4-bit page at page word 10 (x 640, y 0), every texel index 1; CLUT n + k
// at (16 k, 480) paints colour k.
constexpr int32_t kPageX = 640, kPageWord = 10;
constexpr uint16_t kClutN = 480 * 64;

// Loads a rectangle through the drawing queue and into the reference; the
// queue reads the pixels when it runs, so it is waited for.
void LoadQueued(zvgpu::RefVram &ref, int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<uint16_t> &pixels);
// The page and one CLUT per colour (at most 16).
void LoadTexturePage(zvgpu::RefVram &ref, const std::vector<uint16_t> &colours);
// A golden test's start: the GPU reset, video memory and the reference
// cleared to the untouched colour, the page and CLUTs loaded, the geometry
// unit reset.
void ResetGoldenVram(zvgpu::RefVram &ref, const std::vector<uint16_t> &colours);

struct Quad {
    int32_t x[4], y[4];
};
// A quad from four packed screen words (x low, y high 16 bits).
Quad QuadFromWords(const uint32_t words[4]);
// The screen corners of four vertices, from the geometry library's
// RotTransPers with the unit's current matrices.
Quad ProjectCorners(const GteShortVector corners[4]);

BatchVertex Flat(uint8_t r, uint8_t g, uint8_t b);
BatchVertex Textured(uint16_t clut, uint8_t r, uint8_t g, uint8_t b, bool dither);

// Triangles (0, 1, 2) and (1, 2, 3) of a quad on the reference, rows 0 to
// height - 1 and columns 0 to 319, the texel read at (0, 0) of the vertex's
// page and CLUT. An opaque quad covers the console's spans (both end pixels
// of each row, which the backend's correction draws) and whatever the
// GPU's own rule covers besides.
void RefQuad(zvgpu::RefVram &ref, const Quad &q, const BatchVertex &vertex, int32_t height);

} // namespace zvgame
