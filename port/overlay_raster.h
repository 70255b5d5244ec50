// The settings overlay's software canvas: anti-aliased rounded rectangles,
// strokes and text from the embedded IBM Plex Sans, and the panel painted
// with them.
#pragma once

#include "port/overlay_model.h"

#include <stdint.h>

// RGBA8, red first, rows top to bottom, premultiplied by alpha. The surface
// has one row more than the panel; the drawing functions never touch that
// last row, whose first pixel the paint sets to opaque black for the
// dimming quad.
struct OverlaySurface {
    uint8_t *pixels;
    int32_t width;
    int32_t height; // panel height + 1
};

struct OverlayColour {
    float r, g, b, a;
};

enum OverlayAlign {
    kOverlayAlignLeft = 0,
    kOverlayAlignCentre = 1,
    kOverlayAlignRight = 2,
};

// Makes the surface width x (height + 1) pixels; a surface of that size is
// kept as it is, any other is replaced by a zeroed one. 0 on failure, with
// the surface 0 x 0.
int OverlaySurfaceResize(OverlaySurface *surface, int32_t width, int32_t height);
void OverlaySurfaceRelease(OverlaySurface *surface);

void BlendPixel(OverlaySurface *surface, int32_t x, int32_t y, OverlayColour colour, float cover);
void FillRoundRect(OverlaySurface *surface, float x, float y, float width, float height, float radius,
                   OverlayColour colour);
void DrawSegment(OverlaySurface *surface, float x0, float y0, float x1, float y1, float thickness,
                 OverlayColour colour);
// y is the baseline; size in pixels per em.
void DrawText(OverlaySurface *surface, const char *text, int32_t align, float x, float y, float size,
              OverlayColour colour);
// Sum of the advance widths of the text at a size, in pixels; 0 without
// the font.
float OverlayTextWidth(const char *text, float size);
int OverlayFontReady(void);

void OverlayPaint(OverlaySurface *surface, const OverlayModel *model, const OverlayLayout *layout);
// The panel without the extra row as a binary PPM, composited over grey 40.
int OverlaySurfaceDump(const OverlaySurface *surface, const char *path);
