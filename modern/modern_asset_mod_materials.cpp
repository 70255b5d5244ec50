// The active mod's say on a material: a property text over its shading and
// a PNG that replaces its texture. The variant's id wins over the plain id.
// Override files are decoded by the override table's worker, once per
// generation, which also builds their upload chains; until one is handed
// over the source's texture stands in.
#include "modern/modern_assets_local.h"

#include "data/mod_assets.h"
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/rgba_image.h"
#include "modern/texture_overrides.h"
#include "render/render_world.h"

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

// The generation override files are decoded under: a new source or a
// change of the mods drops them.
static uint64_t OverrideGeneration(void)
{
    return ModernAssetsGeneration() << 32 ^ (uint32_t)ModAssetsGeneration();
}

uint64_t ModernAssetsOverrideGeneration(void)
{
    return OverrideGeneration();
}

uint64_t ModernAssetsOverrideRevision(void)
{
    return TextureOverrideRevision();
}

// The override file's state (-1: none); *decoded and *chain (when not null)
// are the table's when ready. A path that cannot name a mod file is said
// when say is set.
static int32_t OverrideState(const RenderInstance *instance, uint32_t material, uint8_t variant, int32_t say,
                             const ModManifestMatch **found, ModManifestMatch *match, const RgbaImage **decoded,
                             const TextureUploadChain **chain)
{
    *decoded = nullptr;
    if (chain != nullptr) {
        *chain = nullptr;
    }
    *found = Resolve(instance, material, variant, kModKindTexture, match);
    if (*found == nullptr || (*found)->texture == nullptr) {
        return -1;
    }
    const char *file = (*found)->texture->path;
    char joined[kModernAssetsModJoinMax];
    if (!ModernAssetsModPath(file, joined, sizeof(joined))) {
        if (say) {
            fprintf(stderr, "zorv-port: cannot load texture override %s: %s\n", joined, "the file cannot be read");
        }
        return kTextureOverrideFailed;
    }
    return TextureOverrideRequest(OverrideGeneration(), g_ModernAssets.modRoot, file, decoded, chain);
}

static int32_t QuietState(const RenderInstance *instance, uint32_t material, uint8_t variant,
                          const TextureUploadChain **chain)
{
    ModManifestMatch match;
    const ModManifestMatch *found = nullptr;
    const RgbaImage *decoded = nullptr;
    return OverrideState(instance, material, variant, 0, &found, &match, &decoded, chain);
}

int ModernAssetsModImagePending(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    return QuietState(instance, material, variant, nullptr) == kTextureOverridePending;
}

const TextureUploadChain *ModernAssetsModChain(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    const TextureUploadChain *chain = nullptr;
    QuietState(instance, material, variant, &chain);
    return chain;
}

int ModernAssetsModImageHeld(const RenderInstance *instance, uint32_t material, uint8_t variant)
{
    const int32_t state = QuietState(instance, material, variant, nullptr);
    return state == kTextureOverridePending || state == kTextureOverrideReady;
}

// Said once per file and generation, whichever key takes it first.
static void SayLoaded(const ModManifestMatch *found, const TextureUploadChain *chain, uint32_t width, uint32_t height)
{
    if (TextureOverrideFirstUse(chain)) {
        fprintf(stderr, "zorv-port: native texture override %s <- %s (%ux%u)\n", found->texture->key,
                found->texture->path, width, height);
    }
}

int ModernAssetsModTexture(const RenderInstance *instance, uint32_t material, uint8_t variant,
                           const TextureUploadChain **chain)
{
    ModernAssetsOverrideRevision();
    ModManifestMatch match;
    const ModManifestMatch *found = nullptr;
    const RgbaImage *decoded = nullptr;
    // An image kept without its chain goes the copy's way.
    if (OverrideState(instance, material, variant, 1, &found, &match, &decoded, chain) != kTextureOverrideReady ||
        decoded != nullptr) {
        *chain = nullptr;
        return 0;
    }
    SayLoaded(found, *chain, (*chain)->width, (*chain)->height);
    return 1;
}

int ModernAssetsLoadModImage(const RenderInstance *instance, uint32_t material, uint8_t variant, RgbaImage *outImage)
{
    memset(outImage, 0, sizeof(*outImage));
    ModernAssetsOverrideRevision();
    ModManifestMatch match;
    const ModManifestMatch *found = nullptr;
    const RgbaImage *decoded = nullptr;
    const TextureUploadChain *chain = nullptr;
    if (OverrideState(instance, material, variant, 1, &found, &match, &decoded, &chain) != kTextureOverrideReady) {
        return 0;
    }
    // The caller gets its own copy: of the image kept without a chain, or
    // made from the chain. Once the chain's bytes went with its upload the
    // file is decoded again (the source's texture stands in meanwhile).
    if (decoded == nullptr && chain->bytes == nullptr) {
        TextureOverrideDecodeAgain(chain);
        return 0;
    }
    uint8_t *pixels = decoded != nullptr ? (uint8_t *)s_allocate((size_t)decoded->size) : nullptr;
    if (decoded != nullptr && pixels != nullptr) {
        memcpy(pixels, decoded->pixels, (size_t)decoded->size);
        *outImage = *decoded;
        outImage->pixels = pixels;
    } else if (decoded == nullptr) {
        TextureOverrideCopyImage(chain, s_allocate, outImage);
    }
    if (outImage->pixels == nullptr) {
        fprintf(stderr, "zorv-port: invalid texture override %s/%s\n", g_ModernAssets.modRoot, found->texture->path);
        return 0;
    }
    SayLoaded(found, chain, outImage->width, outImage->height);
    return 1;
}
