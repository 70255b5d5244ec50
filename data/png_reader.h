// The program's PNG reader (texture patches, title labels, texture
// overrides): 8-bit RGB, RGBA or palette images, not interlaced, decoded
// to RGBA8. Sizes are computed in 64 bits; a picture of a fixed size is
// capped at what video memory can hold, any other at the caller's limit.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    kPngWidthMax = 4096, // 4-bit texels across all of video memory
    kPngHeightMax = 512,
    kPngSignatureLength = 8,
};

// 1 when the bytes start with the PNG signature.
int PngHasSignature(const uint8_t *data, size_t size);
// A PNG field: 32 bits, big-endian.
uint32_t PngRead32(const uint8_t *bytes);

// Decodes a PNG held in memory whose size must be width x height. 1 with
// *rgba (width x height x 4 bytes, freed by the caller), else 0 with *reason
// the fault as the patch messages name it ("is not a PNG", "is interlaced",
// "has the wrong dimensions; the size is fixed by the texture", ...).
int PngDecodeRgba(const uint8_t *data, size_t size, int64_t width, int64_t height, uint8_t **rgba,
                  const char **reason);
// Decodes a PNG of any size from 1 x 1 to limit x limit, with the same
// results and reasons; *width and *height give its size.
int PngDecodeRgbaWithin(const uint8_t *data, size_t size, uint32_t limit, uint32_t *width, uint32_t *height,
                        uint8_t **rgba, const char **reason);
