// The native draw builder's cost per prepared frame over a synthetic race
// world of 4,096 instances and about 300,000 triangles, GPU fog: 1,024
// terrain cells of 8 x 8 quads on a 32 x 32 grid, 3,000 course objects of
// 48 triangles and 72 cars of 336, seen from the middle of the track. The
// main, caster and mirror builds are timed separately as the renderer runs
// them (capacities 1,000,000 vertices and 32,768 spans), with the cars
// built triangle by triangle (templates 0) or through mesh templates as
// local draws the GPU places (templates 1); "p50_ms" and "p95_ms" are
// their medians and 95th percentiles, "frame_share" the mean of the three
// together over a 6.9 ms frame (144 Hz): the target is 3 ms in all, a share
// under 0.43. "vertices_per_ms" is the build's throughput.
//
// BM_NativeCarParts: 48 car parts a frame by the triangle route (mode -1)
// and through templates placed on the CPU (1) or reserved for the GPU (2).
// BM_NativeMirrorShare: a full mirror view built behind the main view with
// the cars' local draws written, then shared with the main view.
#include "render/native_draw.h"
#include "render/native_mesh_template.h"

#include "bench/bench_stats.h"
#include "bench/native_world_kit.h"
#include "render/render_view.h"

#include <benchmark/benchmark.h>

#include <string.h>
#include <vector>

namespace {

// frame_share divides a build time by this 144 Hz frame of about 6.944 ms; for example, 3 ms gives
// 3 / 6.944 ≈ 0.432.
constexpr double kFrameMs = 1000.0 / 144.0;
// In BM_NativeDrawFrame the main, caster and mirror builds write one after another into a single
// vertex array of this size, so their sum must fit. Main and caster spans also share one span
// array.
constexpr uint32_t kVertexCapacity = 1000000, kSpanCapacity = 32768;
// The counts 32 × 32 = 1,024 terrain instances, 3,000 objects and 72 cars add up to 4,096, exactly
// the instance capacity MakeWorld gives RenderWorldInit.
constexpr uint32_t kGrid = 32, kCellQuads = 8, kCourseObjects = 3000, kCars = 72;
constexpr float kCell = 2048.0f;
// The mirror view's aspect is 148 / 36, about 4.11, against 16:9 for the main view.
constexpr float kMirrorAspect = 148.0f / 36.0f;

// These are range indices in the order MakeWorld closes the mesh ranges with EndRange. An instance
// stores its range in subId, which MakeWorld reads back through RuntimeMeshRange to count
// triangles.
enum BenchRange : uint32_t { kBenchTerrain, kBenchObject, kBenchCar };

// The encoded image and the decoded vertex and index vectors back the pointers inside mesh, and
// instances backs world. That is why each world is kept in a function-local static and built only
// once.
struct BenchWorld {
    std::vector<uint8_t> image;
    RuntimeMesh mesh;
    std::vector<MeshRangeBounds> bounds;
    std::vector<RuntimeVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<RenderInstance> instances;
    RenderWorld world;
    RenderWorld mirror;
    uint64_t triangles = 0;
};

// Ignores the instance and returns the context pointer, so every instance in every build resolves
// to the one shared bench mesh.
const RuntimeMesh *Lookup(void *context, const RenderInstance *)
{
    return (const RuntimeMesh *)context;
}

// Zeroes the whole instance first, so only the fields set here are nonzero. The id is the world's
// instance count before the submit, and the only rotation is yaw.
void AddInstance(BenchWorld &b, uint32_t range, uint32_t kind, uint32_t flags, RenderVec3 at, float yaw)
{
    RenderInstance instance;
    memset(&instance, 0, sizeof(instance));
    instance.id = b.world.instanceCount;
    instance.subId = range;
    instance.kind = kind;
    instance.renderFlags = flags;
    instance.current.position = at;
    instance.current.eulerDegrees.y = yaw;
    instance.current.scale = RenderVec3{1, 1, 1};
    instance.environmentLight = 0.8f;
    RenderWorldSubmitMesh(&b.world, &instance);
}

void MakeWorld(BenchWorld &b)
{
    zvfixture::MeshBuilder mesh;
    BenchAddGrid(mesh, kCellQuads, kCell, 0.0f, zvfixture::kFixtureWord0);
    mesh.EndRange();
    BenchAddBox(mesh, 2, 40.0f, zvfixture::kFixtureWord0); // 48 triangles
    mesh.EndRange();
    BenchAddBox(mesh, 5, 12.0f, zvfixture::kFixtureWord0); // 300 triangles
    // The car range is the 300-triangle box plus two 18-triangle grids at +7 and -7, so 300 + 2 ×
    // 18 = 336 triangles.
    BenchAddGrid(mesh, 3, 12.0f, 7.0f, zvfixture::kFixtureWord1); // and 18 more, twice
    BenchAddGrid(mesh, 3, 12.0f, -7.0f, zvfixture::kFixtureWord1);
    mesh.EndRange();
    b.image = mesh.Encode();
    RuntimeMeshOpen(&b.mesh, b.image.data(), b.image.size());
    // Resident as the renderer keeps its meshes: bounds prepared, vertices
    // and indices decoded once.
    b.bounds.resize(b.mesh.rangeCount);
    RuntimeMeshPrepareBounds(&b.mesh, b.bounds.data(), b.mesh.rangeCount);
    b.vertices.resize(b.mesh.vertexCount);
    b.indices.resize(b.mesh.indexCount);
    for (uint32_t n = 0; n < b.mesh.vertexCount; n++) {
        RuntimeMeshVertex(&b.mesh, n, &b.vertices[n]);
    }
    for (uint32_t n = 0; n < b.mesh.indexCount; n++) {
        RuntimeMeshIndex(&b.mesh, n, &b.indices[n]);
    }
    b.mesh.vertices = b.vertices.data();
    b.mesh.indices = b.indices.data();
    b.instances.resize(4096);
    RenderWorldInit(&b.world, b.instances.data(), 4096);
    // Terrain and course objects are static, fogged and lit. Cars get only the lit flag.
    const uint32_t terrain = kRenderFlagStatic | kRenderFlagFog | kRenderFlagLit;
    for (uint32_t z = 0; z < kGrid; z++) {
        for (uint32_t x = 0; x < kGrid; x++) {
            // Cells step +kCell along x and -kCell along z, so the grid covers 65,536 units each
            // way from the origin.
            AddInstance(b, kBenchTerrain, kAssetKindTerrain, terrain, RenderVec3{kCell * x, 0, -kCell * z}, 0);
        }
    }
    const float side = kCell * kGrid;
    for (uint32_t n = 0; n < kCourseObjects; n++) {
        AddInstance(b, kBenchObject, kAssetKindCourse, kRenderFlagStatic | kRenderFlagFog | kRenderFlagLit,
                    BenchObjectAt(n, side), (float)(n % 360));
    }
    for (uint32_t n = 0; n < kCars; n++) {
        // Only the first car is a kAssetKindModel; the other 71 use kAssetKindTrackModel1.
        AddInstance(b, kBenchCar, n == 0 ? kAssetKindModel : kAssetKindTrackModel1, kRenderFlagLit,
                    BenchCarAt(n, side), 0);
    }
    for (uint32_t n = 0; n < b.world.instanceCount; n++) {
        uint32_t first = 0, count = 0;
        RuntimeMeshRange(&b.mesh, b.instances[n].subId, &first, &count);
        // The range count is in indices, so three make a triangle. With 8 × 8 quads of two
        // triangles a cell, the total is 1,024 × 128 + 3,000 × 48 + 72 × 336 = 299,264.
        b.triangles += count / 3;
    }
    b.world.camera = BenchTrackCamera(side);
    // The struct copy keeps the same instance array pointer. The mirror therefore sees the same
    // instances, with its camera turned 180° to look behind.
    b.mirror = b.world;
    b.mirror.camera.transform.eulerDegrees.y += 180.0f;
}

void BM_NativeDrawFrame(benchmark::State &state)
{
    // A static world, built on the first run and reused for both template arguments.
    static BenchWorld s_world;
    if (s_world.image.empty()) {
        MakeWorld(s_world);
    }
    std::vector<RenderNativeVertex> vertices(kVertexCapacity);
    std::vector<RenderNativeDraw> spans(kSpanCapacity), mirrorSpans(kSpanCapacity);
    RenderNativeMeshTemplateCache *templates = nullptr;
    // A nonzero argument passes the cache's address, so the cars go through mesh templates. Zero
    // passes null, which selects the triangle-by-triangle route.
    RenderNativeMeshTemplateCache **cache = state.range(0) ? &templates : nullptr;
    const RenderVec3 &focus = s_world.world.camera.transform.position;
    // The shadow caster sphere is centred on the camera position, with the renderer's caster
    // radius.
    const float caster[4] = {focus.x, focus.y, focus.z, RenderShadowCasterRadius()};
    const float aspect = 16.0f / 9.0f;
    std::vector<double> mainMs, casterMs, mirrorMs;
    uint64_t built = 0;
    double totalMs = 0;
    for (auto _ : state) {
        uint32_t spanCount = 0, casterCount = 0, mirrorCount = 0;
        double start = zvbench::ClockUs(CLOCK_MONOTONIC);
        const uint32_t main = RenderBuildNativeLocalCompactPassDraws(cache, &s_world.world, kRenderPassMain, 0, 0,
                                                                     Lookup, aspect, &s_world.mesh, vertices.data(),
                                                                     kVertexCapacity, spans.data(), kSpanCapacity,
                                                                     &spanCount);
        double end = zvbench::ClockUs(CLOCK_MONOTONIC);
        mainMs.push_back((end - start) / 1e3);
        start = end;
        // The caster build appends after the main build's vertices and spans and gets only the
        // capacity they left.
        const uint32_t casters = RenderBuildNativeLocalCompactShadowCasterDraws(
            cache, &s_world.world, kRenderPassMain, 0, 0, caster, aspect, Lookup, &s_world.mesh,
            vertices.data() + main, kVertexCapacity - main, spans.data() + spanCount, kSpanCapacity - spanCount,
            &casterCount);
        end = zvbench::ClockUs(CLOCK_MONOTONIC);
        casterMs.push_back((end - start) / 1e3);
        start = end;
        // Mirror vertices continue after main plus casters, but mirror spans start at index 0 of
        // their own array.
        const uint32_t mirror = RenderBuildNativeLocalCompactPassDraws(
            cache, &s_world.mirror, kRenderPassMain, 0, 0, Lookup, kMirrorAspect, &s_world.mesh,
            vertices.data() + main + casters, kVertexCapacity - main - casters, mirrorSpans.data(), kSpanCapacity,
            &mirrorCount);
        end = zvbench::ClockUs(CLOCK_MONOTONIC);
        mirrorMs.push_back((end - start) / 1e3);
        totalMs += mainMs.back() + casterMs.back() + mirrorMs.back();
        built += (uint64_t)main + casters + mirror;
        // These counters are overwritten on every iteration, so the last frame's counts are the
        // ones reported.
        state.counters["main_vertices"] = main;
        state.counters["caster_vertices"] = casters;
        state.counters["mirror_vertices"] = mirror;
        state.counters["spans"] = spanCount + casterCount + mirrorCount;
    }
    const double runs = (double)mainMs.size();
    state.counters["world_triangles"] = (double)s_world.triangles;
    state.counters["main_p50_ms"] = zvbench::Percentile(mainMs, 0.5);
    state.counters["main_p95_ms"] = zvbench::Percentile(mainMs, 0.95);
    state.counters["caster_p50_ms"] = zvbench::Percentile(casterMs, 0.5);
    state.counters["caster_p95_ms"] = zvbench::Percentile(casterMs, 0.95);
    state.counters["mirror_p50_ms"] = zvbench::Percentile(mirrorMs, 0.5);
    state.counters["mirror_p95_ms"] = zvbench::Percentile(mirrorMs, 0.95);
    // This is the mean of the three builds together per iteration. It is guarded against zero runs
    // and zero time.
    state.counters["frame_share"] = runs > 0 ? totalMs / runs / kFrameMs : 0;
    state.counters["vertices_per_ms"] = totalMs > 0 ? (double)built / totalMs : 0;
    RenderNativeMeshTemplateCacheRelease(&templates);
}
BENCHMARK(BM_NativeDrawFrame)->ArgName("templates")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr uint32_t kCarParts = 48;

void BM_NativeCarParts(benchmark::State &state)
{
    static BenchWorld s_world;
    if (s_world.image.empty()) {
        MakeWorld(s_world);
    }
    // The world's cars only, the first 48 in front of the camera.
    static std::vector<RenderInstance> s_parts;
    static RenderWorld s_cars;
    if (s_parts.empty()) {
        s_parts.assign(s_world.instances.end() - kCars, s_world.instances.end() - kCars + kCarParts);
        // This copies the full world for its camera and settings, then points it at the 48 copied
        // cars with count and capacity set to 48.
        s_cars = s_world.world;
        s_cars.instances = s_parts.data();
        s_cars.instanceCapacity = s_cars.instanceCount = kCarParts;
    }
    const int32_t mode = (int32_t)state.range(0);
    RenderNativeMeshTemplateCache *templates = nullptr;
    // Mode -1 passes no cache. Modes 1 and 2 share a cache that persists across iterations, so
    // after the first iteration the templates already exist.
    RenderNativeMeshTemplateCache **cache = mode >= 0 ? &templates : nullptr;
    std::vector<RenderNativeVertex> vertices(kVertexCapacity);
    std::vector<RenderNativeDraw> spans(kSpanCapacity);
    std::vector<double> ms;
    uint32_t built = 0, spanCount = 0;
    for (auto _ : state) {
        const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
        // The fifth argument is 1 for modes -1 and 1, and 0 for mode 2.
        built = RenderBuildNativeLocalCompactPassDraws(cache, &s_cars, kRenderPassMain, 0, mode != 2, Lookup,
                                                       16.0f / 9.0f, &s_world.mesh, vertices.data(),
                                                       kVertexCapacity, spans.data(), kSpanCapacity, &spanCount);
        ms.push_back((zvbench::ClockUs(CLOCK_MONOTONIC) - start) / 1e3);
    }
    state.counters["vertices"] = built;
    state.counters["spans"] = spanCount;
    state.counters["p50_ms"] = zvbench::Percentile(ms, 0.5);
    state.counters["p95_ms"] = zvbench::Percentile(ms, 0.95);
    // Unlike BM_NativeDrawFrame, this share comes from the median, not the mean.
    state.counters["frame_share"] = zvbench::Percentile(ms, 0.5) / kFrameMs;
    RenderNativeMeshTemplateCacheRelease(&templates);
}
BENCHMARK(BM_NativeCarParts)->ArgName("mode")->Arg(-1)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_NativeMirrorShare(benchmark::State &state)
{
    static BenchWorld s_world;
    if (s_world.image.empty()) {
        MakeWorld(s_world);
    }
    RenderNativeMeshTemplateCache *templates = nullptr;
    // The array is twice the capacity because the mirror starts at main yet is allowed a full
    // kVertexCapacity. Since main is at most kVertexCapacity, main + kVertexCapacity always fits.
    std::vector<RenderNativeVertex> vertices(2 * kVertexCapacity);
    std::vector<RenderNativeDraw> spans(kSpanCapacity), mirrorSpans(kSpanCapacity);
    std::vector<double> ms;
    uint32_t main = 0, mirror = 0, kept = 0;
    for (auto _ : state) {
        uint32_t spanCount = 0, mirrorCount = 0;
        // Both views build with templates through the same cache, outside the timed section.
        main = RenderBuildNativeLocalCompactPassDraws(&templates, &s_world.world, kRenderPassMain, 0, 1, Lookup,
                                                      16.0f / 9.0f, &s_world.mesh, vertices.data(), kVertexCapacity,
                                                      spans.data(), kSpanCapacity, &spanCount);
        mirror = RenderBuildNativeLocalCompactPassDraws(&templates, &s_world.mirror, kRenderPassMain, 0, 1, Lookup,
                                                        kMirrorAspect, &s_world.mesh, vertices.data() + main,
                                                        kVertexCapacity, mirrorSpans.data(), kSpanCapacity,
                                                        &mirrorCount);
        for (uint32_t d = 0; d < mirrorCount; d++) {
            // The mirror's spans are built relative to its own first vertex. Adding main makes
            // them index the shared array; for example, with main = 500,000 a mirror span at 0
            // becomes 500,000.
            mirrorSpans[d].first += main; // the mirror sits behind the main view
        }
        // Only the sharing step is timed, not the two builds above.
        const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
        kept = RenderShareNativeViewVertices(vertices.data(), main, spans.data(), spanCount, mirror,
                                             mirrorSpans.data(), mirrorCount);
        ms.push_back((zvbench::ClockUs(CLOCK_MONOTONIC) - start) / 1e3);
    }
    state.counters["main_vertices"] = main;
    state.counters["mirror_vertices"] = mirror;
    // This is kept minus main, the part of the shared result past the main view's vertices.
    state.counters["mirror_kept"] = kept - main;
    state.counters["p50_ms"] = zvbench::Percentile(ms, 0.5);
    state.counters["p95_ms"] = zvbench::Percentile(ms, 0.95);
    state.counters["frame_share"] = zvbench::Percentile(ms, 0.5) / kFrameMs;
    RenderNativeMeshTemplateCacheRelease(&templates);
}
BENCHMARK(BM_NativeMirrorShare)->Unit(benchmark::kMillisecond);

} // namespace
