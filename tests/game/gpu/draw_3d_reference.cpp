/*
 * Builds the expected video memory for the 3D golden tests beside the real GPU state. LoadQueued
 * uploads pixels and mirrors them into the RefVram. ResetGoldenVram clears both sides and loads a
 * texture page plus CLUTs through LoadTexturePage, so call it before any drawing. ProjectCorners,
 * Flat or Textured, and RefQuad then fill a face's two triangles in the reference, using the
 * console span and coverage rules. The remaining helpers write faces as byte records:
 * little-endian vertex indices first, then colour or texture words.
 */
#include "tests/game/gpu/draw_3d_reference.h"

#include "game/render/render_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/support/console_span_reference.h"

namespace zvgame {

using namespace zvgpu;

void LoadQueued(RefVram &ref, int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<uint16_t> &pixels)
{
    RECT rect = {x, y, w, h};
    LoadImage(&rect, pixels.data());
    // Waits for the queued upload to finish before the reference copy is written, so later drawing
    // reads the same texels the reference holds.
    DrawSync(0);
    for (int32_t row = 0; row < h; row++) {
        for (int32_t column = 0; column < w; column++) {
            ref.put(x + column, y + row, pixels[(size_t)row * (size_t)w + (size_t)column]);
        }
    }
}

void LoadTexturePage(RefVram &ref, const std::vector<uint16_t> &colours)
{
    // Each word 0x1111 packs four 4-bit texels of index 1, so every texel on the page is index 1.
    LoadQueued(ref, kPageX, 0, 64, 256, std::vector<uint16_t>((size_t)64 * 256, 0x1111));
    // One 16-entry CLUT per colour, laid side by side from (0, 480); only entry 1 is set, because
    // index 1 is the only texel used. For example, two colours give a 32 x 1 row.
    std::vector<uint16_t> cluts(16 * colours.size(), 0);
    for (size_t k = 0; k < colours.size(); k++) {
        cluts[16 * k + 1] = colours[k];
    }
    LoadQueued(ref, 0, 480, (int16_t)cluts.size(), 1, cluts);
}

void UseMenuModelScreen(void)
{
    g_RenderState.screen.left = 0;
    g_RenderState.screen.top = 0;
    g_RenderState.screen.right = 319;
    g_RenderState.modelDepthShift = kModelDepthShiftMenu;
    g_RenderState.mirrorFlag = 0;
    g_RenderState.objectFlags = 0;
}

void ResetGoldenVram(RefVram &ref, const std::vector<uint16_t> &colours)
{
    GPU_printf = QuietPrintf;
    ResetGraph(5);
    RECT everything = {0, 0, 1024, 512};
    ClearImage(&everything, 8, 8, 8);
    // Every reference pixel starts as kUntouched; the page and CLUT loads then overwrite their own
    // areas.
    for (uint16_t &pixel : ref.pixels) {
        pixel = kUntouched;
    }
    LoadTexturePage(ref, colours);
    InitGeom();
}

Quad QuadFromWords(const uint32_t words[4])
{
    Quad q{};
    for (int32_t k = 0; k < 4; k++) {
        // Screen words carry x in the low half and y in the high half; the int16_t casts keep
        // negative coordinates. For example, 0xFFF00014 gives x 20, y -16.
        q.x[k] = (int16_t)(words[k] & 0xFFFF);
        q.y[k] = (int16_t)(words[k] >> 16);
    }
    return q;
}

Quad ProjectCorners(const GteShortVector corners[4])
{
    uint32_t words[4];
    for (int32_t k = 0; k < 4; k++) {
        int32_t sxy = 0, p = 0, flag = 0;
        RotTransPers(&corners[k], &sxy, &p, &flag);
        // Only the screen word is used; the depth value and flags are dropped.
        words[k] = (uint32_t)sxy;
    }
    return QuadFromWords(words);
}

BatchVertex Flat(uint8_t r, uint8_t g, uint8_t b)
{
    BatchVertex v{};
    v.tpage = kTexWordUntextured;
    v.r = r, v.g = g, v.b = b;
    v.marker = 0xFF;
    v.twin[0] = v.twin[1] = 0xFF;
    return v;
}

BatchVertex Textured(uint16_t clut, uint8_t r, uint8_t g, uint8_t b, bool dither)
{
    BatchVertex v = Flat(r, g, b);
    // Course faces ask for dithering, so their modulated texels are dithered as the drawing
    // environment does.
    v.tpage = (uint16_t)(kPageWord | (dither ? kTexWordDither : 0));
    v.clut = clut;
    return v;
}

void RefQuad(RefVram &ref, const Quad &q, const BatchVertex &vertex, int32_t height)
{
    const bool textured = !(vertex.tpage & kTexWordUntextured);
    // Read once at (0, 0): the page holds a single index, so every texel of the face is this one
    // colour.
    const uint16_t texel = textured ? RefTexel(ref, vertex, 0, 0) : 0;
    static const int32_t kTriangles[2][3] = {{0, 1, 2}, {1, 2, 3}};
    for (const int32_t *tri : kTriangles) {
        const int32_t xs[3] = {q.x[tri[0]], q.x[tri[1]], q.x[tri[2]]};
        const int32_t ys[3] = {q.y[tri[0]], q.y[tri[1]], q.y[tri[2]]};
        const RefPoint points[3] = {{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}};
        for (int32_t y = 0; y < height; y++) {
            int32_t first = 0, last = -1;
            if (!RefConsoleSpan(points, y, &first, &last)) {
                // A row the span reference rejects becomes the empty range 0 .. -1, which leaves
                // RefCovers to decide alone.
                first = 0, last = -1;
            }
            for (int32_t x = 0; x < 320; x++) {
                if ((x >= first && x <= last) || RefCovers(xs, ys, x, y)) {
                    // The mask bit is dropped, so the reference matches video memory read back
                    // under 0x7FFF.
                    ref.put(x, y, (uint16_t)(RefShade(ref.at(x, y), vertex, texel, x, y) & 0x7FFF));
                }
            }
        }
    }
}

// The four corners of a screen square from (x0, y0) to (x1, y1) at depth z
// (corners top left, top right, bottom left, bottom right; turned round
// when reversed), appended to a vertex table; the first index returned.
uint16_t PutSquare(std::vector<AssetVertex> &table, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z,
                   bool reversed)
{
    const uint16_t first = (uint16_t)table.size();
    const int32_t xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (int32_t k = 0; k < 4; k++) {
        // k ^ 1 swaps left and right (order 1, 0, 3, 2), which reverses the winding and makes the
        // face a back face.
        const int32_t c = reversed ? k ^ 1 : k;
        // Screen point (x, y) at depth z from the centre (160, 120).
        table.push_back({(int16_t)((xs[c & 1] - 160) * z / kDepth), (int16_t)((ys[c >> 1] - 120) * z / kDepth),
                         (int16_t)z});
    }
    return first;
}

AssetBytes FaceRecord(uint16_t first, size_t size)
{
    AssetBytes face(size, 0);
    for (uint32_t k = 0; k < 4; k++) {
        // Four consecutive vertex indices, little-endian, in bytes 0 .. 7; the rest of the record
        // stays zero for the caller to fill.
        face[2 * k] = (uint8_t)(first + k);
        face[2 * k + 1] = (uint8_t)((first + k) >> 8);
    }
    return face;
}

void Put16(AssetBytes &face, size_t at, uint32_t value)
{
    face[at] = (uint8_t)value;
    face[at + 1] = (uint8_t)(value >> 8);
}

// A model bank face of type 0 (colour at 8) or 1 (u, v and CLUT at 8, the
// page at 14; u, v 0 .. 15).
AssetBytes FlatFace(uint16_t first, uint8_t r, uint8_t g, uint8_t b)
{
    AssetBytes face = FaceRecord(first, 16);
    face[8] = r, face[9] = g, face[10] = b;
    return face;
}
// The texture words both kinds of face share, from at: u0 v0 and the CLUT,
// u1 v1, the page, u2 v2, u3 v3, over texels (0, 0) .. (15, 15).
void PutTexture(AssetBytes &face, size_t at, uint16_t clut)
{
    const uint32_t words[6] = {0x0000, clut, 0x000F, kPageWord, 0x0F00, 0x0F0F};
    for (size_t k = 0; k < 6; k++) {
        Put16(face, at + 2 * k, words[k]);
    }
}
AssetBytes TexturedFace(uint16_t first, uint16_t clut)
{
    AssetBytes face = FaceRecord(first, 24);
    PutTexture(face, 8, clut);
    return face;
}
} // namespace zvgame
