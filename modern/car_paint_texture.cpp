#include "modern/car_paint_texture.h"

#include "game/car/car_paint.h"

#include <string.h>

enum {
    kPaintChannelMask = 31,
    kPaintMapFirst = 1,   // paint0's lightest shade
    kPaintMapSecond = 8,  // paint1's lightest shade
    kPaintMapEnd = 15,    // this value and above leave the texel
};

// The colours are the classic paint words split into their 5-bit channels:
// one table serves both presentations.
int CarPaintColorGet(uint32_t paint, CarPaintColor *out)
{
    if (out == nullptr || paint >= kCarPaintCount) {
        return 0;
    }
    for (uint32_t channel = 0; channel < 3; channel++) {
        out->light[channel] = (uint8_t)(g_BodyColorPrimary[paint] >> (5 * channel) & kPaintChannelMask);
        out->dark[channel] = (uint8_t)(g_BodyColorSecondary[paint] >> (5 * channel) & kPaintChannelMask);
    }
    return 1;
}

// The classic gradient stops from light to dark; shades 2 and 4 are the
// classic four-stop gradient's thirds, which need not lie between the ends.
static uint32_t CarPaintShade(uint32_t l, uint32_t d, uint32_t shade)
{
    switch (shade) {
    case 0:
        return l;
    case 1:
        return l / 2 + (l / 2 + d / 2) / 2;
    case 2:
        return 2 * (l + d) / 3;
    case 3:
        return l / 2 + d / 2;
    case 4:
        return (l + d) / 3;
    case 5:
        return d / 2 + (l / 2 + d / 2) / 2;
    default:
        return d;
    }
}

static void CarPaintShades(const CarPaintColor &colour, uint8_t (*out)[3])
{
    for (uint32_t shade = 0; shade < kCarPaintShades; shade++) {
        for (uint32_t channel = 0; channel < 3; channel++) {
            uint32_t v = CarPaintShade(colour.light[channel], colour.dark[channel], shade);
            out[shade][channel] = (uint8_t)(v << 3 | v >> 2);
        }
    }
}

int CarPaintApply(uint8_t *rgba, const uint8_t *paintMap, size_t count, uint32_t paint0, uint32_t paint1)
{
    CarPaintColor first;
    CarPaintColor second;
    if (rgba == nullptr || paintMap == nullptr || !CarPaintColorGet(paint0, &first) ||
        !CarPaintColorGet(paint1, &second)) {
        return 0;
    }
    uint8_t shades[kPaintMapEnd][3];
    CarPaintShades(first, shades + kPaintMapFirst);
    CarPaintShades(second, shades + kPaintMapSecond);
    for (size_t i = 0; i < count; i++) {
        uint8_t m = paintMap[i];
        if (m >= kPaintMapFirst && m < kPaintMapEnd) {
            memcpy(rgba + 4 * i, shades[m], 3);
        }
    }
    return 1;
}
