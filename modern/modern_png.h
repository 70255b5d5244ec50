// PNG images for the modern renderer (texture overrides, menu images),
// read from an SDL stream whose header is checked against a size limit
// before anything is decoded.
#pragma once

#include "modern/rgba_image.h"

#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_surface.h>

#include <stddef.h>
#include <stdint.h>

enum {
    // Texture overrides: the GPU cache's largest side, so that no override
    // is decoded only to be halved afterwards.
    kModernPngTextureLimit = 4096,
    kModernPngLabelLimit = 112, // menu label images
    kModernPngReasonMax = 160,  // a failure's text with its NUL
};

// The failure texts of a bad header and of sides out of the limit.
extern const char kModernPngBadHeader[];
extern const char kModernPngBadSize[];

// The image as an RGBA32 surface (bytes r, g, b, a), or null with SDL's
// error text set. The stream is closed in every case.
SDL_Surface *ModernLoadPNG(SDL_IOStream *stream, uint32_t limit);

// The sides the header (IHDR after any "CgBI" chunks) declares, read before
// any pixel: 1 when the header is sound (the sides may still be 0 or above
// any limit), 0 on a bad or truncated header.
int ModernPngReadSize(const uint8_t *bytes, size_t size, uint32_t *width, uint32_t *height);
// Decodes a PNG held in memory into tightly packed RGBA bytes (the caller
// frees image->pixels); 0 with the text ModernLoadPNG would set in reason.
int ModernPngDecodeMemory(const uint8_t *bytes, size_t size, uint32_t limit, RgbaImage *image, char *reason,
                          size_t reasonSize);
