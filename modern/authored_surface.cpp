/*
 * Gives authored car parts their preset shading and texture masks. Apply sets a material's
 * roughness and metallic from the table and scales its base colour by the tint. Resolve does that
 * on a copy, then lays any property text over it. Texture masks RGBA texels for glass and decals.
 */
#include "modern/authored_surface.h"

#include <string.h>

enum {
    kSurfaceTextureSide = 256, // the size the mask blocks are placed on
};

struct SurfacePreset {
    float roughness;
    float metallic;
    float tint[3]; // base colour factors
};

// Indexed by type; glass is tinted, the others keep their colour.
static const SurfacePreset kSurfacePresets[] = {
    {0, 0, {1, 1, 1}},
    {0.08f, 0.0f, {0.65f, 0.72f, 0.8f}}, // glass
    {0.38f, 0.12f, {1, 1, 1}},           // satin
    {0.95f, 0.0f, {1, 1, 1}},            // rubber
    {0.24f, 0.8f, {1, 1, 1}},            // chrome
    {0.38f, 0.12f, {1, 1, 1}},           // decal
};
static const uint32_t kSurfacePresetCount = sizeof(kSurfacePresets) / sizeof(kSurfacePresets[0]);

// The block of a 256 x 256 texture that keeps its texels, inclusive.
struct SurfaceBlock {
    uint32_t x0, x1, y0, y1;
};
static const SurfaceBlock kGlassBlock = {8, 55, 55, 62};
static const SurfaceBlock kDecalBlock = {64, 127, 48, 111};
static const uint8_t kGlassColour[3] = {18, 25, 32};

void AuthoredCarSurfaceApply(uint32_t type, RenderMaterial *material)
{
    // Type 0 and any type past the table leave the material untouched, so row 0 is never read.
    if (material == nullptr || type == 0 || type >= kSurfacePresetCount) {
        return;
    }
    const SurfacePreset &preset = kSurfacePresets[type];
    material->roughness = preset.roughness;
    material->metallic = preset.metallic;
    for (int i = 0; i < 3; i++) {
        material->baseColor[i] *= preset.tint[i];
    }
}

int AuthoredCarSurfaceResolve(uint32_t type, const char *text, size_t length, RenderMaterial *material)
{
    if (material == nullptr) {
        return 0;
    }
    // Working on a copy means text that fails to parse leaves *material as passed in. The text is
    // parsed after the preset, so its properties override the preset's.
    RenderMaterial resolved = *material;
    AuthoredCarSurfaceApply(type, &resolved);
    if (text != nullptr && !RenderMaterialParseProperties(text, length, &resolved)) {
        return 0;
    }
    *material = resolved;
    return 1;
}

static int SurfaceInBlock(const SurfaceBlock &block, uint32_t x, uint32_t y)
{
    return x >= block.x0 && x <= block.x1 && y >= block.y0 && y <= block.y1;
}

void AuthoredCarSurfaceTexture(uint32_t type, uint8_t *rgba, uint32_t width, uint32_t height)
{
    if (rgba == nullptr || (type != kAuthoredSurfaceGlass && type != kAuthoredSurfaceDecal)) {
        return;
    }
    const int placed = width == kSurfaceTextureSide && height == kSurfaceTextureSide;
    if (type == kAuthoredSurfaceDecal && !placed) {
        return;
    }
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            // The 64-bit product keeps y * width from wrapping on large textures.
            uint8_t *texel = rgba + 4 * ((uint64_t)y * width + x);
            if (type == kAuthoredSurfaceGlass) {
                // Glass writes only RGB, so alpha stays. On a 256 x 256 texture the 48 x 8 texels
                // at x 8..55, y 55..62 keep their colour.
                if (!placed || !SurfaceInBlock(kGlassBlock, x, y)) {
                    memcpy(texel, kGlassColour, 3);
                }
            } else if (!SurfaceInBlock(kDecalBlock, x, y)) {
                // Outside the decal block all four bytes, alpha included, become zero.
                memset(texel, 0, 4);
            }
        }
    }
}
