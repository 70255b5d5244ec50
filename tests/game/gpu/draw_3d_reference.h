// What the 3D golden tests share: a texture page whose every texel is index
// 1, so each CLUT paints a face one colour, loaded into video memory and the
// console reference alike; the screen corners of a quad; and a quad filled
// on the reference as the console fills its triangles (0, 1, 2) and
// (1, 2, 3).
#pragma once

#include "tesk/src/tesk/libgte.h"
#include "tests/gpu/console_reference.h"
#include "tools/asset_builder/asset_builder.h"

#include <stdint.h>
#include <vector>

namespace zvgame {

// A 4-bit page at page word 10 (x 640, y 0), every texel index 1; CLUT n + k
// at (16 k, 480) paints colour k.
constexpr int32_t kPageX = 640, kPageWord = 10;
constexpr uint16_t kClutN = 480 * 64;
// The display set-up's screen distance: one unit a pixel.
constexpr int32_t kDepth = 320;

// Loads a rectangle through the drawing queue and into the reference; the
// queue reads the pixels when it runs, so it is waited for.
void LoadQueued(zvgpu::RefVram &ref, int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<uint16_t> &pixels);
// The page and one CLUT per colour (at most 16).
void LoadTexturePage(zvgpu::RefVram &ref, const std::vector<uint16_t> &colours);
// A golden test's start: the GPU reset, video memory and the reference
// cleared to the untouched colour, the page and CLUTs loaded, the geometry
// unit reset.
void ResetGoldenVram(zvgpu::RefVram &ref, const std::vector<uint16_t> &colours);
// The render state a model is drawn with on a menu's whole 320-wide
// screen: no mirror, no object flags, the menu's model depth shift.
void UseMenuModelScreen(void);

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

// Builder model faces over the page: the four corners of a screen square
// from (x0, y0) to (x1, y1) at depth z (top left, top right, bottom left,
// bottom right; turned round when reversed) appended to a vertex table,
// the first index returned; a face record of that size naming four
// vertices from first; a little-endian halfword; a model bank face of
// type 0 (colour at 8); the texture words both kinds of face share from at
// (u0 v0 and the CLUT, u1 v1, the page, u2 v2, u3 v3 over texels (0, 0) ..
// (15, 15)); a model bank face of type 1 (raw texels).
uint16_t PutSquare(std::vector<AssetVertex> &table, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z,
                   bool reversed = false);
AssetBytes FaceRecord(uint16_t first, size_t size);
void Put16(AssetBytes &face, size_t at, uint32_t value);
AssetBytes FlatFace(uint16_t first, uint8_t r, uint8_t g, uint8_t b);
void PutTexture(AssetBytes &face, size_t at, uint16_t clut);
AssetBytes TexturedFace(uint16_t first, uint16_t clut);

} // namespace zvgame
