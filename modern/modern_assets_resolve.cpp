// Mesh resolution: the source's base mesh, then the active mod's whole
// track meshes over course and terrain. A track override is tried once per
// session; a rejected one leaves the base mesh in place with one message.
#include "modern/modern_assets_local.h"

#include "data/mod_assets.h"
#include "data/mod_file_policy.h"
#include "modern/asset_id.h"
#include "modern/native_importer.h"
#include "render/render_world.h"

#include <stdio.h>
#include <stdlib.h>

// Picks the source's unmodified mesh: the importer answers for itself, while on a cache source
// only a resolve answer of 1 yields the entry and every other answer gives null.
static const RuntimeCachedMesh *BaseMesh(const RenderInstance *instance)
{
    ModernAssetsState &a = g_ModernAssets;
    if (a.source == kNativeAssetSourceImporter) {
        return NativeAssetImporterFind(instance);
    }
    RuntimeCachedMesh *entry = nullptr;
    return RuntimeMeshCacheResolve(&a.cache, (int32_t)instance->assetId, (int32_t)instance->kind, &entry) == 1
               ? entry
               : nullptr;
}

// The override slot of a track's course (kind 1) or terrain (kind 2), or -1.
// Tracks are the even numbers from the first; an odd one has no slot of its
// own, and adding the terrain's one would land on the next track's course.
static int32_t TrackSlot(const RenderInstance *instance)
{
    if ((instance->kind != kAssetKindCourse && instance->kind != kAssetKindTerrain) ||
        instance->assetId < kModernAssetsFirstTrack || (instance->assetId - kModernAssetsFirstTrack) % 2 != 0) {
        return -1;
    }
    // The course takes the even offset and the terrain the odd one after it: asset 90 gives slot 2
    // for its course and 3 for its terrain, and asset 198's terrain gives 111, the last of the 112
    // slots.
    const uint32_t slot = instance->assetId - kModernAssetsFirstTrack + (instance->kind == kAssetKindTerrain);
    return slot < kModernAssetsTrackSlots ? (int32_t)slot : -1;
}

// Once adopted, the slot's image is returned for every later call; otherwise the base stays in
// place.
static const RuntimeCachedMesh *TrackOverride(const RenderInstance *instance, const RuntimeCachedMesh *base)
{
    ModernAssetsState &a = g_ModernAssets;
    const int32_t slot = TrackSlot(instance);
    char id[kAssetMaterialIdMax];
    if (slot < 0 || !a.modReady || !AssetTrackMeshId(id, sizeof(id), instance->assetId, instance->kind)) {
        return base;
    }
    RuntimeCachedMesh &entry = a.trackOverride[slot];
    if (entry.image != nullptr) {
        return &entry;
    }
    if (a.trackAttempted[slot]) {
        return base;
    }
    // Marked before the manifest search, so an absent or rejected override costs one search and at
    // most one message per slot rather than one per frame.
    a.trackAttempted[slot] = 1;
    const char *path = ModManifestFindMesh(a.manifest, id);
    if (path == nullptr) {
        return base;
    }
    char joined[kModernAssetsModJoinMax];
    char why[kRuntimeMeshReasonSize];
    uint8_t *bytes = nullptr;
    size_t size = 0;
    RuntimeMesh mesh;
    if (!ModernAssetsReadModFile(path, &bytes, &size, joined, sizeof(joined))) {
        snprintf(why, sizeof(why), "the file cannot be read");
    } else if (!RuntimeMeshOpenReason(&mesh, bytes, size, why, sizeof(why))) {
        // why says what is wrong with the mesh
    } else if (mesh.rangeCount != base->mesh.rangeCount) {
        snprintf(why, sizeof(why), "%u ranges where the mesh it replaces has %u", mesh.rangeCount,
                 base->mesh.rangeCount);
    } else if (RuntimeCachedMeshAdopt(&entry, bytes, size, ModernAssetFreeFile, nullptr)) {
        entry.asset = (int32_t)instance->assetId;
        entry.kind = (int32_t)instance->kind;
        // The override keeps the base's catalog row, so its material numbers look up the same
        // materials.
        entry.row = base->row; // the base's material catalog textures it
        return &entry;
    } else {
        snprintf(why, sizeof(why), "the mesh cannot be adopted");
    }
    free(bytes);
    fprintf(stderr, "zorv-port: invalid track mesh override %s: %s: %s\n", id, joined, why);
    return base;
}

// Car kinds go through the authored parts, which can answer null after a failed car; all other
// kinds go through the track override. Null when there is no source, no instance or no base mesh.
const RuntimeCachedMesh *ModernAssetsFind(const RenderInstance *instance)
{
    if (g_ModernAssets.source == kNativeAssetSourceNone || instance == nullptr) {
        return nullptr;
    }
    const RuntimeCachedMesh *base = BaseMesh(instance);
    if (base == nullptr) {
        return nullptr;
    }
    if (instance->kind == kAssetKindModel || instance->kind == kAssetKindTrackModel1) {
        return ModernAssetsAuthoredCar(instance, base);
    }
    return TrackOverride(instance, base);
}

const RuntimeMesh *ModernAssetsMeshLookup(const RenderInstance *instance)
{
    const RuntimeCachedMesh *found = ModernAssetsFind(instance);
    return found != nullptr ? &found->mesh : nullptr;
}

// Follows ModernAssetsFind's order without loading anything. An authored car slot of the
// instance's kind is answered before the base is looked at.
const RuntimeMesh *ModernAssetsResidentMeshLookup(const RenderInstance *instance)
{
    ModernAssetsState &a = g_ModernAssets;
    if (a.source == kNativeAssetSourceNone || instance == nullptr) {
        return nullptr;
    }
    const uint32_t asset = instance->assetId, kind = instance->kind;
    if ((kind == kAssetKindModel || kind == kAssetKindTrackModel1) && asset < kModernAssetsAuthoredSlots &&
        a.authored[asset].image != nullptr && a.authored[asset].kind == (int32_t)kind) {
        return &a.authored[asset].mesh;
    }
    // Both peeks answer only meshes already resident, so a missing base ends the lookup here, even
    // when a track override is held.
    const RuntimeCachedMesh *base = nullptr;
    if (a.source == kNativeAssetSourceImporter) {
        const ImportedMeshEntry *entry = NativeAssetImporterPeek(asset, kind);
        base = entry != nullptr ? &entry->mesh : nullptr;
    } else {
        base = RuntimeMeshCachePeek(&a.cache, (int32_t)asset, (int32_t)kind);
    }
    if (base == nullptr) {
        return nullptr;
    }
    const int32_t slot = TrackSlot(instance);
    const RuntimeCachedMesh *track = slot >= 0 ? &a.trackOverride[slot] : nullptr;
    // Besides its image, the slot's recorded asset and kind must match the instance before the
    // override replaces the base.
    if (track != nullptr && track->image != nullptr && track->asset == (int32_t)asset && track->kind == (int32_t)kind) {
        return &track->mesh;
    }
    return &base->mesh;
}
