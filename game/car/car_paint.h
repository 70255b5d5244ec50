// Car body colours written into the palette area of a car's body texture
// image in memory; the caller uploads the image.
#pragma once

#include <stdint.h>

enum {
    kCarPaletteShades = 16,
    kCarPrimaryPaletteStart = 0,    // first pixel of the primary gradient
    kCarSecondaryPaletteStart = 16, // first pixel of the secondary gradient
};

// Sixteen shades of body colour (colour & 15), darkest first, into the first
// row of the 64-pixel-wide image.
void ApplyPrimaryBodyColor(int32_t colour, uint8_t *image);
void ApplySecondaryBodyColor(int32_t colour, uint8_t *image);
