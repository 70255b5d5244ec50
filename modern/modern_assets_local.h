// The native asset layer's state and the calls its files share. Only the
// layer's files, its tests and its benchmarks include this.
#pragma once

#include "data/mod_manifest.h"
#include "modern/modern_assets.h"
#include "modern/prepared_materials.h"
#include "modern/runtime_mesh_cache.h"

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    kModernAssetsRootMax = 1024,       // a root or mod folder is shorter
    kModernAssetsJoinMax = 2048,       // root, '/', relative path and NUL
    kModernAssetsModJoinMax = 1600,    // mod folder, '/', manifest path and NUL
    kModernAssetsTextMax = 16u << 20,  // index texts and catalogs
    kModernAssetsImageLimit = 16384,   // environment image sides
    kModernAssetsTrackSlots = 112,     // course and terrain of track assets 88..198
    kModernAssetsFirstTrack = 88,
    kModernAssetsAuthoredSlots = 199,  // asset numbers 0..198
    kModernAssetsBindingMaterials = 64,
    kModernAssetsBindingBanks = 6,     // material n, then n with surface types 1..5
};

struct ModernAssetsState {
    int32_t source; // NativeAssetSource
    uint64_t generation;
    char root[kModernAssetsRootMax];
    char *meshIndex;
    size_t meshIndexSize;
    char *environmentIndex;
    size_t environmentIndexSize;
    RuntimeMeshCache cache;
    RuntimeCachedMesh cacheEntries[kRuntimeMeshCacheEntries];
    RuntimeCachedMesh trackOverride[kModernAssetsTrackSlots];
    uint8_t trackAttempted[kModernAssetsTrackSlots];
    RuntimeCachedMesh authored[kModernAssetsAuthoredSlots];
    uint8_t authoredFailed[kModernAssetsAuthoredSlots];
    int32_t authoredCars; // "modern.authored_cars", read when the source opens
    // The mod provider: the active mod folder and its manifest.
    char modRoot[kModernAssetsRootMax];
    const ModManifest *manifest;
    int32_t modReady;
    int32_t modGeneration; // the mods' generation the failures were seen under
    PreparedMaterials prepared;
    int64_t preparedRevision; // the track identity revision at the last clearing; -1 after shutdown
};

extern ModernAssetsState g_ModernAssets;

// Opens a native asset cache folder: both index texts and the mesh cache;
// 0 after its message, or silently for an empty path or a missing index.
int32_t ModernAssetsOpenCacheRoot(const char *root);
// 1 when a manifest path is a safe relative path whose join with the mod
// folder fits; joined receives "<mod folder>/<path>" for messages.
int32_t ModernAssetsModPath(const char *path, char *joined, size_t joinedSize);
// Reads a manifest path below the mod folder (at most the snapshot cap);
// joined as above.
int32_t ModernAssetsReadModFile(const char *path, uint8_t **bytes, size_t *size, char *joined, size_t joinedSize);
// A cache file below the root that must hold exactly `expected` bytes: any
// other size is refused by the opener's answer before a byte is read. The
// caller frees it; null on failure.
uint8_t *ModernAssetsReadExact(const char *relative, uint64_t expected);
// The base mesh's car parts replaced by the mod's authored parts: the
// base itself when the mod has none, null after a failure.
const RuntimeCachedMesh *ModernAssetsAuthoredCar(const RenderInstance *instance, const RuntimeCachedMesh *base);
// Frees the loaded material catalogs and the prepared materials and forgets
// failed materials.
void ModernAssetsMaterialsShutdown(void);
// Failed materials are answered at once until this (or a new source, or a
// car image upload) lets them be tried again.
void ModernAssetsForgetFailedMaterials(void);
// Clears the prepared materials (and failed keys) when the track identity
// revision moved since the last clearing.
void ModernAssetsCheckTrackRevision(void);
// What world preparation loads materials and reads the time with (null: the
// real ones), so tests can count loads and make them slow.
typedef int (*ModernMaterialLoadFn)(const RenderInstance *instance, uint32_t material, uint8_t variant,
                                    RenderMaterial *outMaterial, RgbaImage *outImage,
                                    char paths[kModernMaterialPathBytes]);
void ModernAssetsPrepareHooksForTests(ModernMaterialLoadFn load, uint64_t (*clock)(void));
// What a texture override's packed texels are allocated with (null: malloc;
// the image is released with free), so tests can make the allocation fail.
void ModernAssetsModImageAllocatorForTests(void *(*allocate)(size_t));
// What material catalogs are read with (null: ModernAssetReadFile), so
// tests can count the reads.
void ModernAssetsCatalogReaderForTests(RuntimeMeshLoadFn read);
