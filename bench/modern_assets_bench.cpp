// Mesh resolution inside a frame: ModernAssetsFind for the 4,096 instances
// of one world (car, course, terrain and rival meshes mixed, a range each)
// with every mesh already resident, on a cache folder (arg 0) and on the
// live importer (arg 1). Target under 1 ms a world (6% of a 16.7 ms frame).
#include "data/car_model.h"
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/track/track_world.h"
#include "modern/asset_kind.h"
#include "modern/modern_assets.h"
#include "modern/native_importer.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tools/asset_builder/asset_builder.h"
#include "tests/modern/native_cache_rows.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Each key's instances cycle through range ids 0 to 63. With the 8 cache keys, each key gets 512
// of the 4,096 instances, so each range is looked up 8 times a world.
constexpr uint32_t kInstances = 4096, kRanges = 64;

struct Key {
    uint32_t asset, kind;
};
// Eight asset and kind pairs, and each becomes one cache row of kRanges ranges. The three importer
// pairs are different ids installed by InstallImporterData.
const Key kCacheKeys[] = {{16, kAssetKindModel},         {98, kAssetKindCourse},       {98, kAssetKindTerrain},
                          {98, kAssetKindTrackModel1},   {98, kAssetKindTrackModel2},  {100, kAssetKindTrackModel1},
                          {102, kAssetKindTrackModel1},  {104, kAssetKindTrackModel1}};
const Key kImporterKeys[] = {{16, kAssetKindModel}, {88, kAssetKindCourse}, {88, kAssetKindTerrain}};

// mkdtemp rewrites the XXXXXX in place, so the folder then holds the real path. Failure to create
// or write yields an empty string.
std::string WriteCache(void)
{
    char folder[] = "/tmp/zv_assets_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return "";
    }
    NativeCacheFolder content;
    for (const Key &key : kCacheKeys) {
        const NativeCacheRow row = zvfixture::CacheRow(key.asset, key.kind, zvfixture::RangesMesh(kRanges));
        content.rows.push_back(row);
    }
    content.catalog = {{0, {"t/a.rgba"}}};
    return NativeCacheWrite(folder, content) ? folder : "";
}

// The buffers are static so they outlive the call. Because the && short-circuits, the result is
// true only if all three installs return 1, and a refused install skips the ones after it.
int32_t InstallImporterData(void)
{
    static AssetBytes s_car, s_courses;
    static std::vector<uint8_t> s_terrain = TrackBuildTerrainSized(kRanges, 8);
    std::vector<AssetModel> models(kRanges);
    for (AssetModel &model : models) {
        model.groups = {AssetFaceGroup(0, 2)};
    }
    s_car = AssetBuildCarModelAsset(AssetBuildModelBank(models));
    s_courses = AssetBuildCourseModels(models);
    TrackAssetIdentitySet(-1);
    // This matches the slot 0 given to InstallCarModelAsset on the next line.
    g_CarModelSlot = 0;
    return InstallCarModelAsset(s_car.data(), s_car.size(), 0, -1, 16) == 1 &&
           RegisterCourseModels(s_courses.data(), s_courses.size(), kModelOwnerUnknown) == 1 &&
           InstallTerrainCellData(s_terrain.data(), s_terrain.size()) == 1;
}

void BM_ModernAssetsFindWorld(benchmark::State &state)
{
    // Arg 1 uses the live importer, whose source is stored as "disc". Arg 0 uses a fresh cache
    // folder.
    const bool importer = state.range(0) == 1;
    RuntimeConfigReset();
    Store("mods.directory", "");
    std::string folder;
    if (importer) {
        if (!InstallImporterData()) {
            state.SkipWithError("the importer's data was refused");
            return;
        }
        NativeAssetImporterInit();
        Store("modern.assets", "disc");
    } else {
        folder = WriteCache();
        Store("modern.assets", folder.c_str());
    }
    if (!ModernAssetsInit()) {
        state.SkipWithError("the source did not open");
        return;
    }
    const Key *keys = importer ? kImporterKeys : kCacheKeys;
    // Keep the 3 equal to the length of kImporterKeys, or the key index runs past the array.
    const uint32_t keyCount = importer ? 3 : (uint32_t)(sizeof(kCacheKeys) / sizeof(kCacheKeys[0]));
    std::vector<RenderInstance> instances(kInstances);
    for (uint32_t n = 0; n < kInstances; n++) {
        memset(&instances[n], 0, sizeof(RenderInstance));
        instances[n].assetId = keys[n % keyCount].asset;
        instances[n].kind = keys[n % keyCount].kind;
        // For example, with 8 keys, n = 17 gives key 1 (asset 98, course) and subId 17 / 8 % 64 =
        // 2.
        instances[n].subId = n / keyCount % kRanges;
        // Every instance is resolved once before timing, so the timed loop measures lookups with
        // all meshes resident. After SkipWithError the timed loop runs no iterations.
        if (ModernAssetsFind(&instances[n]) == nullptr) {
            state.SkipWithError("a mesh did not resolve");
            break;
        }
    }
    for (auto _ : state) {
        uint32_t found = 0;
        for (const RenderInstance &instance : instances) {
            found += ModernAssetsFind(&instance) != nullptr;
        }
        // This keeps the count live so the lookups are not optimised away.
        benchmark::DoNotOptimize(found);
    }
    state.counters["meshes"] = (double)ModernAssetsCachedMeshCount();
    ModernAssetsShutdown();
    RuntimeConfigReset();
    // Only cache runs have a folder to remove. A failed removal is reported and does not fail the
    // benchmark.
    if (!folder.empty()) {
        const std::string command = "rm -rf '" + folder + "'";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "cannot remove %s\n", folder.c_str());
        }
    }
}
// Each iteration is one world of 4,096 lookups, reported in microseconds.
BENCHMARK(BM_ModernAssetsFindWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
