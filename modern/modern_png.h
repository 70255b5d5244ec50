// PNG images for the modern renderer (texture overrides, menu images),
// read from an SDL stream whose header is checked against a size limit
// before anything is decoded.
#pragma once

#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_surface.h>

#include <stdint.h>

enum {
    kModernPngTextureLimit = 16384, // texture overrides
    kModernPngLabelLimit = 112,     // menu label images
};

// The image as an RGBA32 surface (bytes r, g, b, a), or null with SDL's
// error text set. The stream is closed in every case.
SDL_Surface *ModernLoadPNG(SDL_IOStream *stream, uint32_t limit);
