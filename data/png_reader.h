// The PNG files of legacy texture patches: 8-bit RGB, RGBA or palette
// images, not interlaced, decoded to RGBA8. Sizes are computed in 64 bits
// and the picture is capped at what video memory can hold.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kPngWidthMax = 4096, // 4-bit texels across all of video memory
    kPngHeightMax = 512,
};

// Decodes a PNG held in memory whose size must be width x height. 1 with
// *rgba (width x height x 4 bytes, freed by the caller), else 0 with *reason
// the fault as the patch messages name it ("is not a PNG", "is interlaced",
// "has the wrong dimensions; the size is fixed by the texture", ...).
int PngDecodeRgba(const uint8_t *data, size_t size, int64_t width, int64_t height, uint8_t **rgba,
                  const char **reason);
