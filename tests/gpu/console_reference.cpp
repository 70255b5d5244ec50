/*
 * Implements the CPU reference declared in the header. RefTexel turns a vertex's page, depth, CLUT
 * and window into a texel word. RefShade turns that texel and the vertex colour into the stored
 * pixel through modulation, dithering and blending. RefRect and RefTriangle walk the pixels of a
 * primitive and call both on a RefVram. A test loads its data with LoadBoth so the reference and
 * the real video memory start alike, draws on both, then compares a region with MatchesReference.
 */
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"

#include <algorithm>

namespace zvgpu {

// Offsets are added to each 8-bit channel before it is cut to 5 bits, indexed by row y & 3 and
// column x & 3, and range from -4 to +3.
static const int kDitherOffsets[4][4] = {
    {-4, 2, -3, 3},
    {0, -2, 1, -1},
    {-3, 3, -4, 2},
    {1, -1, 0, -2},
};

// Copies the rectangle row by row, and each coordinate wraps through at().
std::vector<uint16_t> RefVram::rect(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    std::vector<uint16_t> out;
    for (int32_t row = 0; row < h; row++) {
        for (int32_t column = 0; column < w; column++) {
            out.push_back(at(x + column, y + row));
        }
    }
    return out;
}

uint16_t RefTexel(const RefVram &vram, const BatchVertex &vertex, int32_t u, int32_t v)
{
    // The coordinates are clamped to 0..255 before the texture window: twin[0] and twin[1] mask u
    // and v, and twin[2] and twin[3] are ORed in. For example, u 300 clamps to 255, and with mask
    // 0xF8 and offset 0 it becomes 248.
    u = u < 0 ? 0 : u > 255 ? 255 : u;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    u = (u & vertex.twin[0]) | vertex.twin[2];
    v = (v & vertex.twin[1]) | vertex.twin[3];
    // Bits 0..3 of tpage give the page column in 64-pixel steps, bit 4 selects the lower half at y
    // 256, and bits 7..8 give the depth. Depths 2 and 3 both read the 15-bit word directly.
    int32_t pageX = (vertex.tpage & 15) * 64;
    int32_t pageY = (vertex.tpage & 16) ? 256 : 0;
    int32_t depth = (vertex.tpage >> 7) & 3;
    if (depth >= 2) {
        return vram.at(pageX + u, pageY + v);
    }
    // The low 6 bits of the CLUT word are its x in 16-pixel steps and the rest is its row. At
    // 4-bit depth each word holds four texels, so u 5 reads word 1, bits 4..7. At 8-bit depth each
    // word holds two.
    int32_t clutX = (vertex.clut & 63) * 16;
    int32_t clutY = vertex.clut >> 6;
    uint16_t word = depth == 0 ? vram.at(pageX + u / 4, pageY + v) : vram.at(pageX + u / 2, pageY + v);
    int32_t index = depth == 0 ? (word >> ((u & 3) * 4)) & 15 : (word >> ((u & 1) * 8)) & 255;
    return vram.at(clutX + index, clutY);
}

// Semi-transparency on the console's 5-bit channels. The mask bit is the
// backend's: set by the average mode, kept by the others.
static uint16_t RefBlend(uint16_t dst, const int level5[3], int mode)
{
    uint16_t out = mode == 0 ? 0x8000 : (uint16_t)(dst & 0x8000);
    for (int c = 0; c < 3; c++) {
        int b = (dst >> (5 * c)) & 31, f = level5[c];
        // Mode 0 averages, 1 adds, 2 subtracts, and 3 adds a quarter of the foreground. Each
        // result is clamped to 0..31, so mode 2 with b 4 and f 10 gives 0.
        int value = mode == 0 ? (b + f) >> 1 : mode == 1 ? b + f : mode == 2 ? b - f : b + (f >> 2);
        value = value < 0 ? 0 : value > 31 ? 31 : value;
        out = (uint16_t)(out | value << (5 * c));
    }
    return out;
}

uint16_t RefShade(uint16_t dst, const BatchVertex &vertex, uint16_t texel, int32_t x, int32_t y)
{
    bool textured = !(vertex.tpage & kTexWordUntextured);
    bool dither = vertex.tpage & kTexWordDither;
    int offset = kDitherOffsets[y & 3][x & 3];
    const uint8_t colour[3] = {vertex.r, vertex.g, vertex.b};
    // A textured texel of 0x0000 is transparent: the destination comes back unchanged, before any
    // blending or dithering.
    if (textured && texel == 0) {
        return dst;
    }
    // Blending needs the marker, and for a textured pixel it also needs the texel's top bit.
    bool semi = vertex.marker == kMarkerSemiTransparent && (!textured || (texel & 0x8000));
    int level5[3];
    for (int c = 0; c < 3; c++) {
        int level8 = colour[c];
        if (textured) {
            // The texel channel is multiplied by the vertex channel and divided by 16. A neutral
            // 128 maps texel 31 to 248, which gives 31 again after >> 3. Values above 255 are
            // clipped.
            level8 = (int)((texel >> (5 * c)) & 31) * colour[c] / 16;
            level8 = level8 > 255 ? 255 : level8;
        }
        if (dither) {
            level8 = level8 + offset < 0 ? 0 : level8 + offset > 255 ? 255 : level8 + offset;
        }
        level5[c] = level8 >> 3;
    }
    if (semi) {
        return RefBlend(dst, level5, (vertex.tpage >> 5) & 3);
    }
    if (!textured && !dither) {
        // An opaque untextured colour is stored with its 8-bit precision.
        const uint8_t rgba[4] = {colour[0], colour[1], colour[2], 255};
        return VramRgba8ToPixel(rgba);
    }
    // All other pixels get the opaque mask bit and the three 5-bit channels, with red lowest.
    return (uint16_t)(0x8000 | level5[0] | level5[1] << 5 | level5[2] << 10);
}

bool RefCovers(const int32_t xs[3], const int32_t ys[3], int32_t x, int32_t y)
{
    // Twice the signed area; a zero area means a degenerate triangle that covers nothing.
    int64_t area = (int64_t)(ys[2] - ys[0]) * (xs[1] - xs[0]) - (int64_t)(xs[2] - xs[0]) * (ys[1] - ys[0]);
    if (area == 0) {
        return false;
    }
    for (int e = 0; e < 3; e++) {
        int s = e, n = (e + 1) % 3;
        int64_t dx = xs[n] - xs[s], dy = ys[n] - ys[s];
        int64_t value = dx * (y - ys[s]) - dy * (x - xs[s]);
        // A pixel exactly on an edge counts only for a top or left edge. Which edges those are is
        // chosen by winding, and negating value for negative area makes inside non-negative for
        // either vertex order.
        bool inclusive = area >= 0 ? (dy < 0 || (dy == 0 && dx > 0)) : (dy > 0 || (dy == 0 && dx < 0));
        if (area < 0) {
            value = -value;
        }
        if (value < 0 || (value == 0 && !inclusive)) {
            return false;
        }
    }
    return true;
}

void RefRect(RefVram &vram, const BatchVertex &corner, int32_t w, int32_t h, int32_t offsetX, int32_t offsetY)
{
    bool textured = !(corner.tpage & kTexWordUntextured);
    // Texels are read from a copy taken before drawing, so a rectangle that overlaps its own
    // texture samples the old pixels, not the ones it is writing.
    RefVram source = vram;
    for (int32_t row = 0; row < h; row++) {
        for (int32_t column = 0; column < w; column++) {
            // The offsets move only the target position; texels still run from (u + column, v +
            // row).
            int32_t x = corner.x + offsetX + column, y = corner.y + offsetY + row;
            uint16_t texel = textured ? RefTexel(source, corner, corner.u + column, corner.v + row) : 0;
            vram.put(x, y, RefShade(vram.at(x, y), corner, texel, x, y));
        }
    }
}

void RefTriangle(RefVram &vram, const BatchVertex &a, const BatchVertex &b, const BatchVertex &c)
{
    const int32_t xs[3] = {a.x, b.x, c.x};
    const int32_t ys[3] = {a.y, b.y, c.y};
    // Scans the inclusive bounding box. Every covered pixel is shaded with vertex a and texel 0,
    // so only an untextured a leaves a mark.
    int32_t x0 = std::min({xs[0], xs[1], xs[2]}), x1 = std::max({xs[0], xs[1], xs[2]});
    int32_t y0 = std::min({ys[0], ys[1], ys[2]}), y1 = std::max({ys[0], ys[1], ys[2]});
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            if (RefCovers(xs, ys, x, y)) {
                vram.put(x, y, RefShade(vram.at(x, y), a, 0, x, y));
            }
        }
    }
}

void LoadBoth(RefVram &ref, int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint16_t> &pixels)
{
    // pixels must hold w * h values in row-major order. The reference wraps coordinates, but
    // UploadVram gets them as given.
    UploadVram(x, y, w, h, pixels);
    for (int32_t row = 0; row < h; row++) {
        for (int32_t column = 0; column < w; column++) {
            ref.put(x + column, y + row, pixels[(size_t)row * w + column]);
        }
    }
}

::testing::AssertionResult MatchesReference(const RefVram &ref, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return PixelsEqual(ref.rect(x, y, w, h), ReadVram(x, y, w, h), w, h, x, y);
}

} // namespace zvgpu
