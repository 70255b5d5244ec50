// Native materials under the program's conditions: preparation runs while
// the video is up, so the heap is kept between frames as it is then.
// World preparation on a cache folder: a world of 1,000 terrain cells, 300
// course objects and 12 cars (four paint pairs), eight materials a mesh,
// 24 keys in all. Warm (arg 0): everything prepared, the walk alone;
// target under 0.5 ms (3% of a 16.7 ms frame). Cold (arg 1): the table
// emptied by a track change before each call, so a call decodes every key
// ("prepared") unless its 4 ms bound ends it first. Budget reached (arg 2):
// every terrain cell its own material, so the table fills at 128 and later
// calls decode nothing, only resolving each instance's (resident) mesh.
// BM_ModernAssetsMaterialTransaction: one material made afresh each time,
// the prepared table emptied before it (the track unchanged): arg 0 from
// the cache folder (catalog loaded, the 256 KiB texture read), arg 1 from
// the live importer (a 4-bit texture decoded through its CLUT from the
// track's video-memory snapshot, taken once).
#include "data/car_model.h"
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
#include "modern/modern_assets_local.h"
#include "modern/native_importer.h"
#include "modern/native_importer_textures.h"
#include "modern/render_material.h"
#include "modern/rgba_image.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/modern/native_cache_rows.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

enum : uint32_t { kTerrain = 1000, kCourse = 300, kCars = 12, kMaterials = 8, kTrack = 98, kCar = 16 };

// One triangle a range, range r with material r % materials.
NativeCacheMesh Mesh(uint32_t ranges, uint32_t materials = kMaterials)
{
    NativeCacheMesh mesh = zvfixture::RangesMesh(ranges);
    for (size_t n = 0; n < mesh.vertices.size(); n++) {
        mesh.vertices[n].material = zvfixture::kTexturedWord | (uint32_t)(n / 3 % materials);
    }
    return mesh;
}

std::string WriteCache(uint32_t terrainMaterials = kMaterials)
{
    char folder[] = "/tmp/zv_materials_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return "";
    }
    NativeCacheFolder content;
    content.rows = {zvfixture::CacheRow(kCar, kAssetKindModel, Mesh(kMaterials)),
                    zvfixture::CacheRow(kTrack, kAssetKindCourse, Mesh(kCourse)),
                    zvfixture::CacheRow(kTrack, kAssetKindTerrain, Mesh(kTerrain, terrainMaterials))};
    for (uint32_t m = 0; m < terrainMaterials; m++) {
        content.catalog.push_back({m, {"t/a.rgba"}});
    }
    if (!NativeCacheWrite(folder, content)) {
        return "";
    }
    const std::string textures = std::string(folder) + "/t";
    FILE *file = mkdir(textures.c_str(), 0700) == 0 ? fopen((textures + "/a.rgba").c_str(), "wb") : nullptr;
    const std::vector<uint8_t> texels(256 * 256 * 4, 0x80);
    const int written = file != nullptr && fwrite(texels.data(), 1, texels.size(), file) == texels.size();
    if (file != nullptr && fclose(file) != 0) {
        return "";
    }
    return written ? folder : "";
}

// Shuts the source down and removes the cache folder (none: the importer's).
void CloseCache(const std::string &folder)
{
    ModernAssetsShutdown();
    RuntimeConfigReset();
    const std::string command = "rm -rf '" + folder + "'";
    if (!folder.empty() && system(command.c_str()) != 0) {
        fprintf(stderr, "cannot remove %s\n", folder.c_str());
    }
}

std::vector<RenderInstance> World(void)
{
    std::vector<RenderInstance> instances;
    auto add = [&](uint32_t asset, uint32_t kind, uint32_t sub, uint8_t paint) {
        RenderInstance instance;
        memset(&instance, 0, sizeof(instance));
        instance.assetId = asset;
        instance.kind = kind;
        instance.subId = sub;
        instance.hasPaint = paint != 0;
        instance.paint0 = paint;
        instances.push_back(instance);
    };
    for (uint32_t n = 0; n < kTerrain; n++) {
        add(kTrack, kAssetKindTerrain, n, 0);
    }
    for (uint32_t n = 0; n < kCourse; n++) {
        add(kTrack, kAssetKindCourse, n, 0);
    }
    for (uint32_t n = 0; n < kCars; n++) {
        add(kCar, kAssetKindModel, n % kMaterials, (uint8_t)(n % 4)); // four paint pairs
    }
    return instances;
}

bool KeepHeap(benchmark::State &state)
{
    if (!Video_KeepHeapBetweenFrames()) {
        state.SkipWithError("the heap cannot be kept");
        return false;
    }
    return true;
}

void BM_ModernAssetsPrepareWorld(benchmark::State &state)
{
    const bool cold = state.range(0) == 1, budget = state.range(0) == 2;
    if (!KeepHeap(state)) {
        return;
    }
    RuntimeConfigReset();
    Store("mods.directory", "");
    const std::string folder = WriteCache(budget ? kTerrain : kMaterials);
    Store("modern.assets", folder.c_str());
    if (folder.empty() || !ModernAssetsInit()) {
        state.SkipWithError("the cache did not open");
        return;
    }
    std::vector<RenderInstance> instances = World();
    RenderWorld world;
    RenderWorldInit(&world, instances.data(), (uint32_t)instances.size());
    world.instanceCount = (uint32_t)instances.size();
    for (int n = 0; n < 100; n++) {
        ModernAssetsPrepareWorld(&world); // warm: every call after the first few finds all prepared
    }
    for (auto _ : state) {
        if (cold) {
            TrackAssetIdentityInvalidate();
        }
        ModernAssetsPrepareWorld(&world);
    }
    state.counters["prepared"] = (double)g_ModernAssets.prepared.count;
    CloseCache(folder);
}
BENCHMARK(BM_ModernAssetsPrepareWorld)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Video memory of varied texels (every CLUT entry of a 4-bit page used),
// copied whole as the importer's read does.
int32_t ReadVaried(void *, uint16_t *destination, uint64_t texels)
{
    for (uint64_t n = 0; n < texels; n++) {
        destination[n] = (uint16_t)(n * 2654435761u >> 7) | 1u;
    }
    return 1;
}

// The player's car as the live importer sees it: one model whose textured
// face uses page 9 (4-bit, x 576) with the CLUT at (0, 300).
bool OpenImporter(AssetBytes *car)
{
    AssetModel model;
    model.groups.push_back(AssetFaceGroup(1, {AssetTexturedModelFace((uint16_t)(300 << 6), 0x0009)}));
    *car = AssetBuildCarModelAsset(AssetBuildModelBank({model}));
    if (!InstallCarModelAsset(car->data(), car->size(), 0, -1, 10)) {
        return false;
    }
    g_CarModelSlot = 0;
    NativeAssetImporterSetTextureRead(ReadVaried, nullptr);
    NativeAssetImporterInit();
    Store("modern.assets", "disc");
    return ModernAssetsInit() == 1;
}

void BM_ModernAssetsMaterialTransaction(benchmark::State &state)
{
    const bool importer = state.range(0) == 1;
    if (!KeepHeap(state)) {
        return;
    }
    RuntimeConfigReset();
    Store("mods.directory", "");
    std::string folder;
    AssetBytes car;
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    if (importer) {
        instance.assetId = 10;
        instance.kind = kAssetKindModel;
        if (!OpenImporter(&car)) {
            state.SkipWithError("the live importer did not open");
            return;
        }
    } else {
        instance.assetId = kTrack;
        instance.kind = kAssetKindCourse;
        folder = WriteCache();
        Store("modern.assets", folder.c_str());
        if (folder.empty() || !ModernAssetsInit()) {
            state.SkipWithError("the cache did not open");
            return;
        }
    }
    for (auto _ : state) {
        ModernPreparedMaterialsClear(&g_ModernAssets.prepared); // nothing prepared: the transaction runs
        RenderMaterial material;
        RgbaImage image = {};
        char paths[kModernMaterialPathBytes];
        if (!ModernAssetsLoadMaterial(&instance, 0, 0, &material, &image, paths)) {
            state.SkipWithError("the material did not load");
            break;
        }
        ModernAssetsFreeMaterialImage(&image);
    }
    if (importer) {
        NativeAssetImporterSetTextureRead(nullptr, nullptr);
        ClearCarModelSlot(0);
    }
    CloseCache(folder);
}
BENCHMARK(BM_ModernAssetsMaterialTransaction)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
