// Native assets: the asset source (a native asset cache folder or the live
// importer), mesh resolution with the active mod's overrides on top, the sky
// image, and the export tool modes. Everything runs on the main thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct RenderInstance;
struct RenderWorld;
struct RuntimeCachedMesh;
struct RuntimeMesh;
struct RgbaImage;
struct SkyPanoramaLayout;

enum NativeAssetSource : int32_t {
    kNativeAssetSourceNone = 0,
    kNativeAssetSourceCache = 1,    // a native asset cache folder ("modern.assets")
    kNativeAssetSourceImporter = 2, // the live importer over the loaded game data
};

int ExportRawCar(const char *source, int32_t bank, int32_t rival, int32_t part, const char *output);
int ExportTrack(const char *source, int32_t bank, const char *outputDirectory);
int ModernAssetsCarCatalog(void);
// Frees a decoded image and empties the record.
void ModernAssetsFreeMaterialImage(RgbaImage *image);
int ModernAssetsExportCar(const char *name, const char *output);

// Opens the source "modern.assets" names; 1 when one is open afterwards.
int ModernAssetsInit(void);
void ModernAssetsShutdown(void);
int ModernAssetsReady(void);
// Changes whenever the source opens or closes, so caches of assets reload.
uint64_t ModernAssetsGeneration(void);
// 0 without a source; the importer's entries or the cache's resident meshes.
uint32_t ModernAssetsCachedMeshCount(void);
// The mesh an instance draws with after the mod's overrides, loaded or
// imported on first use; null when there is none.
const RuntimeCachedMesh *ModernAssetsFind(const RenderInstance *instance);
const RuntimeMesh *ModernAssetsMeshLookup(const RenderInstance *instance);
// The same among meshes already resident; never loads anything.
const RuntimeMesh *ModernAssetsResidentMeshLookup(const RenderInstance *instance);
// The sky of a track asset as RGBA8 (a 512 x 128 panorama is laid out into
// the 512 x 256 atlas); layout null takes the game's sky tile map. 1/0, the
// image empty on failure.
int32_t ModernAssetsLoadSkyImage(int32_t asset, const SkyPanoramaLayout *layout, RgbaImage *out);
// The mesh cache's file callbacks: context is the root folder; reads the
// safe relative path below it whole (the caller frees with the second).
int32_t ModernAssetReadFile(void *context, const char *path, size_t length, uint8_t **bytes, size_t *size);
void ModernAssetFreeFile(void *context, uint8_t *bytes);
// Decodes the materials of every instance of a published world ahead of
// its drawing.
void ModernAssetsPrepareWorld(const RenderWorld *world);

// A span's material and texture for (instance, material number, variant):
// the variant wins over the instance's texture mode; paths are copied into
// the caller's buffer (texture path first, secondary at half way). 1 loaded.
enum { kModernMaterialPathBytes = 2048 };
struct RenderMaterial;
int ModernAssetsLoadMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                             RenderMaterial *outMaterial, RgbaImage *outImage, char paths[kModernMaterialPathBytes]);
// The same for the texture cache: where a ready override's upload chain
// serves as it is, *chain is the override table's chain record (the same
// pointer until the mods or the source change; its bytes are null once
// they went with an upload) and *outImage is the source's image, to stand
// in while the chain is uploaded (empty when it cannot be had); else
// *chain is null.
struct TextureUploadChain;
int ModernAssetsLoadTextureMaterial(const RenderInstance *instance, uint32_t material, uint8_t variant,
                                    RenderMaterial *outMaterial, RgbaImage *outImage,
                                    char paths[kModernMaterialPathBytes], const TextureUploadChain **chain);
// Copies the material's texture path into the first half of the buffer and
// its secondary path into the second, NUL-terminated, and points the spans
// there (an empty path becomes none). 0 when a path does not fit in its
// half or a non-empty span has no text.
int RenderMaterialStorePaths(RenderMaterial *material, char paths[kModernMaterialPathBytes]);
// The active mod's property text for the material (the variant's id over
// the plain id), or null.
const char *ModernAssetsFindModMaterialProperties(const RenderInstance *instance, uint32_t material, uint8_t variant);
// The active mod's texture override as a packed RGBA image (made from its
// chain, see TextureOverrideCopyImage): 1, its message said once per file
// and generation. 0 when there is none, when its file failed (said once),
// while it is still being decoded on the worker, or when the chain's bytes
// went with an upload (the file is then decoded again).
int ModernAssetsLoadModImage(const RenderInstance *instance, uint32_t material, uint8_t variant, RgbaImage *outImage);
// The override's upload chain record when ready and made (its bytes null
// once released): 1, its message said once per file and generation.
int ModernAssetsModTexture(const RenderInstance *instance, uint32_t material, uint8_t variant,
                           const TextureUploadChain **chain);
// 1 while the material's override is still being decoded: what is loaded
// for it meanwhile is the source's texture, not to be kept as its own.
int ModernAssetsModImagePending(const RenderInstance *instance, uint32_t material, uint8_t variant);
// The same, quietly: the chain or null.
const TextureUploadChain *ModernAssetsModChain(const RenderInstance *instance, uint32_t material, uint8_t variant);
// The generation the override table holds its chains for: while it stays,
// a chain's pointer stays valid.
uint64_t ModernAssetsOverrideGeneration(void);
// 1 while the override table holds or decodes the material's texture (or
// has released its bytes to the texture cache).
int ModernAssetsModImageHeld(const RenderInstance *instance, uint32_t material, uint8_t variant);
// Hands finished override decodes over; a moved count means an override's
// answer may have changed (ready, failed, or pending again).
uint64_t ModernAssetsOverrideRevision(void);
// Manifest searches made for materials since start: one per material and
// variant at its first question of a track under a mods generation, none
// after.
uint64_t ModernAssetsModManifestLookups(void);
// Slots of the material answer table looked at since start.
uint64_t ModernAssetsModAnswerProbes(void);
