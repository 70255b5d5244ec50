// Authored car parts: a mod replaces single ranges of a car's base mesh
// with parts of its own ("car.<player|rival>.<asset>.part.<range>"). Each
// part is spliced into a working copy of the base; the finished image
// lives in the asset's authored slot. A failed car is remembered and
// reported once, until the layer shuts down or the mods change: the lookup
// runs for every car instance of every frame.
#include "modern/modern_assets_local.h"

#include "data/mod_assets.h"
#include "modern/native_importer.h"
#include "render/render_world.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum : uint32_t {
    kFirstCustomTrack = 136,     // rivals of custom courses have no parts
    kWheelPartFirst = 4,         // player parts 4..21 fall back on part 2 or 3
    kWheelPartLast = 21,
    kSurfaceTypeStride = 4096,   // material n with surface type s is n + 4096 s
    kBindingTableSize = kModernAssetsBindingMaterials * kModernAssetsBindingBanks,
};

static const char kAuthorName[] = "Original";

// The part's manifest path under its own id or the player's fallback; id
// receives the id that was found.
static const char *FindPart(const RenderInstance *instance, uint32_t range, char *id, size_t idSize)
{
    const ModManifest *manifest = g_ModernAssets.manifest;
    const int32_t player = instance->kind == kAssetKindModel;
    snprintf(id, idSize, "car.%s.%u.part.%u", player ? "player" : "rival", instance->assetId, range);
    const char *path = ModManifestFindMesh(manifest, id);
    if (path == nullptr && player && range >= kWheelPartFirst && range <= kWheelPartLast) {
        snprintf(id, idSize, "car.player.%u.part.%u", instance->assetId, (range & 1) != 0 ? 3u : 2u);
        path = ModManifestFindMesh(manifest, id);
    }
    return path;
}

// Part material 64 s + n becomes material n with surface type s, for the
// n the base binds: what the importer holds for the instance, every n on a
// cache source (which holds no keys).
static void FillBindingTable(const RenderInstance *instance, uint32_t *table)
{
    for (uint32_t n = 0; n < kBindingTableSize; n++) {
        table[n] = 0xFFFFFFFFu;
    }
    for (uint32_t n = 0; n < kModernAssetsBindingMaterials; n++) {
        MaterialKey key;
        if (g_ModernAssets.source == kNativeAssetSourceImporter && !NativeAssetImporterMaterialKey(instance, n, &key)) {
            continue;
        }
        table[n] = n;
        for (uint32_t k = 1; k < kModernAssetsBindingBanks; k++) {
            table[kModernAssetsBindingMaterials * k + n] = n + kSurfaceTypeStride * k;
        }
    }
}

struct WorkingMesh {
    const uint8_t *bytes;
    size_t size;
    uint8_t *owned; // the images this chain made; the base's is not ours
};

// Splices one part into range i of the working mesh; 0 after its message.
static int32_t InstallPart(const RenderInstance *instance, const RuntimeCachedMesh *base, uint32_t range,
                           const char *id, const char *path, WorkingMesh *working)
{
    char joined[kModernAssetsModJoinMax];
    char why[kRuntimeMeshReasonSize];
    uint8_t *bytes = nullptr;
    size_t size = 0;
    RuntimeMesh part;
    int32_t usable = 0;
    if (!ModernAssetsReadModFile(path, &bytes, &size, joined, sizeof(joined))) {
        snprintf(why, sizeof(why), "the file cannot be read");
    } else if (RuntimeMeshOpenReason(&part, bytes, size, why, sizeof(why))) {
        usable = part.rangeCount == 1;
        snprintf(why, sizeof(why), "%u ranges where a part has one", part.rangeCount);
    }
    if (!usable) {
        fprintf(stderr, "zorv-port: invalid car mesh override %s: %s: %s\n", id, joined, why);
        free(bytes);
        return 0;
    }
    const int32_t bindings = RuntimeMeshCarBindings(&part);
    if (bindings < 0) {
        fprintf(stderr, "zorv-port: mixed car material bindings %s\n", id);
        free(bytes);
        return 0;
    }
    const int32_t bank = bindings == 1 || ModAssetGeometryChanged((int32_t)instance->assetId);
    uint32_t table[kBindingTableSize];
    if (bank) {
        FillBindingTable(instance, table);
    }
    size_t replacedSize = 0;
    uint8_t *replaced = RuntimeMeshReplace(working->bytes, working->size, range, bytes, size, bank ? table : nullptr,
                                           bank ? (uint32_t)kBindingTableSize : 0u, &replacedSize);
    const uint32_t triangles = part.indexCount / 3;
    free(bytes);
    if (replaced == nullptr) {
        fprintf(stderr, "zorv-port: authored %s asset %u submesh %u: replace failed (base meshes=%u)\n", kAuthorName,
                instance->assetId, range, base->mesh.rangeCount);
        return 0;
    }
    RuntimeMesh check;
    if (!RuntimeMeshOpen(&check, replaced, replacedSize)) {
        fprintf(stderr, "zorv-port: authored %s asset %u: replaced mesh unreadable\n", kAuthorName, instance->assetId);
        free(replaced);
        return 0;
    }
    free(working->owned);
    working->owned = replaced;
    working->bytes = replaced;
    working->size = replacedSize;
    const int32_t player = instance->kind == kAssetKindModel;
    const int32_t body = player ? range == 0 : range % 5 == 0;
    fprintf(stderr, "zorv-port: car mesh override %s <- %s (%u triangles, %s bindings)\n", id, joined, triangles,
            bank ? "bank" : "built-in");
    fprintf(stderr, "zorv-port: authored %s %s %s installed asset=%u (%u triangles)\n", kAuthorName,
            player ? "player" : "rival", body ? "body" : "wheel", instance->assetId, triangles);
    return 1;
}

// Failures are kept until the mods' state changes under the layer.
static void ForgetStaleFailures(void)
{
    ModernAssetsState &a = g_ModernAssets;
    const int32_t generation = ModAssetsGeneration();
    if (generation != a.modGeneration) {
        memset(a.authoredFailed, 0, sizeof(a.authoredFailed));
        a.modGeneration = generation;
    }
}

const RuntimeCachedMesh *ModernAssetsAuthoredCar(const RenderInstance *instance, const RuntimeCachedMesh *base)
{
    ModernAssetsState &a = g_ModernAssets;
    const uint32_t asset = instance->assetId;
    if (!a.authoredCars || !a.modReady || a.manifest->meshCount == 0 || asset >= kModernAssetsAuthoredSlots ||
        (instance->kind == kAssetKindTrackModel1 && asset >= kFirstCustomTrack && asset % 2 == 0)) {
        return base;
    }
    RuntimeCachedMesh &slot = a.authored[asset];
    if (slot.image != nullptr && slot.kind == (int32_t)instance->kind) {
        return &slot;
    }
    ForgetStaleFailures();
    if (a.authoredFailed[asset]) {
        return nullptr;
    }
    WorkingMesh working = {base->mesh.bytes, base->mesh.size, nullptr};
    for (uint32_t range = 0; range < base->mesh.rangeCount; range++) {
        char id[kModIdSize + 32];
        const char *path = FindPart(instance, range, id, sizeof(id));
        if (path != nullptr && !InstallPart(instance, base, range, id, path, &working)) {
            free(working.owned);
            a.authoredFailed[asset] = 1;
            return nullptr;
        }
    }
    if (working.owned == nullptr) {
        return base;
    }
    RuntimeCachedMeshRelease(&slot);
    if (!RuntimeCachedMeshAdopt(&slot, working.owned, working.size, ModernAssetFreeFile, nullptr)) {
        free(working.owned);
        a.authoredFailed[asset] = 1;
        return nullptr;
    }
    slot.asset = base->asset;
    slot.kind = base->kind;
    slot.row = base->row;
    return &slot;
}
