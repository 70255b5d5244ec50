// The geometry pack per frame: an append of 300,000 vertices drawn from
// 20,000 distinct ones, all shared, into a warm pack that already holds
// them (a frame's static geometry again), and a build of 1,000,000 new
// vertices into a restarted pool of the right capacity (a frame after an
// asset change). "p50_ms" and "p95_ms" are the medians and 95th
// percentiles, "frame_share" the median over a 6.9 ms frame (144 Hz): the
// target for the 300,000 append is 1 ms, a share under 0.15.
#include "render/geometry_pack.h"

#include "bench/bench_stats.h"

#include <benchmark/benchmark.h>

#include <string.h>
#include <vector>

namespace {

constexpr double kFrameMs = 1000.0 / 144.0;

RenderNativeVertex Numbered(uint32_t n)
{
    RenderNativeVertex v;
    memset(&v, 0, sizeof(v));
    v.position = RenderVec3{(float)(n % 1024), (float)(n / 1024), 3.0f};
    v.normal = RenderVec3{0.0f, 1.0f, 0.0f};
    v.fog[0] = v.position.x;
    v.fog[1] = v.position.y;
    v.fog[2] = v.position.z;
    v.fog[3] = 1.0f;
    return v;
}

void Report(benchmark::State &state, std::vector<double> &ms, const RenderGeometryPack &pack)
{
    state.counters["pool_vertices"] = pack.vertexCount;
    state.counters["p50_ms"] = zvbench::Percentile(ms, 0.5);
    state.counters["p95_ms"] = zvbench::Percentile(ms, 0.95);
    state.counters["frame_share"] = zvbench::Percentile(ms, 0.5) / kFrameMs;
}

void BM_GeometryPackRepeated(benchmark::State &state)
{
    std::vector<RenderNativeVertex> input(300000);
    for (uint32_t k = 0; k < input.size(); k++) {
        input[k] = Numbered((k * 7919u) % 20000u);
    }
    RenderGeometryPack pack = {};
    RenderGeometryPackAppend(&pack, input.data(), (uint32_t)input.size(), kRenderGeometryPackLimit);
    std::vector<double> ms;
    for (auto _ : state) {
        const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
        RenderGeometryPackAppend(&pack, input.data(), (uint32_t)input.size(), kRenderGeometryPackLimit);
        ms.push_back((zvbench::ClockUs(CLOCK_MONOTONIC) - start) / 1e3);
    }
    Report(state, ms, pack);
    RenderGeometryPackRelease(&pack);
}
BENCHMARK(BM_GeometryPackRepeated)->Unit(benchmark::kMillisecond);

void BM_GeometryPackNew(benchmark::State &state)
{
    std::vector<RenderNativeVertex> input(1000000);
    for (uint32_t k = 0; k < input.size(); k++) {
        input[k] = Numbered(k);
    }
    RenderGeometryPack pack = {};
    RenderGeometryPackBuild(&pack, input.data(), (uint32_t)input.size());
    std::vector<double> ms;
    for (auto _ : state) {
        const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
        RenderGeometryPackBuild(&pack, input.data(), (uint32_t)input.size());
        ms.push_back((zvbench::ClockUs(CLOCK_MONOTONIC) - start) / 1e3);
    }
    Report(state, ms, pack);
    RenderGeometryPackRelease(&pack);
}
BENCHMARK(BM_GeometryPackNew)->Unit(benchmark::kMillisecond);

} // namespace
