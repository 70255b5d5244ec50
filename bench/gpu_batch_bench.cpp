// CPU cost of the draw batch: recording and submitting a flush (without
// waiting for the GPU), the tile test at its worst, the run planner with
// pipelines alternating every triangle and the marking of what a flush
// changed. Read the times against a frame of 16.7 ms: 167 us is one percent.
#include "bench/gpu_bench_device.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <benchmark/benchmark.h>

#include <string.h>

#include <string>

// Quads of mixed textured and untextured primitives across the screen.
static void FillBatch(int32_t vertices)
{
    Draw_ResetBuffer();
    for (int32_t q = 0; q < vertices / 4; q++) {
        for (int32_t i = 0; i < 4; i++) {
            BatchVertex &v = g_batch.vertices[q * 4 + i];
            v = {};
            v.x = (int16_t)((q * 7) % 300 + (i & 1) * 12);
            v.y = (int16_t)((q * 5) % 220 + (i >> 1) * 12);
            v.u = (uint16_t)((i & 1) * 12);
            v.v = (uint16_t)((i >> 1) * 12);
            v.clut = (uint16_t)(480 << 6);
            v.tpage = (uint16_t)((q % 3 == 0 ? kTexWordUntextured : 0) | 8 | (1 << 7));
            v.r = v.g = v.b = 128;
            v.marker = (q % 5 == 0) ? kMarkerSemiTransparent : kMarkerOpaque;
            memcpy(v.twin, "\xFF\xFF\x00\x00", 4);
        }
        const uint16_t n = (uint16_t)(q * 4);
        const uint16_t quad[6] = {n, (uint16_t)(n + 1), (uint16_t)(n + 2), (uint16_t)(n + 1), (uint16_t)(n + 3),
                                  (uint16_t)(n + 2)};
        memcpy(&g_batch.indices[q * 6], quad, sizeof(quad));
    }
    g_batch.nVertices = (uint16_t)(vertices / 4 * 4);
    g_batch.nIndices = vertices / 4 * 6;
    g_batch.hasTexture = 1;
}

static void BM_FlushRecordAndSubmit(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return;
    }
    g_drawState.scissorRect = {0, 0, 320, 240};
    int32_t vertices = (int32_t)state.range(0);
    int64_t submitted = 0;
    for (auto _ : state) {
        FillBatch(vertices);
        Draw_FlushBufferInternal();
        SubmitPendingCmd(false);
        if (++submitted % 32 == 0) {
            // Keep the queue short; the wait is not part of the cost.
            state.PauseTiming();
            SDL_WaitForGPUIdle(g_platform.device);
            state.ResumeTiming();
        }
    }
    SDL_WaitForGPUIdle(g_platform.device);
}
BENCHMARK(BM_FlushRecordAndSubmit)->Arg(1000)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Every vertex a new key and no tile dirty: the walk tests them all.
static void BM_TileTestWorstCase(benchmark::State &state)
{
    static BatchVertex vertices[kBatchMaxVertices];
    for (int32_t i = 0; i < kBatchMaxVertices; i++) {
        vertices[i] = {};
        vertices[i].clut = (uint16_t)((i % 2) | (480 << 6));
        vertices[i].tpage = (uint16_t)(8 | (1 << 7));
    }
    uint32_t dirty[kVramTileRows] = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(BatchSamplesDirtyTile(dirty, vertices, kBatchMaxVertices));
    }
}
BENCHMARK(BM_TileTestWorstCase)->Unit(benchmark::kMicrosecond);

static void BM_PlannerAlternatingPipelines(benchmark::State &state)
{
    static BatchVertex vertices[kBatchMaxVertices];
    static uint16_t indices[kBatchMaxIndices];
    static DrawStep steps[kMaxDrawSteps];
    for (int32_t i = 0; i < kBatchMaxVertices; i++) {
        vertices[i] = {};
        vertices[i].tpage = (uint16_t)(kTexWordUntextured | (kSemiModeSubtract << kTexWordSemiShift));
        vertices[i].marker = (i / 3) % 2 ? kMarkerSemiTransparent : kMarkerOpaque;
    }
    for (int32_t i = 0; i < kBatchMaxIndices; i++) {
        indices[i] = (uint16_t)(i % kBatchMaxVertices);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlanBatchRuns(vertices, kBatchMaxVertices, indices, kBatchMaxIndices, steps));
    }
}
BENCHMARK(BM_PlannerAlternatingPipelines)->Unit(benchmark::kMicrosecond);

// Marking a rectangle changed, as every flush does with its scissor and
// every load with its rectangle, followed by the 16 x 1 CLUT load the
// environment makes each frame (a read-cache write) and the store test of
// that CLUT. The cache first knows all of video memory, so the tiles the
// rectangle covers in part hold known pixels at every mark (the dearest
// case). Arguments: x, y, w, h of the marked rectangle.
static void BM_MarkVramDirty(benchmark::State &state)
{
    const int32_t x = (int32_t)state.range(0);
    const int32_t y = (int32_t)state.range(1);
    const int32_t w = (int32_t)state.range(2);
    const int32_t h = (int32_t)state.range(3);
    static uint16_t s_vram[kVramPixels];
    VramReadCacheWrite({0, 0, kVramWidth, kVramHeight}, s_vram);
    const VramRect clut = {0, 480, 16, 1};
    uint16_t entries[16] = {};
    for (auto _ : state) {
        MarkVramDirty(x, y, w, h);
        MarkVramDirty(clut.x, clut.y, clut.w, clut.h);
        VramReadCacheWrite(clut, entries);
        benchmark::DoNotOptimize(VramReadCacheCovers(clut));
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(x) + "," +
                   std::to_string(y));
}
BENCHMARK(BM_MarkVramDirty)
    ->Args({0, 0, 320, 240})
    ->Args({0, 0, 640, 480})
    ->Args({0, 0, 1024, 512})
    ->Args({7, 5, 300, 200})
    ->Args({0, 480, 16, 1})
    ->Unit(benchmark::kNanosecond);
