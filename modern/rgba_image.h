// A decoded RGBA8 image (R, G, B, A bytes per texel, rows packed) handed
// from the importer to whoever uploads or writes it; the receiver frees it
// with ModernAssetsFreeMaterialImage.
#pragma once

#include <stdint.h>

struct RgbaImage {
    uint8_t *pixels;
    uint64_t size;
    uint32_t width;
    uint32_t height;
};
