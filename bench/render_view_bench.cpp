// The view maths on the native preparation's per-vertex path: a million
// points through the prepared view and its fog, for an Euler and a
// quaternion camera, and 4,096 sphere tests, each reported as a share of a
// frame at 144 Hz ("frame_share"; the million's target is under 2 ms on one
// core, a share under 0.29). The points are a 4,096-vertex mesh's worth,
// gone through again and again, and each result is stored as a vertex would
// be: the figure is the arithmetic, not the memory a real mesh streams.
#include "render/render_view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string.h>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 144.0;
constexpr int32_t kCallCount = 1000000;
constexpr int32_t kMeshVertexCount = 4096;
constexpr int32_t kSphereCount = 4096;

RenderCamera BenchCamera(int32_t quaternion)
{
    RenderCamera camera;
    memset(&camera, 0, sizeof(camera));
    camera.transform.position = {1200.0f, -300.0f, -4500.0f};
    camera.transform.eulerDegrees = {-8.0f, 35.0f, 2.0f};
    camera.transform.scale = {1, 1, 1};
    if (quaternion) {
        camera.transform.hasQuaternion = 1;
        const float q[4] = {-0.066f, 0.3f, 0.04f, 0.95f};
        memcpy(camera.transform.quaternion, q, sizeof(q));
    }
    camera.fovDegrees = 60.0f;
    camera.near = 16.0f;
    camera.far = 90000.0f;
    camera.fogNear = 4000.0f;
    camera.fogFar = 60000.0f;
    return camera;
}

std::vector<RenderVec3> Points(int32_t count)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-40000.0f, 40000.0f), height(-2000.0f, 500.0f);
    std::vector<RenderVec3> points((size_t)count);
    for (RenderVec3 &p : points) {
        p = {place(random), height(random), place(random)};
    }
    return points;
}

void BM_RenderViewVertices(benchmark::State &state)
{
    const RenderCamera camera = BenchCamera((int32_t)state.range(0));
    RenderPreparedView view;
    RenderPrepareView(&view, &camera, 16.0f / 9.0f);
    const std::vector<RenderVec3> points = Points(kMeshVertexCount);
    struct Vertex {
        RenderVec3 view;
        float fog;
    };
    std::vector<Vertex> vertices(points.size());
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t call = 0; call < kCallCount; call += kMeshVertexCount) {
            const int32_t count = std::min(kMeshVertexCount, kCallCount - call);
            for (int32_t i = 0; i < count; i++) {
                RenderWorldToViewPrepared(&view, &points[i], &vertices[i].view);
                vertices[i].fog = RenderFogFactorPrepared(&view, &points[i]);
            }
            benchmark::ClobberMemory();
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs++;
    }
    state.counters["ms_per_million"] = runs > 0 ? total / (double)runs * 1e3 : 0;
    state.counters["frame_share"] = runs > 0 ? total / (double)runs / kFrameSeconds : 0;
}
BENCHMARK(BM_RenderViewVertices)->Arg(0)->Arg(1)->ArgNames({"quaternion"})->Unit(benchmark::kMillisecond);

void BM_RenderSphereInView(benchmark::State &state)
{
    const RenderCamera camera = BenchCamera(0);
    RenderPreparedView view;
    RenderPrepareView(&view, &camera, 16.0f / 9.0f);
    const std::vector<RenderVec3> centres = Points(kSphereCount);
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int32_t visible = 0;
        for (const RenderVec3 &c : centres) {
            visible += RenderSphereInView(&view, 16.0f / 9.0f, &c, 600.0f);
        }
        benchmark::DoNotOptimize(visible);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs++;
    }
    state.counters["frame_share"] = runs > 0 ? total / (double)runs / kFrameSeconds : 0;
}
BENCHMARK(BM_RenderSphereInView)->Unit(benchmark::kMicrosecond);

} // namespace
