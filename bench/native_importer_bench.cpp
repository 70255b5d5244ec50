// The live importer runs once per track inside a logic frame: a terrain of
// 1023 cell models (the most a track pack installs) of 60 faces each, 61,380
// faces over 500 CLUTs, imported whole and by its two passes; target under
// two 60 Hz frames (33 ms). Peak memory is the image plus the decoded
// copies the mesh keeps. The whole import runs twice: arg 0 with the C
// library's own trimming, so every import writes into freshly faulted
// pages, arg 1 with the heap kept as the program keeps it once its video
// starts (which stays so for the rest of the process).
#include "data/track_pack.h"
#include "game/track/track_world.h"
#include "modern/asset_kind.h"
#include "modern/native_importer.h"
#include "modern/native_importer_local.h"
#include "render/game_render_world.h"
#include "render/render_world.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>
#include <vector>


namespace {

constexpr uint32_t kCells = 1023, kFaces = 60, kKeys = 500;

int32_t InstallTerrain(void)
{
    static std::vector<uint8_t> s_block = TrackBuildTerrainSized(kCells, kFaces, kKeys);
    TrackAssetIdentitySet(-1);
    return InstallTerrainCellData(s_block.data(), s_block.size());
}

void BM_NativeImportTerrain(benchmark::State &state)
{
    if (!InstallTerrain()) {
        state.SkipWithError("the terrain was rejected");
        return;
    }
    if (state.range(0) == 1 && !Video_KeepHeapBetweenFrames()) {
        state.SkipWithError("the heap cannot be kept");
        return;
    }
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.assetId = 88;
    instance.kind = kAssetKindTerrain;
    size_t peak = 0;
    for (auto _ : state) {
        NativeAssetImporterInit();
        const RuntimeCachedMesh *mesh = NativeAssetImporterFind(&instance);
        if (!mesh) {
            state.SkipWithError("the import failed");
            break;
        }
        peak = mesh->imageSize + (size_t)kRuntimeVertexSize * mesh->mesh.vertexCount +
               sizeof(uint32_t) * (size_t)mesh->mesh.indexCount;
        state.PauseTiming();
        NativeAssetImporterShutdown();
        state.ResumeTiming();
    }
    state.counters["faces"] = (double)(kCells * kFaces);
    state.counters["peak_MiB"] = (double)peak / (1024.0 * 1024.0);
}
BENCHMARK(BM_NativeImportTerrain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void KeepImage(void *, uint8_t *) {}

// The passes apart: arg 0 the scan, arg 1 the write into a fresh image;
// arg 2 the mesh cache's adoption of the written image (its check, the
// ranges' bounds and the decoded copies), the rest of an import.
void BM_NativeImportTerrainPass(benchmark::State &state)
{
    std::vector<MaterialKey> keys(kImporterKeyMax);
    ImportScan scan;
    scan.keys = keys.data();
    if (!InstallTerrain() || !ImporterScan(kAssetKindTerrain, &scan) || scan.keyCount != kKeys) {
        state.SkipWithError("the terrain did not scan");
        return;
    }
    size_t written = 0;
    uint8_t *kept = state.range(0) == 2 ? ImporterWrite(kAssetKindTerrain, &scan, &written) : nullptr;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(ImporterScan(kAssetKindTerrain, &scan));
            continue;
        }
        if (state.range(0) == 2) {
            RuntimeCachedMesh entry = {};
            benchmark::DoNotOptimize(RuntimeCachedMeshAdopt(&entry, kept, written, KeepImage, nullptr));
            state.PauseTiming();
            RuntimeCachedMeshRelease(&entry);
            state.ResumeTiming();
            continue;
        }
        size_t size = 0;
        uint8_t *image = ImporterWrite(kAssetKindTerrain, &scan, &size);
        benchmark::DoNotOptimize(image);
        state.PauseTiming();
        free(image);
        state.ResumeTiming();
    }
    free(kept);
}
BENCHMARK(BM_NativeImportTerrainPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
