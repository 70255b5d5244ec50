// Drawing into the overlay's surface: blending, rounded rectangles, strokes,
// text and the PPM dump.
#include "port/overlay_raster.h"

#include "port/base/embedded_fonts.h"

#include <stb_truetype.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Glyphs wider or taller than kGlyphBufferSide pixels are skipped, not drawn; kDumpGrey is the
// background level used by the PPM dump.
enum {
    kGlyphBufferSide = 256,
    kDumpGrey = 40,
};

// One font and one glyph buffer shared by every surface and call; the font loads on first use in
// OverlayFontReady.
static stbtt_fontinfo s_font;
static int32_t s_fontState; // 0 not tried, 1 ready, -1 failed for good
// Scratch bitmap that each glyph is rasterised into before blending.
static unsigned char s_glyph[kGlyphBufferSide * kGlyphBufferSide];

int OverlaySurfaceResize(OverlaySurface *surface, int32_t width, int32_t height)
{
    // Compares against height + 1 because the stored height includes the extra row. A surface that
    // matches keeps its pixels.
    if (surface->pixels != nullptr && surface->width == width && surface->height == height + 1) {
        return 1;
    }
    // Releasing first means every failure path below leaves a 0 x 0 surface with null pixels.
    OverlaySurfaceRelease(surface);
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Computed in 64 bits so width x height x 4 cannot overflow the int32 product, for example at
    // 40000 x 40000.
    const uint64_t bytes = (uint64_t)width * (uint64_t)(height + 1) * 4u;
    // calloc zeroes the pixels, so a new surface starts fully transparent.
    uint8_t *pixels = (uint8_t *)calloc((size_t)bytes, 1);
    if (pixels == nullptr) {
        return 0;
    }
    surface->pixels = pixels;
    surface->width = width;
    surface->height = height + 1;
    return 1;
}

void OverlaySurfaceRelease(OverlaySurface *surface)
{
    // free accepts null, so releasing an empty surface is harmless; the zero size makes the next
    // resize allocate.
    free(surface->pixels);
    surface->pixels = nullptr;
    surface->width = 0;
    surface->height = 0;
}

static uint8_t Round255(float v)
{
    const float r = v + 0.5f;
    return r >= 255.0f ? 255 : (r <= 0.0f ? 0 : (uint8_t)r);
}

// Premultiplied "over": each channel becomes dest * (1 - a) + colour * a * 255. For example, kText
// at cover 0.5 on a blank pixel writes red Round255(118.6) = 119 and alpha Round255(127.5) = 128.
// The check against height - 1 keeps the extra row untouched.
void BlendPixel(OverlaySurface *surface, int32_t x, int32_t y, OverlayColour colour, float cover)
{
    if (x < 0 || y < 0 || x >= surface->width || y >= surface->height - 1) {
        return;
    }
    float a = cover * colour.a;
    // Written as !(a > 0) so a zero, negative or NaN coverage is skipped.
    if (!(a > 0.0f)) {
        return;
    }
    // Caps alpha at 1, so keep never goes negative.
    a = a > 1.0f ? 1.0f : a;
    uint8_t *p = surface->pixels + ((size_t)y * (size_t)surface->width + (size_t)x) * 4u;
    const float keep = 1.0f - a;
    p[0] = Round255((float)p[0] * keep + colour.r * a * 255.0f);
    p[1] = Round255((float)p[1] * keep + colour.g * a * 255.0f);
    p[2] = Round255((float)p[2] * keep + colour.b * a * 255.0f);
    p[3] = Round255((float)p[3] * keep + a * 255.0f);
}

static float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The pixel range [from, to) that covers [low, high] grown by `grow`,
// clipped to [0, limit).
static void Span(float low, float high, float grow, int32_t limit, int32_t *from, int32_t *to)
{
    // floor and ceil round outward, so partly covered pixels are included; grow adds margin for
    // the anti-aliased edge. For example, low 10.3, high 20.6 and grow 1 give pixels [9, 22).
    const float first = floorf(low - grow);
    const float last = ceilf(high + grow);
    // Written so that a NaN lands on 0 as well.
    *from = !(first > 0.0f) ? 0 : (first > (float)limit ? limit : (int32_t)first);
    *to = !(last > 0.0f) ? 0 : (last > (float)limit ? limit : (int32_t)last);
}

void FillRoundRect(OverlaySurface *surface, float x, float y, float width, float height, float radius,
                   OverlayColour colour)
{
    // Also rejects NaN sizes, since the comparison is negated.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;
    }
    const float hx = width * 0.5f;
    const float hy = height * 0.5f;
    const float cx = x + hx;
    const float cy = y + hy;
    // The radius is kept within 0 and half the shorter side, so an oversized radius gives a pill
    // or circle instead of overlapping arcs.
    float r = radius < 0.0f ? 0.0f : radius;
    r = r > hx ? hx : r;
    r = r > hy ? hy : r;
    int32_t x0, x1, y0, y1;
    Span(x, x + width, 1.0f, surface->width, &x0, &x1);
    // The vertical limit is height - 1, so fills never reach the extra row.
    Span(y, y + height, 1.0f, surface->height - 1, &y0, &y1);
    for (int32_t py = y0; py < y1; py++) {
        for (int32_t px = x0; px < x1; px++) {
            // Signed distance from the pixel centre to the rounded box.
            const float qx = fabsf((float)px + 0.5f - cx) - hx + r;
            const float qy = fabsf((float)py + 0.5f - cy) - hy + r;
            const float ox = qx > 0.0f ? qx : 0.0f;
            const float oy = qy > 0.0f ? qy : 0.0f;
            // Outside the box shrunk by r, the distance is the length of the positive parts.
            // Inside it, the larger negative component is added instead. Subtracting r then rounds
            // the corners.
            const float inside = qx > qy ? qx : qy;
            const float distance = sqrtf(ox * ox + oy * oy) + (inside < 0.0f ? inside : 0.0f) - r;
            // The coverage ramps over one pixel: a pixel centre exactly on the edge gets 0.5, and
            // one half a pixel inside gets full cover.
            const float cover = Clamp01(0.5f - distance);
            if (cover > 0.0f) {
                BlendPixel(surface, px, py, colour, cover);
            }
        }
    }
}

void DrawSegment(OverlaySurface *surface, float x0, float y0, float x1, float y1, float thickness,
                 OverlayColour colour)
{
    // The margin covers half the thickness plus the one-pixel ramp at every end.
    const float grow = thickness + 1.0f;
    int32_t left, right, top, bottom;
    Span(x0 < x1 ? x0 : x1, x0 < x1 ? x1 : x0, grow, surface->width, &left, &right);
    Span(y0 < y1 ? y0 : y1, y0 < y1 ? y1 : y0, grow, surface->height - 1, &top, &bottom);
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    for (int32_t py = top; py < bottom; py++) {
        for (int32_t px = left; px < right; px++) {
            const float cx = (float)px + 0.5f - x0;
            const float cy = (float)py + 0.5f - y0;
            // Projects the pixel centre onto the segment and clamps t to its ends, which gives
            // round caps. A zero-length segment uses t = 0 and draws a dot the width of the
            // stroke.
            float t = lengthSquared > 0.0f ? (cx * dx + cy * dy) / lengthSquared : 0.0f;
            t = Clamp01(t);
            const float ex = cx - t * dx;
            const float ey = cy - t * dy;
            // Distance to the segment minus half the thickness, with the same one-pixel ramp as
            // the rounded rectangles.
            const float cover = Clamp01(0.5f - (sqrtf(ex * ex + ey * ey) - thickness * 0.5f));
            if (cover > 0.0f) {
                BlendPixel(surface, px, py, colour, cover);
            }
        }
    }
}

int OverlayFontReady(void)
{
    // The state is set to -1 before trying, so a failed load is never retried. The offset is
    // checked against the embedded font's length before stbtt_InitFont reads it.
    if (s_fontState == 0) {
        s_fontState = -1;
        const int offset = stbtt_GetFontOffsetForIndex(ibm_plex_sans_ttf, 0);
        if (offset >= 0 && (uint32_t)offset < ibm_plex_sans_ttf_len &&
            stbtt_InitFont(&s_font, ibm_plex_sans_ttf, offset) != 0) {
            s_fontState = 1;
        }
    }
    return s_fontState == 1;
}

float OverlayTextWidth(const char *text, float size)
{
    if (!OverlayFontReady() || text == nullptr) {
        return 0.0f;
    }
    // stb_truetype scales so that size is the em height in pixels, matching the size argument of
    // DrawText.
    const float scale = stbtt_ScaleForMappingEmToPixels(&s_font, size);
    float width = 0.0f;
    // Each byte is looked up as its own codepoint, and only advances are summed, with no kerning;
    // DrawText steps its pen the same way, so centring and alignment agree with what is drawn.
    for (const unsigned char *c = (const unsigned char *)text; *c != 0; c++) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&s_font, *c, &advance, &bearing);
        width += (float)advance * scale;
    }
    return width;
}

void DrawText(OverlaySurface *surface, const char *text, int32_t align, float x, float y, float size,
              OverlayColour colour)
{
    if (!OverlayFontReady() || text == nullptr) {
        return;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&s_font, size);
    float pen = x;
    // Centred text starts half its width left of x; right-aligned text starts its full width left
    // of x.
    if (align == kOverlayAlignCentre) {
        pen -= OverlayTextWidth(text, size) * 0.5f;
    } else if (align == kOverlayAlignRight) {
        pen -= OverlayTextWidth(text, size);
    }
    // Far off the surface nothing can show; the pixel positions below stay
    // well inside 32 bits.
    const float kFar = 1.0e8f;
    if (!(fabsf(x) < kFar) || !(fabsf(y) < kFar) || !(size > 0.0f) || !(size < 1.0e6f)) {
        return;
    }
    // The baseline is rounded to the nearest pixel row, and by0 is negative for the part of a
    // glyph above it.
    const int32_t baseline = (int32_t)floorf(y + 0.5f);
    for (const unsigned char *c = (const unsigned char *)text; *c != 0; c++) {
        int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        stbtt_GetCodepointBitmapBox(&s_font, *c, scale, scale, &bx0, &by0, &bx1, &by1);
        const int w = bx1 - bx0;
        const int h = by1 - by0;
        // Glyphs with an empty box, such as a space, and glyphs too large for the buffer draw
        // nothing but still advance the pen below.
        if (w >= 1 && w <= kGlyphBufferSide && h >= 1 && h <= kGlyphBufferSide) {
            stbtt_MakeCodepointBitmap(&s_font, s_glyph, w, h, kGlyphBufferSide, scale, scale, *c);
            // The pen is rounded to a whole pixel before the glyph's box offset is added, so
            // glyphs land on pixel boundaries.
            const int32_t left = (int32_t)floorf(pen + 0.5f) + bx0;
            const int32_t top = baseline + by0;
            for (int row = 0; row < h; row++) {
                for (int col = 0; col < w; col++) {
                    const unsigned char cover = s_glyph[row * kGlyphBufferSide + col];
                    if (cover != 0) {
                        BlendPixel(surface, left + col, top + row, colour, (float)cover / 255.0f);
                    }
                }
            }
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&s_font, *c, &advance, &bearing);
        pen += (float)advance * scale;
    }
}

int OverlaySurfaceDump(const OverlaySurface *surface, const char *path)
{
    // Needs at least one panel row besides the extra one.
    if (surface->pixels == nullptr || surface->width <= 0 || surface->height <= 1) {
        return 0;
    }
    FILE *file = fopen(path, "wb");
    if (file == nullptr) {
        return 0;
    }
    // Leaves out the extra row, so the image has the panel's own size.
    const int32_t height = surface->height - 1;
    fprintf(file, "P6\n%d %d\n255\n", surface->width, height);
    const size_t rowBytes = (size_t)surface->width * 3u;
    uint8_t *row = (uint8_t *)malloc(rowBytes);
    int ok = row != nullptr;
    for (int32_t y = 0; ok && y < height; y++) {
        const uint8_t *p = surface->pixels + (size_t)y * (size_t)surface->width * 4u;
        for (int32_t x = 0; x < surface->width; x++, p += 4) {
            // Over grey: the premultiplied colour plus grey times (1 - alpha).
            const uint32_t grey = (uint32_t)(kDumpGrey * 255 - kDumpGrey * p[3]) / 255u;
            for (int k = 0; k < 3; k++) {
                // Adding grey to a premultiplied channel can pass 255, so the sum is clamped.
                const uint32_t v = p[k] + grey;
                row[(size_t)x * 3u + (size_t)k] = (uint8_t)(v > 255u ? 255u : v);
            }
        }
        // A short write ends the loop at that row.
        ok = fwrite(row, 1, rowBytes, file) == rowBytes;
    }
    free(row);
    // Returns 1 only when the row buffer was allocated, every row was written and the close
    // succeeded; a failure leaves whatever was written in the file.
    return fclose(file) == 0 && ok;
}
