// Runtime mesh reads and the native asset cache's lookups. The whole-mesh
// read is RuntimeMeshIndex then RuntimeMeshVertex per index over 1,000,002
// indices (a strip of quads), through the image and through an adopted
// mesh's decoded copies;
// "terrain_frame_share" scales it to a 60,000-face terrain mesh (180,000
// indices) over the 16.7 ms frame, target under 0.05. The cache resolves
// hits among 4,096 resident meshes (one per key of the modern renderer's
// cache), and a 10,000-row mesh index is validated whole.
#include "modern/runtime_index.h"
#include "modern/runtime_mesh_cache.h"
#include "tools/asset_builder/native_cache_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr uint32_t kReadIndices = 1000002, kReadVertices = 333336, kTerrainIndices = 60000 * 3;

NativeCacheMesh BigMesh()
{
    NativeCacheMesh mesh;
    mesh.vertices.resize(kReadVertices);
    for (uint32_t n = 0; n < kReadVertices; n++) {
        mesh.vertices[n].position[0] = (float)n;
    }
    // A strip of quads two vertices wide, as a terrain cell's grid reads:
    // each quad (2q, 2q + 1, 2q + 2), (2q + 2, 2q + 1, 2q + 3).
    const uint32_t corners[6] = {0, 1, 2, 2, 1, 3};
    mesh.indices.resize(kReadIndices - kReadIndices % 6);
    for (uint32_t n = 0; n < mesh.indices.size(); n++) {
        mesh.indices[n] = ((n / 6) * 2 + corners[n % 6]) % kReadVertices;
    }
    mesh.boundaries = {0, (uint32_t)mesh.indices.size()};
    return mesh;
}

void NoRelease(void *, uint8_t *) {}

void BM_RuntimeMeshReadWhole(benchmark::State &state)
{
    static const AssetBytes s_image = NativeCacheMeshImage(BigMesh());
    RuntimeCachedMesh entry = {};
    if (!RuntimeCachedMeshAdopt(&entry, (uint8_t *)s_image.data(), s_image.size(), NoRelease, nullptr)) {
        state.SkipWithError("the mesh did not adopt");
        return;
    }
    RuntimeMesh mesh = entry.mesh;
    if (state.range(0) == 0) {
        mesh.vertices = nullptr;
        mesh.indices = nullptr;
    }
    double sum = 0, seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t n = 0; n < mesh.indexCount; n++) {
            uint32_t index = 0;
            RuntimeVertex vertex;
            RuntimeMeshIndex(&mesh, n, &index);
            RuntimeMeshVertex(&mesh, index, &vertex);
            sum += vertex.position[0];
        }
        benchmark::DoNotOptimize(sum);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * mesh.indexCount);
    const double perIndex = seconds / (double)state.iterations() / mesh.indexCount;
    state.counters["terrain_frame_share"] = perIndex * kTerrainIndices / kFrameSeconds;
    RuntimeCachedMeshRelease(&entry);
}
BENCHMARK(BM_RuntimeMeshReadWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int32_t LoadShared(void *context, const char *, size_t, uint8_t **bytes, size_t *size)
{
    const AssetBytes *image = (const AssetBytes *)context;
    *bytes = (uint8_t *)image->data();
    *size = image->size();
    return 1;
}

void BM_RuntimeMeshCacheResolveHit(benchmark::State &state)
{
    NativeCacheMesh small;
    small.vertices.resize(3);
    small.indices = {0, 1, 2};
    small.boundaries = {0, 3};
    static AssetBytes s_image = NativeCacheMeshImage(small);
    std::string index = "# zorv-rmesh-index v2\n";
    for (uint32_t n = 0; n < kRuntimeMeshCacheEntries; n++) {
        index += std::to_string(n) + " course m" + std::to_string(n) + ".rmesh m.rmat\n";
    }
    std::vector<RuntimeCachedMesh> entries(kRuntimeMeshCacheEntries);
    RuntimeMeshCache cache;
    RuntimeMeshCacheInit(&cache, index.data(), index.size(), LoadShared, NoRelease, &s_image, entries.data(),
                         kRuntimeMeshCacheEntries);
    RuntimeCachedMesh *entry = nullptr;
    for (uint32_t n = 0; n < kRuntimeMeshCacheEntries; n++) {
        if (RuntimeMeshCacheResolve(&cache, (int32_t)n, kAssetKindCourse, &entry) != 1) {
            state.SkipWithError("a mesh did not resolve");
            return;
        }
    }
    uint32_t key = 0;
    for (auto _ : state) {
        key = (key + 2503) % kRuntimeMeshCacheEntries; // spread over the whole array
        benchmark::DoNotOptimize(RuntimeMeshCacheResolve(&cache, (int32_t)key, kAssetKindCourse, &entry));
    }
    RuntimeMeshCacheRelease(&cache);
}
BENCHMARK(BM_RuntimeMeshCacheResolveHit)->Unit(benchmark::kNanosecond);

// A key the index does not name, in a 16 MB index: the cache answers from
// the rows it read at init, without walking the text.
void BM_RuntimeMeshCacheResolveMiss(benchmark::State &state)
{
    std::string index = "# zorv-rmesh-index v2\n";
    for (uint32_t n = 0; index.size() < 16u * 1024u * 1024u; n++) {
        index += std::to_string(n) + " course meshes/m" + std::to_string(n) + ".rmesh materials/m" +
                 std::to_string(n) + ".rmat\n";
    }
    std::vector<RuntimeCachedMesh> entries(kRuntimeMeshCacheEntries);
    RuntimeMeshCache cache;
    RuntimeMeshCacheInit(&cache, index.data(), index.size(), LoadShared, NoRelease, nullptr, entries.data(),
                         kRuntimeMeshCacheEntries);
    RuntimeCachedMesh *entry = nullptr;
    uint32_t key = 0;
    for (auto _ : state) {
        key = (key + 2503) % 100000;
        if (RuntimeMeshCacheResolve(&cache, (int32_t)key, kAssetKindTerrain, &entry) != 0) {
            state.SkipWithError("a key the index does not name resolved");
            break;
        }
    }
    RuntimeMeshCacheRelease(&cache);
}
BENCHMARK(BM_RuntimeMeshCacheResolveMiss)->Unit(benchmark::kNanosecond);

void BM_RuntimeIndexValidate(benchmark::State &state)
{
    std::string index = "# zorv-rmesh-index v2\n";
    for (uint32_t n = 0; n < 10000; n++) {
        index += std::to_string(10 + n) + " " + AssetKindIndexName(n % kAssetKindCount) + " meshes/m" +
                 std::to_string(n) + ".rmesh materials/m" + std::to_string(n) + ".rmat\n";
    }
    uint32_t line = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RuntimeIndexValidate(index.data(), index.size(), &line));
    }
    if (line != 0) {
        state.SkipWithError("the index did not validate");
    }
}
BENCHMARK(BM_RuntimeIndexValidate)->Unit(benchmark::kMillisecond);

} // namespace
