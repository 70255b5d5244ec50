#include "game/car/car_paint.h"

#include "game/data/game_data.h"

// Stand-in until the garage's paint code lands: a plain gradient from black
// towards the base colour, mask bit set so no shade is transparent.
static void CarPaintGradient(int32_t colour, uint8_t *image, int32_t start)
{
    if (image == nullptr) {
        return;
    }
    const CarBodyColour &base = kCarBodyColours[(uint32_t)colour & (kCarBodyColourCount - 1)];
    for (int32_t k = 0; k < kCarPaletteShades; k++) {
        const uint32_t r = base.red * (uint32_t)(k + 1) / kCarPaletteShades;
        const uint32_t g = base.green * (uint32_t)(k + 1) / kCarPaletteShades;
        const uint32_t b = base.blue * (uint32_t)(k + 1) / kCarPaletteShades;
        const uint32_t pixel = 0x8000u | b << 10 | g << 5 | r;
        image[2 * (start + k)] = (uint8_t)pixel;
        image[2 * (start + k) + 1] = (uint8_t)(pixel >> 8);
    }
}

void ApplyPrimaryBodyColor(int32_t colour, uint8_t *image)
{
    CarPaintGradient(colour, image, kCarPrimaryPaletteStart);
}

void ApplySecondaryBodyColor(int32_t colour, uint8_t *image)
{
    CarPaintGradient(colour, image, kCarSecondaryPaletteStart);
}
