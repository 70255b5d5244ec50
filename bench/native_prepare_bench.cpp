// The native renderer's world preparation (ModernNativeGpuPrepare) per
// presented frame, CPU only: the world copied, the car lamps added, the
// resident meshes looked up, the shadow cascades, the main, caster and
// mirror spans built. Every iteration is a new frame number, so nothing is
// skipped. Run with the renderer's real objects on the GPU device (the
// software Vulkan driver here) and its meshes resident in the asset layer.
// - BM_NativePrepareSynthetic/instances/templates: a synthetic race world
//   from a native asset cache written at start: 16 x 16 (or 32 x 32)
//   terrain cells of 8 x 8 quads, course objects and twelve (eighteen) cars
//   of four parts, 2,000 instances and about 300,000 vertices (4,096 and
//   about 1,000,000), seen from the middle of the track with the mirror
//   shown; templates 0 builds the cars triangle by triangle. The target is
//   a p95 under 2 ms for the 2,000-instance world (12 % of a 16.7 ms frame,
//   what a 144 Hz display leaves a 60 Hz presentation).
// - BM_NativePrepareRaceWorld: the world the publisher makes of the
//   builder's oval a few seconds into a grand-prix race, the live importer
//   as the asset source; reported.
// "p50_ms", "p95_ms" and "max_ms" are the preparation's times; the other
// counters say what it built.
#include "bench/bench_stats.h"
#include "bench/gpu_bench_device.h"
#include "bench/native_world_kit.h"
#include "bench/oval_bench_kit.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/race/race_scene.h"
#include "modern/modern_assets.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_native_local.h"
#include "modern/native_importer.h"
#include "port/base/runtime_config.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tests/modern/native_cache_rows.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr float kCell = 2048.0f;
constexpr float kAspect = 16.0f / 9.0f;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr uint32_t kTrack = 98, kPlayerAsset = 16;
constexpr uint32_t kCarParts = 4;
constexpr int32_t kBunchedFrame = 260; // racing, the field still round the player
constexpr int32_t kMirrorShownY = 18;

struct SyntheticSpec {
    uint32_t grid;        // terrain cells a side
    uint32_t objects;     // course objects
    uint32_t cars;        // of four parts each
    uint32_t objectBox;   // the object's box: n x n quads a face
    uint32_t objectRoof;  // and a roof of n x n quads
};

// 256 + 1,696 + 48 = 2,000 instances, 98,304 + 152,640 + 48,384 vertices;
// 1,024 + 3,000 + 72 = 4,096, 393,216 + 504,000 + 72,576.
const SyntheticSpec kSmall = {16, 1696, 12, 1, 3};
const SyntheticSpec kLarge = {32, 3000, 18, 2, 2};

NativeCacheMesh CacheMesh(const zvfixture::MeshBuilder &built)
{
    NativeCacheMesh mesh;
    for (const RuntimeVertex &v : built.vertices) {
        NativeCacheVertex out;
        memcpy(out.position, v.position, sizeof(out.position));
        memcpy(out.normal, v.normal, sizeof(out.normal));
        memcpy(out.color, v.color, sizeof(out.color));
        out.u = v.u;
        out.v = v.v;
        out.material = v.material;
        mesh.vertices.push_back(out);
    }
    mesh.indices = built.indices;
    mesh.boundaries = built.boundaries;
    return mesh;
}

// The cache's meshes: range 0 of each row.
NativeCacheFolder SyntheticCache(const SyntheticSpec &spec)
{
    zvfixture::MeshBuilder terrain, object, car;
    BenchAddGrid(terrain, 8, kCell, 0.0f, zvfixture::kFixtureWord0);
    terrain.EndRange();
    BenchAddBox(object, spec.objectBox, 40.0f, zvfixture::kFixtureWord0);
    BenchAddGrid(object, spec.objectRoof, 40.0f, 20.0f, zvfixture::kFixtureWord1);
    object.EndRange();
    BenchAddBox(car, 5, 12.0f, zvfixture::kFixtureWord0); // 300 triangles
    BenchAddGrid(car, 3, 12.0f, 7.0f, zvfixture::kFixtureWord1); // and 18 more, twice
    BenchAddGrid(car, 3, 12.0f, -7.0f, zvfixture::kFixtureWord1);
    car.EndRange();
    NativeCacheFolder folder;
    folder.rows = {zvfixture::CacheRow(kTrack, kAssetKindTerrain, CacheMesh(terrain)),
                   zvfixture::CacheRow(kTrack, kAssetKindCourse, CacheMesh(object)),
                   zvfixture::CacheRow(kPlayerAsset, kAssetKindModel, CacheMesh(car)),
                   zvfixture::CacheRow(kTrack, kAssetKindTrackModel1, CacheMesh(car))};
    return folder;
}

struct BenchWorld {
    std::vector<RenderInstance> instances;
    RenderWorld world;
};

void Submit(BenchWorld &b, uint32_t id, uint32_t asset, uint32_t kind, uint32_t flags, RenderVec3 at, float yaw)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.id = id;
    instance.assetId = asset;
    instance.kind = kind;
    instance.renderFlags = flags;
    instance.current.position = at;
    instance.current.eulerDegrees.y = yaw;
    instance.current.scale = RenderVec3{1, 1, 1};
    instance.previous = instance.current;
    instance.environmentLight = 0.8f;
    RenderWorldSubmitMesh(&b.world, &instance);
}

void MakeWorld(BenchWorld &b, const SyntheticSpec &spec)
{
    const uint32_t count = spec.grid * spec.grid + spec.objects + spec.cars * kCarParts;
    b.instances.resize(count);
    RenderWorldInit(&b.world, b.instances.data(), count);
    const uint32_t track = kRenderFlagStatic | kRenderFlagFog | kRenderFlagLit;
    for (uint32_t z = 0; z < spec.grid; z++) {
        for (uint32_t x = 0; x < spec.grid; x++) {
            Submit(b, kRenderIdTerrainCell + x + 32 * z, kTrack, kAssetKindTerrain, track,
                   RenderVec3{kCell * x, 0, -kCell * z}, 0);
        }
    }
    const float side = kCell * spec.grid;
    for (uint32_t n = 0; n < spec.objects; n++) {
        Submit(b, kRenderIdCourseObject + n, kTrack, kAssetKindCourse, track, BenchObjectAt(n, side),
               (float)(n % 360));
    }
    // The player's car (id 11) first, then the rivals, each of four parts.
    for (uint32_t car = 0; car < spec.cars; car++) {
        const uint32_t id = (kRenderIdPlayerCar + car) % spec.cars;
        const RenderVec3 at = BenchCarAt(car, side);
        for (uint32_t part = 0; part < kCarParts; part++) {
            const int32_t player = id == kRenderIdPlayerCar;
            Submit(b, id, player ? kPlayerAsset : kTrack, player ? kAssetKindModel : kAssetKindTrackModel1,
                   kRenderFlagLit, at, 0);
            b.instances[b.world.instanceCount - 1].part = (uint8_t)part;
        }
    }
    b.world.camera = BenchTrackCamera(side);
    b.world.hasCamera = 1;
    RenderCamera mirror = b.world.camera;
    mirror.transform.eulerDegrees.y += 180.0f;
    mirror.fovDegrees = 20.0f;
    RenderWorldSetMirrorCamera(&b.world, &mirror, 1, (float)kMirrorShownY);
}

// Every vertex the world's instances would give, drawn whole.
uint64_t WorldVertices(const RenderWorld &world)
{
    uint64_t total = 0;
    for (uint32_t i = 0; i < world.instanceCount; i++) {
        if (const RuntimeMesh *mesh = ModernAssetsResidentMeshLookup(&world.instances[i])) {
            uint32_t first = 0, count = 0;
            if (RuntimeMeshRange(mesh, world.instances[i].subId, &first, &count)) {
                total += count;
            }
        }
    }
    return total;
}

bool StartRenderer(benchmark::State &state, int32_t templates)
{
    if (!BenchStartGpuDevice(state)) {
        return false;
    }
    Store("diagnostics.modern_uncached_geometry", templates ? "0" : "1");
    if (!ModernNativeGpuInit(g_platform.device, 1, 1024)) {
        state.SkipWithError("native GPU setup failed");
        return false;
    }
    return true;
}

void StopRenderer(void)
{
    ModernNativeGpuShutdown();
    ModernAssetsShutdown();
    Store("diagnostics.modern_uncached_geometry", "0");
    Store("modern.assets", "");
}

// Prepares the world as a new frame each iteration; its times and what it
// built as counters.
void MeasurePreparation(benchmark::State &state, RenderWorld *world)
{
    std::vector<double> ms;
    const uint64_t first = world->frame;
    for (auto _ : state) {
        world->frame++;
        const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
        ModernNativeGpuPrepare(world, kAspect);
        ms.push_back((zvbench::ClockUs(CLOCK_MONOTONIC) - start) / 1e3);
    }
    world->frame = first;
    const ModernNativeGpuState *n = ModernNativeGpuStateForChecks();
    state.counters["instances"] = world->instanceCount;
    state.counters["world_vertices"] = (double)WorldVertices(*world);
    state.counters["main_vertices"] = n->vertexCount;
    state.counters["spans"] = n->spanCount;
    state.counters["caster_spans"] = n->spanCount - n->visibleSpanCount;
    state.counters["caster_vertices"] =
        n->spanCount > n->visibleSpanCount ? n->vertexCount - n->spans[n->visibleSpanCount].first : 0;
    state.counters["mirror_vertices"] = n->mirrorVertexCount;
    state.counters["complete"] = ModernNativeGpuWorldComplete();
    state.counters["p50_ms"] = zvbench::Percentile(ms, 0.5);
    state.counters["p95_ms"] = zvbench::Percentile(ms, 0.95);
    state.counters["max_ms"] = zvbench::Percentile(ms, 1.0);
    state.counters["frame_share"] = zvbench::Percentile(ms, 0.95) / kFrameMs;
}

void BM_NativePrepareSynthetic(benchmark::State &state)
{
    const SyntheticSpec &spec = state.range(0) == 2000 ? kSmall : kLarge;
    char folder[] = "/tmp/zv-prepare-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || !NativeCacheWrite(folder, SyntheticCache(spec))) {
        state.SkipWithError("the native asset cache could not be written");
        return;
    }
    static BenchWorld s_world;
    MakeWorld(s_world, spec);
    Store("modern.assets", folder);
    NativeAssetImporterInit();
    if (!ModernAssetsInit()) {
        state.SkipWithError("the native asset cache did not open");
    } else if (StartRenderer(state, (int32_t)state.range(1))) {
        for (uint32_t i = 0; i < s_world.world.instanceCount; i++) {
            ModernAssetsFind(&s_world.instances[i]); // resident, as the asset layer leaves them
        }
        MeasurePreparation(state, &s_world.world);
    }
    StopRenderer();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NativePrepareSynthetic)
    ->ArgNames({"instances", "templates"})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({4096, 1})
    ->Args({4096, 0})
    ->Unit(benchmark::kMillisecond);

void BM_NativePrepareRaceWorld(benchmark::State &state)
{
    GameRenderWorldResetForTests();
    if (!BenchStartOvalRace(kBunchedFrame - 2)) {
        state.SkipWithError("the oval was not installed");
        return;
    }
    BenchPublishOvalRaceFrame(kBunchedFrame - 1);
    BenchPublishOvalRaceFrame(kBunchedFrame);
    static RenderWorldSnapshot s_world;
    NativeAssetImporterInit();
    if (!RenderWorldSnapshotCopy(&s_world, GameRenderWorldCurrent())) {
        state.SkipWithError("no race world was published");
    } else if (!ModernAssetsInit()) {
        state.SkipWithError("the live importer did not open");
    } else if (StartRenderer(state, 1)) {
        // The meshes resolved and materials decoded as after a few frames.
        for (int32_t i = 0; i < 8; i++) {
            ModernAssetsPrepareWorld(&s_world.world);
        }
        MeasurePreparation(state, &s_world.world);
    }
    StopRenderer();
    RenderWorldSnapshotRelease(&s_world);
    BenchEndOvalRace();
}
BENCHMARK(BM_NativePrepareRaceWorld)->Unit(benchmark::kMillisecond);

} // namespace
