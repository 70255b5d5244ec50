// The live importer's table of meshes and its one question before an
// import: is the data loaded for the kind the asked asset number's? An
// instance published in the frame of a track or car change may arrive
// before its data; importing then would keep the wrong mesh for the whole
// session, so the model banks and course models record who registered
// them and the track identity says which track is installed. A failed
// import is remembered with the identity it failed under, so a track that
// cannot be imported is not scanned again for every instance of every
// frame.
#include "modern/native_importer_local.h"

#include "data/car_model.h"
#include "data/model_assets.h"
#include "modern/asset_kind.h"
#include "render/game_render_world.h"
#include "render/render_world.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct ImporterFailure {
    uint32_t asset, kind;
    uint64_t identity;
};

struct ImporterState {
    int32_t ready;
    uint32_t count;
    ImportedMeshEntry entries[kImporterEntryMax];
    ImporterFailure failures[kImporterEntryMax];
    uint32_t failureCount;
    uint32_t failureNext; // the record a full memory gives up next
    uint32_t scanPasses;
};

ImporterState s_importer;

ImportedMeshEntry *FindEntry(uint32_t asset, uint32_t kind)
{
    for (uint32_t n = 0; n < s_importer.count; n++) {
        ImportedMeshEntry &entry = s_importer.entries[n];
        if ((uint32_t)entry.mesh.asset == asset && (uint32_t)entry.mesh.kind == kind) {
            return &entry;
        }
    }
    return nullptr;
}

const ImportedMeshEntry *InstanceEntry(const RenderInstance *instance)
{
    if (!s_importer.ready || !instance) {
        return nullptr;
    }
    return FindEntry(instance->assetId, instance->kind);
}

int32_t CarBankSlot(void)
{
    return g_CarModelSlot == 1 ? 1 : 0;
}

// An unknown owner is taken as written.
int32_t OwnedBy(int32_t owner, uint32_t asset)
{
    return owner == kModelOwnerUnknown || (int64_t)owner == (int64_t)asset;
}

int32_t LoadedFor(uint32_t kind, uint32_t asset)
{
    const int32_t track = TrackAssetIdentityResolve(kModelOwnerUnknown);
    switch (kind) {
    case kAssetKindModel:
        return OwnedBy(g_ModelBanks[CarBankSlot()].owner, asset);
    case kAssetKindCourse:
        return OwnedBy(g_CourseModelOwner, asset) && OwnedBy(track, asset);
    case kAssetKindTerrain:
        return OwnedBy(track, asset);
    case kAssetKindTrackModel1:
        return OwnedBy(g_ModelBanks[kModelBankSlotTrackPrimary].owner, asset);
    case kAssetKindTrackModel2:
        return OwnedBy(g_ModelBanks[kModelBankSlotTrackSecondary].owner, asset);
    default:
        return 0;
    }
}

// What a failure of the kind stays valid under: the car bank's slot and
// owner for the car, the track's revision for the rest.
uint64_t FailureIdentity(uint32_t kind)
{
    if (kind == kAssetKindModel) {
        const int32_t slot = CarBankSlot();
        return (uint64_t)slot << 32 | (uint32_t)g_ModelBanks[slot].owner;
    }
    return TrackAssetIdentityRevision();
}

ImporterFailure *FindFailure(uint32_t asset, uint32_t kind)
{
    for (uint32_t n = 0; n < s_importer.failureCount; n++) {
        ImporterFailure &failure = s_importer.failures[n];
        if (failure.asset == asset && failure.kind == kind) {
            return &failure;
        }
    }
    return nullptr;
}

void RememberFailure(uint32_t asset, uint32_t kind, uint64_t identity)
{
    ImporterFailure *failure = FindFailure(asset, kind);
    if (!failure && s_importer.failureCount < kImporterEntryMax) {
        failure = &s_importer.failures[s_importer.failureCount++];
    } else if (!failure) {
        failure = &s_importer.failures[s_importer.failureNext];
        s_importer.failureNext = (s_importer.failureNext + 1) % kImporterEntryMax;
    }
    *failure = ImporterFailure{asset, kind, identity};
}

void Report(const ImportedMeshEntry &entry)
{
    const RuntimeMesh &mesh = entry.mesh.mesh;
    const size_t decoded = entry.mesh.vertices ? (size_t)kRuntimeVertexSize * mesh.vertexCount +
                                                     sizeof(uint32_t) * (size_t)mesh.indexCount
                                               : 0;
    fprintf(stderr,
            "zorv-port: imported native mesh asset=%u set=%u meshes=%u materials=%u vertices=%u indices=%u "
            "decoded_bytes=%zu\n",
            (uint32_t)entry.mesh.asset, (uint32_t)entry.mesh.kind, mesh.rangeCount, entry.keyCount, mesh.vertexCount,
            mesh.indexCount, decoded);
}

} // namespace

int NativeAssetImporterInit(void)
{
    s_importer.ready = 1;
    fprintf(stderr, "zorv-port: native assets: live importer (no native asset cache)\n");
    return 1;
}

void NativeAssetImporterShutdown(void)
{
    ImporterTexturesShutdown();
    for (uint32_t n = 0; n < s_importer.count; n++) {
        RuntimeCachedMeshRelease(&s_importer.entries[n].mesh);
        free(s_importer.entries[n].keys);
    }
    const uint32_t passes = s_importer.scanPasses;
    memset(&s_importer, 0, sizeof(s_importer));
    s_importer.scanPasses = passes;
}

int32_t NativeAssetImporterReady(void)
{
    return s_importer.ready;
}

const RuntimeCachedMesh *NativeAssetImporterFind(const RenderInstance *instance)
{
    if (!s_importer.ready || !instance || instance->kind >= kAssetKindCount) {
        return nullptr;
    }
    const uint32_t asset = instance->assetId, kind = instance->kind;
    if (ImportedMeshEntry *known = FindEntry(asset, kind)) {
        return &known->mesh;
    }
    if (s_importer.count == kImporterEntryMax || !LoadedFor(kind, asset)) {
        return nullptr;
    }
    const uint64_t identity = FailureIdentity(kind);
    const ImporterFailure *failed = FindFailure(asset, kind);
    if (failed && failed->identity == identity) {
        return nullptr;
    }
    ImportedMeshEntry &entry = s_importer.entries[s_importer.count];
    memset(&entry, 0, sizeof(entry));
    entry.keys = (MaterialKey *)calloc(kImporterKeyMax, sizeof(MaterialKey));
    if (!entry.keys || !ImporterBuild(&entry, kind, &s_importer.scanPasses)) {
        free(entry.keys);
        memset(&entry, 0, sizeof(entry));
        RememberFailure(asset, kind, identity);
        return nullptr;
    }
    entry.mesh.asset = (int32_t)asset;
    entry.mesh.kind = (int32_t)kind;
    s_importer.count++;
    Report(entry);
    return &entry.mesh;
}

const ImportedMeshEntry *NativeAssetImporterPeek(uint32_t asset, uint32_t kind)
{
    return FindEntry(asset, kind);
}

uint32_t NativeAssetImporterMeshCount(void)
{
    return s_importer.count;
}

int32_t NativeAssetImporterMaterialKey(const RenderInstance *instance, uint32_t n, MaterialKey *out)
{
    const ImportedMeshEntry *entry = InstanceEntry(instance);
    if (!entry || n >= entry->keyCount || !out) {
        return 0;
    }
    *out = entry->keys[n];
    return 1;
}

int32_t NativeAssetImporterMaterialSlot(const RenderInstance *instance, uint16_t page, uint16_t clut)
{
    const ImportedMeshEntry *entry = InstanceEntry(instance);
    for (uint32_t n = 0; entry && n < entry->keyCount; n++) {
        const MaterialKey &key = entry->keys[n];
        if (key.page == page && key.clut == clut && key.translucent == 0) {
            return (int32_t)n;
        }
    }
    return -1;
}

uint32_t NativeAssetImporterScanPassesForTests(void)
{
    return s_importer.scanPasses;
}
