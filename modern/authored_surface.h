// Surface presets of authored car parts: a mod's car part names a preset
// (glass, rubber, chrome and the like; the names are ours) that sets the
// part's shading and, for glass and decals, masks its texture.
#pragma once

#include "modern/render_material.h"

#include <stddef.h>
#include <stdint.h>

enum AuthoredSurfaceType : uint32_t {
    kAuthoredSurfaceGlass = 1,
    kAuthoredSurfaceSatin = 2,
    kAuthoredSurfaceRubber = 3,
    kAuthoredSurfaceChrome = 4,
    kAuthoredSurfaceDecal = 5,
};

// The preset of type (other types change nothing).
void AuthoredCarSurfaceApply(uint32_t type, RenderMaterial *material);
// The preset, then the property text over it when one is given (text null).
// 0 with the material unchanged when the text is invalid.
int AuthoredCarSurfaceResolve(uint32_t type, const char *text, size_t length, RenderMaterial *material);
// The preset's texture mask over width x height RGBA texels. Its blocks are
// places on a 256 x 256 texture: glass fills a texture of any other size
// whole, a decal leaves it.
void AuthoredCarSurfaceTexture(uint32_t type, uint8_t *rgba, uint32_t width, uint32_t height);
