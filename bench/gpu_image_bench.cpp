// Image stores and blend runs on the GPU device (the software Vulkan driver
// where no other is present): a store that misses the read cache waits for
// the GPU and reads back, a hit copies from host memory; a flush of textured
// subtractive quads draws two passes per run against one draw of additive
// quads. Times include the GPU's work: each flush is submitted and waited for.
#include "bench/gpu_bench_device.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

static bool StartDevice(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return false;
    }
    g_drawState.scissorRect = {0, 0, kVramWidth, kVramHeight};
    g_drawState.drawOffset = {0, 0};
    return true;
}

// Arguments: width and height of the stored rectangle; the second argument
// 1 keeps the cache valid (a hit), 0 clears it before every store (a miss).
static void BM_StoreImage(benchmark::State &state)
{
    if (!StartDevice(state)) {
        return;
    }
    const RECT rect = {0, 256, (int16_t)state.range(0), (int16_t)state.range(1)};
    std::vector<uint16_t> pixels((size_t)rect.w * (size_t)rect.h, 0x1234);
    Draw_LoadImage(&rect, pixels.data());
    bool hit = state.range(2) != 0;
    for (auto _ : state) {
        if (!hit) {
            MarkVramDirty(rect.x, rect.y, rect.w, rect.h);
        }
        Draw_StoreImage(&rect, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(hit ? "cache hit" : "cache miss");
}
BENCHMARK(BM_StoreImage)
    ->Args({16, 1, 0})
    ->Args({256, 256, 0})
    ->Args({16, 1, 1})
    ->Args({256, 256, 1})
    ->Unit(benchmark::kMicrosecond);

// 1,000 textured quads of 8 x 8 from a 15-bit page: laid out side by side
// (layout 0) or overlapping their neighbours (layout 1), semi-transparent in
// the additive (1) or subtractive (2) mode.
static void QueueQuads(int32_t layout, int32_t mode)
{
    Draw_ResetBuffer();
    const uint16_t tpage = (uint16_t)(8 | (2 << kTexWordDepthShift) | (mode << kTexWordSemiShift));
    for (int32_t q = 0; q < 1000; q++) {
        int16_t x = (int16_t)(layout == 0 ? q % 40 * 8 : q * 7 % 300);
        int16_t y = (int16_t)(layout == 0 ? q / 40 * 8 : q * 5 % 220);
        for (int32_t i = 0; i < 4; i++) {
            BatchVertex &v = g_batch.vertices[q * 4 + i];
            v = {};
            v.x = (int16_t)(x + (i & 1) * (layout == 0 ? 8 : 12));
            v.y = (int16_t)(y + (i >> 1) * (layout == 0 ? 8 : 12));
            v.u = (uint16_t)((i & 1) * 8);
            v.v = (uint16_t)((i >> 1) * 8);
            v.tpage = tpage;
            v.r = v.g = v.b = 128;
            v.marker = kMarkerSemiTransparent;
            memcpy(v.twin, "\xFF\xFF\x00\x00", 4);
        }
        const uint16_t n = (uint16_t)(q * 4);
        const uint16_t quad[6] = {n, (uint16_t)(n + 1), (uint16_t)(n + 2), (uint16_t)(n + 1), (uint16_t)(n + 3),
                                  (uint16_t)(n + 2)};
        memcpy(&g_batch.indices[q * 6], quad, sizeof(quad));
    }
    g_batch.nVertices = 4000;
    g_batch.nIndices = 6000;
    g_batch.hasTexture = 1;
}

static void BM_FlushSemiTransparentQuads(benchmark::State &state)
{
    if (!StartDevice(state)) {
        return;
    }
    // Opaque and semi-transparent texels in a checker.
    std::vector<uint16_t> texels(64);
    for (size_t i = 0; i < texels.size(); i++) {
        texels[i] = (uint16_t)((i + i / 8) % 2 ? 0x8000 | 0x0C63 : 0x3DEF);
    }
    const RECT page = {512, 0, 8, 8};
    Draw_LoadImage(&page, texels.data());
    int32_t layout = (int32_t)state.range(0);
    int32_t mode = (int32_t)state.range(1);
    static DrawStep s_steps[kMaxDrawSteps];
    QueueQuads(layout, mode);
    state.counters["draws"] =
        PlanBatchRuns(g_batch.vertices, g_batch.nVertices, g_batch.indices, g_batch.nIndices, s_steps);
    for (auto _ : state) {
        QueueQuads(layout, mode);
        Draw_FlushBufferInternal();
        SubmitPendingCmd(true);
    }
    state.SetLabel(std::string(layout == 0 ? "side by side, " : "overlapping, ") +
                   (mode == kSemiModeSubtract ? "subtractive" : "additive"));
}
BENCHMARK(BM_FlushSemiTransparentQuads)
    ->Args({0, 1})
    ->Args({0, kSemiModeSubtract})
    ->Args({1, 1})
    ->Args({1, kSemiModeSubtract})
    ->Unit(benchmark::kMillisecond);
