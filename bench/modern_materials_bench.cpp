// World preparation of native materials on a cache folder: a world of
// 1,000 terrain cells, 300 course objects and 12 cars, eight materials a
// mesh. Warm (arg 0): everything prepared, the walk alone; target under
// 0.5 ms (3% of a 16.7 ms frame). Cold (arg 1): the table emptied by a
// track change before each call, so a call decodes until its 4 ms bound.
// Budget reached (arg 2): every terrain cell its own material, so the
// table fills at 128 and later calls decode nothing, only resolving each
// instance's (resident) mesh. BM_ModernAssets-
// MaterialTransaction: one cache material decoded afresh each time.
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
#include "modern/render_material.h"
#include "modern/rgba_image.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tests/modern/native_cache_rows.h"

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

void CloseCache(const std::string &folder)
{
    ModernAssetsShutdown();
    RuntimeConfigReset();
    const std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0) {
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

void BM_ModernAssetsPrepareWorld(benchmark::State &state)
{
    const bool cold = state.range(0) == 1, budget = state.range(0) == 2;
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
    CloseCache(folder);
}
BENCHMARK(BM_ModernAssetsPrepareWorld)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ModernAssetsMaterialTransaction(benchmark::State &state)
{
    RuntimeConfigReset();
    Store("mods.directory", "");
    const std::string folder = WriteCache();
    Store("modern.assets", folder.c_str());
    if (folder.empty() || !ModernAssetsInit()) {
        state.SkipWithError("the cache did not open");
        return;
    }
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = kTrack;
    instance.kind = kAssetKindCourse;
    for (auto _ : state) {
        TrackAssetIdentityInvalidate(); // nothing prepared: the transaction runs
        RenderMaterial material;
        RgbaImage image = {};
        char paths[kModernMaterialPathBytes];
        if (!ModernAssetsLoadMaterial(&instance, 0, 0, &material, &image, paths)) {
            state.SkipWithError("the material did not load");
            break;
        }
        ModernAssetsFreeMaterialImage(&image);
    }
    CloseCache(folder);
}
BENCHMARK(BM_ModernAssetsMaterialTransaction)->Unit(benchmark::kMicrosecond);

} // namespace
