// A CPU reference of the console's own rasterisation, written from its
// rules rather than from the backend's code: a triangle is walked from its
// top vertex's row to its bottom vertex's row (a flat bottom edge left
// out), each row from where it crosses the triangle's left boundary to
// where it crosses the right one, both pixels included; texels and colours
// step along the row in 16.16 fixed point from their values on the two
// edges.
#pragma once

#include "tesk/src/platform/sdl3_gpu_local.h"

#include <stdint.h>

namespace zvgpu {

struct RefPoint {
    int32_t x, y;
};

// The console's span of row y; false when the row holds no pixel.
bool RefConsoleSpan(const RefPoint triangle[3], int32_t y, int32_t *first, int32_t *last);

// What the console draws at pixel (x, y) of a triangle of batch vertices
// placed at their packet coordinates plus the offset: false outside its
// span. u and v wrap at 256; colours are held to 0..255.
struct RefTexelColour {
    int32_t u, v, r, g, b;
};
bool RefConsolePixel(const BatchVertex *a, const BatchVertex *b, const BatchVertex *c, int32_t offsetX,
                     int32_t offsetY, int32_t x, int32_t y, RefTexelColour *out);

} // namespace zvgpu
