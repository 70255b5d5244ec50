// The active mod's say on a material: a property text over its shading and
// a PNG that replaces its texture. The variant's id wins over the plain id.
#include "modern/modern_assets_local.h"

#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/modern_png.h"
#include "modern/rgba_image.h"
#include "render/render_world.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_surface.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void *(*s_allocate)(size_t) = malloc;

void ModernAssetsModImageAllocatorForTests(void *(*allocate)(size_t))
{
    s_allocate = allocate != nullptr ? allocate : malloc;
}

// The index a car kind's number names (its surface type split off).
static uint32_t MaterialIndex(const RenderInstance *instance, uint32_t material)
{
    const int32_t car = instance->kind == kAssetKindModel || instance->kind == kAssetKindTrackModel1;
    return car ? material & 0xFFFu : material;
}

// The manifest's match for the instance's material, or null.
static const ModManifestMatch *Resolve(const RenderInstance *instance, uint32_t material, uint8_t variant,
                                       uint32_t kinds, ModManifestMatch *match)
{
    ModernAssetsState &a = g_ModernAssets;
    char id[kModKeySize], plain[kModKeySize];
    const uint32_t index = MaterialIndex(instance, material);
    if (!a.modReady || instance == nullptr ||
        !AssetMaterialVariantId(id, sizeof(id), instance->assetId, instance->kind, index, variant) ||
        !AssetMaterialId(plain, sizeof(plain), instance->assetId, instance->kind, index)) {
        return nullptr;
    }
    return ModManifestResolve(match, a.manifest, id, plain, kinds);
}

const char *ModernAssetsFindModMaterialProperties(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    ModManifestMatch match;
    const ModManifestMatch *found = Resolve(instance, material, variant, kModKindMaterial, &match);
    return found != nullptr && found->material != nullptr ? found->material->properties : nullptr;
}

// The surface's texels as tightly packed RGBA bytes; 0 on any failure.
static int32_t PackSurface(SDL_Surface *surface, RgbaImage *out)
{
    SDL_Surface *rgba = surface->format == SDL_PIXELFORMAT_RGBA32
                            ? surface
                            : SDL_ConvertSurface(surface, SDL_PIXELFORMAT_RGBA32);
    int32_t packed = 0;
    if (rgba != nullptr && rgba->w >= 1 && rgba->h >= 1 && rgba->w <= (int)kModernPngTextureLimit &&
        rgba->h <= (int)kModernPngTextureLimit) {
        const uint64_t row = (uint64_t)rgba->w * 4, size = row * (uint64_t)rgba->h;
        uint8_t *pixels = (uint8_t *)s_allocate((size_t)size);
        if (pixels != nullptr) {
            for (int y = 0; y < rgba->h; y++) {
                memcpy(pixels + row * (uint64_t)y, (const uint8_t *)rgba->pixels + (size_t)rgba->pitch * y,
                       (size_t)row);
            }
            *out = {pixels, size, (uint32_t)rgba->w, (uint32_t)rgba->h};
            packed = 1;
        }
    }
    if (rgba != nullptr && rgba != surface) {
        SDL_DestroySurface(rgba);
    }
    return packed;
}

int ModernAssetsLoadModImage(const RenderInstance *instance, uint32_t material, uint8_t variant, RgbaImage *outImage)
{
    memset(outImage, 0, sizeof(*outImage));
    ModManifestMatch match;
    const ModManifestMatch *found = Resolve(instance, material, variant, kModKindTexture, &match);
    if (found == nullptr || found->texture == nullptr) {
        return 0;
    }
    const char *file = found->texture->path;
    char joined[kModernAssetsModJoinMax];
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!ModernAssetsReadModFile(file, &bytes, &size, joined, sizeof(joined))) {
        fprintf(stderr, "zorv-port: cannot load texture override %s: %s\n", joined, "the file cannot be read");
        free(bytes);
        return 0;
    }
    // An empty file gives no stream; the loader calls that a bad header too.
    SDL_Surface *surface = ModernLoadPNG(SDL_IOFromConstMem(bytes, size), kModernPngTextureLimit);
    if (surface == nullptr) {
        fprintf(stderr, "zorv-port: cannot load texture override %s: %s\n", joined, SDL_GetError());
        free(bytes);
        return 0;
    }
    const int32_t packed = PackSurface(surface, outImage);
    SDL_DestroySurface(surface);
    free(bytes);
    if (!packed) {
        fprintf(stderr, "zorv-port: invalid texture override %s\n", joined);
        return 0;
    }
    fprintf(stderr, "zorv-port: native texture override %s <- %s (%ux%u)\n", found->texture->key, file,
            outImage->width, outImage->height);
    return 1;
}
