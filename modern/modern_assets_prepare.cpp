// Materials prepared ahead of drawing for each published world: the cars'
// first, then the rest, each (material, variant) pair of an instance's
// range once, and every instance's mesh resolved on the way. A call stops
// after a few milliseconds and the next goes on (what it prepared is
// skipped); drawing loads what it still needs.
#include "modern/modern_assets_local.h"

#include "modern/asset_kind.h"
#include "modern/material_word.h"
#include "modern/rgba_image.h"
#include "render/render_world.h"

#include <SDL3/SDL_timer.h>

#include <string.h>

enum : uint32_t {
    kPrepareBoundNs = 4000000, // 4 ms of a logic frame
    kPreparePairsMax = 256,    // distinct pairs gathered before asking the table
};

struct PreparePair {
    uint32_t material;
    uint8_t variant;
};

static ModernMaterialLoadFn s_load = ModernAssetsLoadMaterial;
static uint64_t (*s_clock)(void) = SDL_GetTicksNS;

void ModernAssetsPrepareHooksForTests(ModernMaterialLoadFn load, uint64_t (*clock)(void))
{
    s_load = load != nullptr ? load : ModernAssetsLoadMaterial;
    s_clock = clock != nullptr ? clock : SDL_GetTicksNS;
}

static int32_t IsCar(const RenderInstance &instance)
{
    return instance.kind == kAssetKindModel || instance.kind == kAssetKindTrackModel1;
}

static uint32_t AddPair(PreparePair *pairs, uint32_t count, uint32_t material, uint8_t variant)
{
    for (uint32_t n = 0; n < count; n++) {
        if (pairs[n].material == material && pairs[n].variant == variant) {
            return count;
        }
    }
    pairs[count] = {material, variant};
    return count + 1;
}

// Loads the pairs not yet prepared; 0 once the call's time is up.
static int32_t LoadPairs(const RenderInstance &instance, const PreparePair *pairs, uint32_t count, uint64_t start)
{
    const PreparedMaterials *prepared = &g_ModernAssets.prepared;
    for (uint32_t n = 0; n < count; n++) {
        // Held, too large to hold, or its texture an override the override
        // table decodes or holds (drawing loads the source's texture while
        // it is decoded, then takes the table's chain without a copy).
        if (ModernPreparedMaterialsContains(prepared, &instance, pairs[n].material, pairs[n].variant) ||
            ModernPreparedMaterialsPassed(prepared, &instance, pairs[n].material, pairs[n].variant) ||
            ModernAssetsModImageHeld(&instance, pairs[n].material, pairs[n].variant)) {
            continue;
        }
        RenderMaterial material;
        RgbaImage image = {};
        char paths[kModernMaterialPathBytes];
        if (s_load(&instance, pairs[n].material, pairs[n].variant, &material, &image, paths)) {
            ModernAssetsFreeMaterialImage(&image);
        }
        if (s_clock() - start >= kPrepareBoundNs) {
            return 0;
        }
    }
    return 1;
}

// 0 when preparation must end (time). A reached budget only ends the
// instance's materials: its mesh and those of the instances after it are
// still resolved, as drawing finds only resident meshes and a world with
// one missing would stay incomplete for as long as the budget stays spent.
static int32_t PrepareInstance(const RenderInstance &instance, uint64_t start)
{
    const RuntimeCachedMesh *mesh = ModernAssetsFind(&instance);
    if (mesh == nullptr || instance.pass != kRenderPassMain ||
        ModernPreparedMaterialsBudgetReached(&g_ModernAssets.prepared)) {
        return 1;
    }
    uint32_t first = 0, count = 0;
    if (!RuntimeMeshRange(&mesh->mesh, instance.subId, &first, &count) || count == 0) {
        return 1;
    }
    PreparePair pairs[kPreparePairsMax];
    uint32_t pairCount = 0;
    for (uint32_t n = first; n < first + count; n++) {
        uint32_t index = 0;
        RuntimeVertex vertex;
        if (!RuntimeMeshIndex(&mesh->mesh, n, &index) || !RuntimeMeshVertex(&mesh->mesh, index, &vertex)) {
            continue;
        }
        const int32_t material = MaterialWordIndex(vertex.material);
        if (material < 0) {
            continue;
        }
        uint8_t variant = instance.textureMode;
        if (instance.kind == kAssetKindTerrain && !(vertex.material & kMaterialWordKeepsMode)) {
            variant &= (uint8_t)~1u;
        }
        pairCount = AddPair(pairs, pairCount, (uint32_t)material, variant);
        if (pairCount == kPreparePairsMax) {
            if (!LoadPairs(instance, pairs, pairCount, start)) {
                return 0;
            }
            pairCount = 0;
        }
    }
    return LoadPairs(instance, pairs, pairCount, start);
}

void ModernAssetsPrepareWorld(const RenderWorld *world)
{
    if (!ModernAssetsReady() || world == nullptr) {
        return;
    }
    ModernAssetsCheckTrackRevision();
    const uint64_t start = s_clock();
    for (int32_t cars = 1; cars >= 0; cars--) {
        for (uint32_t n = 0; n < world->instanceCount; n++) {
            const RenderInstance &instance = world->instances[n];
            if (IsCar(instance) == cars && !PrepareInstance(instance, start)) {
                return;
            }
        }
    }
}
