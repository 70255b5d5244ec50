// Native materials: one material transaction for (instance, material
// number, variant). The source gives the properties and the base image (a
// cache folder's catalog and raw texture, or the live importer's decode),
// car paint and the authored surface preset go on top, and the paths end
// in the caller's buffer. Failed keys are remembered, because the texture
// cache asks again every frame for what it does not have: a failure reads
// its files and logs once per attempt, not once per frame.
#include "modern/modern_assets_local.h"

#include "data/asset_path.h"
#include "data/car_model.h"
#include "modern/asset_id.h"
#include "modern/asset_kind.h"
#include "modern/authored_surface.h"
#include "modern/car_paint_texture.h"
#include "modern/material_catalog.h"
#include "modern/native_importer_textures.h"
#include "modern/rgba_image.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "render/render_world.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum : uint32_t {
    kMaterialPathHalf = kModernMaterialPathBytes / 2,
    kMaterialTextureSide = 256,
    kMaterialTextureBytes = kMaterialTextureSide * kMaterialTextureSide * 4, // raw RGBA
    kMaterialMaskBytes = kMaterialTextureSide * kMaterialTextureSide,        // one paint code a texel
    kMaterialSurfaceShift = 12,
    kMaterialIndexMask = 0xFFF,
    kMaterialCarNumberMax = 0x5FFF, // surface types 0..5
    kMaterialPaintCount = 18,
    kMaterialFailedKeys = 1024,
};

// A catalog as the mesh index row names it, newest first. One that failed
// to read or open is kept too, empty, so that each new key that fails
// through it does not read up to 16 MB again; the list lives until the
// source changes (ModernAssetsMaterialsShutdown).
struct LoadedCatalog {
    LoadedCatalog *next;
    char path[kModernAssetsRootMax];
    RenderMaterialCatalog catalog;
    int32_t failed;
};

static LoadedCatalog *s_catalogs;
static RuntimeMeshLoadFn s_catalogRead = ModernAssetReadFile;
static PreparedMaterialKey s_failed[kMaterialFailedKeys]; // a ring: the oldest goes first
static uint32_t s_failedCount, s_failedNext;
static uint64_t s_failedGeneration;
static uint32_t s_failedUploads;

static int32_t IsCarKind(uint32_t kind)
{
    return kind == kAssetKindModel || kind == kAssetKindTrackModel1;
}

void ModernAssetsForgetFailedMaterials(void)
{
    s_failedCount = 0;
    s_failedNext = 0;
}

// A new source or a new car image may make a failed material load.
static int32_t FailedBefore(const PreparedMaterialKey &key)
{
    if (s_failedGeneration != ModernAssetsGeneration() || s_failedUploads != g_CarImageUploads) {
        ModernAssetsForgetFailedMaterials();
        s_failedGeneration = ModernAssetsGeneration();
        s_failedUploads = g_CarImageUploads;
    }
    for (uint32_t n = 0; n < s_failedCount; n++) {
        if (PreparedMaterialKeySame(s_failed[n], key)) {
            return 1;
        }
    }
    return 0;
}

static void RememberFailure(const PreparedMaterialKey &key)
{
    s_failed[s_failedNext] = key;
    s_failedNext = (s_failedNext + 1) % kMaterialFailedKeys;
    s_failedCount += s_failedCount < kMaterialFailedKeys;
}

void ModernAssetsMaterialsShutdown(void)
{
    while (s_catalogs != nullptr) {
        LoadedCatalog *next = s_catalogs->next;
        RenderMaterialCatalogRelease(&s_catalogs->catalog);
        free(s_catalogs);
        s_catalogs = next;
    }
    ModernAssetsForgetFailedMaterials();
    ModernPreparedMaterialsClear(&g_ModernAssets.prepared);
    g_ModernAssets.preparedRevision = -1;
}

// A new track's materials replace the old ones (and may load where they failed).
void ModernAssetsCheckTrackRevision(void)
{
    ModernAssetsState &a = g_ModernAssets;
    const int64_t revision = (int64_t)TrackAssetIdentityRevision();
    if (a.preparedRevision != revision) {
        ModernPreparedMaterialsClear(&a.prepared);
        ModernAssetsForgetFailedMaterials();
        a.preparedRevision = revision;
    }
}

static int32_t CopyPath(const MaterialText &span, char *to)
{
    if (span.length == 0) {
        to[0] = '\0';
        return 1;
    }
    if (span.text == nullptr || span.length >= kMaterialPathHalf) {
        return 0;
    }
    memmove(to, span.text, span.length);
    to[span.length] = '\0';
    return 1;
}

int RenderMaterialStorePaths(RenderMaterial *material, char paths[kModernMaterialPathBytes])
{
    if (material->texture.length >= kMaterialPathHalf || material->secondaryTexture.length >= kMaterialPathHalf) {
        return 0;
    }
    // The secondary first: its text may sit where the texture path goes.
    char secondary[kMaterialPathHalf];
    if (!CopyPath(material->secondaryTexture, secondary) || !CopyPath(material->texture, paths)) {
        return 0;
    }
    memcpy(paths + kMaterialPathHalf, secondary, strlen(secondary) + 1);
    material->texture = {paths[0] ? paths : nullptr, strlen(paths)};
    char *second = paths + kMaterialPathHalf;
    material->secondaryTexture = {second[0] ? second : nullptr, strlen(second)};
    return 1;
}

void ModernAssetsCatalogReaderForTests(RuntimeMeshLoadFn read)
{
    s_catalogRead = read != nullptr ? read : ModernAssetReadFile;
}

static const RenderMaterialCatalog *CatalogNamed(const char *path, size_t length)
{
    for (LoadedCatalog *at = s_catalogs; at != nullptr; at = at->next) {
        if (strlen(at->path) == length && memcmp(at->path, path, length) == 0) {
            return at->failed ? nullptr : &at->catalog;
        }
    }
    if (length >= kModernAssetsRootMax) {
        return nullptr;
    }
    LoadedCatalog *loaded = (LoadedCatalog *)calloc(1, sizeof(LoadedCatalog));
    if (loaded == nullptr) {
        return nullptr;
    }
    uint8_t *bytes = nullptr;
    size_t size = 0;
    loaded->failed = !s_catalogRead(g_ModernAssets.root, path, length, &bytes, &size) ||
                     !RenderMaterialCatalogOpen(&loaded->catalog, (const char *)bytes, size);
    free(bytes);
    memcpy(loaded->path, path, length);
    loaded->path[length] = '\0';
    loaded->next = s_catalogs;
    s_catalogs = loaded;
    return loaded->failed ? nullptr : &loaded->catalog;
}

static int32_t CacheProperties(const RenderInstance *instance, uint32_t index, uint8_t variant,
                               RenderMaterial *material, char paths[kModernMaterialPathBytes])
{
    const RuntimeCachedMesh *mesh = ModernAssetsFind(instance);
    if (mesh == nullptr) {
        return 0;
    }
    const char *catalogPath = mesh->row.materialPath;
    const size_t length = catalogPath != nullptr ? mesh->row.materialPathLength : 0;
    if (length == 0 || (length == 1 && catalogPath[0] == '-')) {
        return 0;
    }
    const RenderMaterialCatalog *catalog = CatalogNamed(catalogPath, length);
    if (catalog == nullptr || !RenderMaterialCatalogFind(catalog, index, variant, material) ||
        !RenderMaterialStorePaths(material, paths)) {
        return 0;
    }
    if (RuntimeConfigEnabled("diagnostics.modern_asset_trace")) {
        fprintf(stderr, "zorv-port: native material asset=%u set=%u material=%u variant=%u path=%s\n",
                instance->assetId, instance->kind, index, variant, paths);
    }
    return 1;
}

// The cache's raw texture, painted through its mask when the instance is.
static int32_t CacheImage(const RenderInstance *instance, uint32_t index, const RenderMaterial *material,
                          const char paths[kModernMaterialPathBytes], RgbaImage *image)
{
    image->pixels = ModernAssetsReadExact(material->texture.text, kMaterialTextureBytes);
    if (image->pixels == nullptr) {
        return 0;
    }
    image->size = kMaterialTextureBytes;
    image->width = image->height = kMaterialTextureSide;
    if (!instance->hasPaint || material->secondaryTexture.length == 0) {
        return 1;
    }
    const uint32_t paint0 = instance->paint0 < kMaterialPaintCount ? instance->paint0 : 0;
    const uint32_t paint1 = instance->paint1 < kMaterialPaintCount ? instance->paint1 : 0;
    uint8_t *mask = ModernAssetsReadExact(material->secondaryTexture.text, kMaterialMaskBytes);
    const int32_t painted = mask != nullptr && CarPaintApply(image->pixels, mask, kMaterialMaskBytes, paint0, paint1);
    free(mask);
    if (!painted) {
        fprintf(stderr, "zorv-port: native car paint mask unavailable for %s\n", paths);
        return 0;
    }
    if (RuntimeConfigEnabled("diagnostics.modern_asset_trace")) {
        fprintf(stderr, "zorv-port: native car paint asset=%u material=%u colors=%u,%u mask=%s\n", instance->assetId,
                index, paint0, paint1, paths + kMaterialPathHalf);
    }
    return 1;
}

// The keys a mod's mod.toml names this material by, for a modder to find
// (each load of a material says them again).
static void SayModKeys(const RenderInstance *instance, uint32_t index, uint8_t variant)
{
    char plain[kAssetMaterialIdMax], id[kAssetMaterialIdMax];
    if (RuntimeConfigEnabled("diagnostics.mod_keys") &&
        AssetMaterialId(plain, sizeof(plain), instance->assetId, instance->kind, index) &&
        AssetMaterialVariantId(id, sizeof(id), instance->assetId, instance->kind, index, variant)) {
        fprintf(stderr, "zorv-port: mod keys %s %s\n", plain, id);
    }
}

// The six steps; 0 with the image freed on any failure. With chain, a
// ready override's chain is taken in place of a copy of its image where the
// surface leaves the texels alone.
static int32_t Transaction(const RenderInstance *instance, uint32_t number, uint8_t variant,
                           RenderMaterial *material, RgbaImage *image, char paths[kModernMaterialPathBytes],
                           const TextureUploadChain **chain)
{
    RenderMaterialDefault(material);
    memset(image, 0, sizeof(*image));
    paths[0] = paths[kMaterialPathHalf] = '\0';
    uint32_t surface = 0, index = number;
    if (IsCarKind(instance->kind)) {
        if (number > kMaterialCarNumberMax) {
            return 0;
        }
        surface = number >> kMaterialSurfaceShift;
        index = number & kMaterialIndexMask;
    }
    const int32_t cache = g_ModernAssets.source == kNativeAssetSourceCache;
    int32_t loaded = 0;
    if (g_ModernAssets.source == kNativeAssetSourceImporter) {
        loaded = NativeAssetImporterLoadMaterial(instance, index, variant, material, image) &&
                 RenderMaterialStorePaths(material, paths);
    } else if (cache) {
        loaded = CacheProperties(instance, index, variant, material, paths);
    }
    // A mod's texture wins over the source's image (and its paint). Glass
    // and decal surfaces rewrite texels, so they take a copy of the image.
    RgbaImage override = {};
    const int32_t plain = surface != kAuthoredSurfaceGlass && surface != kAuthoredSurfaceDecal;
    // With a chain the source's image comes along, empty when it cannot be
    // had: the texture cache shows it while the chain is uploaded.
    const int32_t chained = loaded && chain != nullptr && plain && ModernAssetsModTexture(instance, number, variant, chain);
    if (chained) {
        if (cache && !CacheImage(instance, index, material, paths, image)) {
            ModernAssetsFreeMaterialImage(image);
        }
    } else if (loaded && ModernAssetsLoadModImage(instance, number, variant, &override)) {
        ModernAssetsFreeMaterialImage(image);
        *image = override;
    } else if (loaded && cache) {
        loaded = CacheImage(instance, index, material, paths, image);
    }
    const char *text = ModernAssetsFindModMaterialProperties(instance, number, variant);
    loaded = loaded &&
             (chained || (image->pixels != nullptr && image->size != 0 &&
                          (uint64_t)image->width * image->height * 4 == image->size)) &&
             AuthoredCarSurfaceResolve(surface, text, text != nullptr ? strlen(text) : 0, material);
    if (!loaded) {
        ModernAssetsFreeMaterialImage(image);
        RenderMaterialDefault(material);
        if (chain != nullptr) {
            *chain = nullptr;
        }
        return 0;
    }
    AuthoredCarSurfaceTexture(surface, image->pixels, image->width, image->height);
    SayModKeys(instance, index, variant);
    return 1;
}

int ModernAssetsLoadMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                             RenderMaterial *outMaterial, RgbaImage *outImage, char paths[kModernMaterialPathBytes])
{
    return ModernAssetsLoadTextureMaterial(instance, material, variant, outMaterial, outImage, paths, nullptr);
}

int ModernAssetsLoadTextureMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                                    RenderMaterial *outMaterial, RgbaImage *outImage,
                                    char paths[kModernMaterialPathBytes], const TextureUploadChain **chain)
{
    if (chain != nullptr) {
        *chain = nullptr;
    }
    if (instance == nullptr || outMaterial == nullptr || outImage == nullptr || paths == nullptr) {
        return 0;
    }
    ModernAssetsCheckTrackRevision();
    PreparedMaterials *prepared = &g_ModernAssets.prepared;
    if (ModernPreparedMaterialsContains(prepared, instance, material, variant)) {
        return ModernPreparedMaterialsCopy(prepared, instance, material, variant, outMaterial, outImage, paths);
    }
    const PreparedMaterialKey key = PreparedMaterialKeyOf(instance, material, variant);
    if (FailedBefore(key)) {
        RenderMaterialDefault(outMaterial);
        memset(outImage, 0, sizeof(*outImage));
        return 0;
    }
    if (!Transaction(instance, material, variant, outMaterial, outImage, paths, chain)) {
        RememberFailure(key);
        return 0;
    }
    // The paths fit (the transaction stored them), so the store cannot refuse.
    // The source's texture standing in for an override being decoded is
    // not kept: the key loads again once the override is handed over. An
    // override's chain stays in the override table.
    if ((chain == nullptr || *chain == nullptr) && !ModernAssetsModImagePending(instance, material, variant)) {
        ModernPreparedMaterialsStore(prepared, instance, material, variant, outMaterial, outImage);
    }
    return 1;
}
