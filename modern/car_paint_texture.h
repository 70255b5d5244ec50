// Car paint on RGBA textures: the player's paint colours written over the
// texels a paint-index map marks, in the same seven shades of each colour
// the classic presentation writes into the car's palette area.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kCarPaintShades = 7,
};

// A paint colour's light and dark ends as 5-bit r, g, b.
struct CarPaintColor {
    uint8_t light[3];
    uint8_t dark[3];
};

// 1 with *out the colour of paint 0..17, else 0.
int CarPaintColorGet(uint32_t paint, CarPaintColor *out);
// For each texel the map byte m picks: 1..7 paint0 in shade m - 1, 8..14
// paint1 in shade m - 8, any other value leaves the texel. Alpha is never
// written. 0 when a pointer is missing or a paint is above 17 (callers
// pass a paint the classic game would draw as 0 as 0).
int CarPaintApply(uint8_t *rgba, const uint8_t *paintMap, size_t count, uint32_t paint0, uint32_t paint1);
