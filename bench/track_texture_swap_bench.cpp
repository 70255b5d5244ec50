// The track texture page swap on the GPU device (the software Vulkan driver
// where no other is present), against the 16.7 ms frame: one row exchanged
// as the frame-by-frame swap does it, and a whole page at once as a scene
// start does it. Each exchange stores the row, waits, loads the shadow row
// and waits.
#include "bench/gpu_bench_device.h"
#include "data/asset_install.h"
#include "game/track/track_texture_swap.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

bool StartSwap(benchmark::State &state, std::vector<uint8_t> *shadow)
{
    if (!BenchStartGpuDevice(state)) {
        return false;
    }
    ResetGraph(0);
    shadow->assign(kTrackTextureAreaBytes, 0x5A);
    g_TrackTextureShadow = shadow->data();
    ResetTrackTextureSwap();
    g_TrackTextureSectionLo = 1;
    g_TrackTextureSectionHi = 2;
    Tesk_VideoSetVsyncMode(3);
    state.SetLabel("a frame is 16,700 us");
    return true;
}

void StopSwap(void)
{
    g_TrackTextureShadow = nullptr;
    ResetTrackTextureSwap();
    Tesk_VideoSetVsyncMode(0);
}

// One frame's step of a page change: exactly one row (the frame's time is
// spent after it); the page asked for turns at each end.
void BM_TrackTextureRowSwap(benchmark::State &state)
{
    std::vector<uint8_t> shadow;
    if (!StartSwap(state, &shadow)) {
        return;
    }
    for (auto _ : state) {
        if (g_TrackTextureCursorRow == g_TrackTextureTargetRow) {
            RequestTrackTexturePage(g_TrackTextureTargetRow == 0 ? 1 : 0);
        }
        g_videoPacing.unpacedFrames = 0;
        StepTrackTextureSwap();
    }
    StopSwap();
}
BENCHMARK(BM_TrackTextureRowSwap)->Unit(benchmark::kMicrosecond);

void BM_TrackTexturePageNow(benchmark::State &state)
{
    std::vector<uint8_t> shadow;
    if (!StartSwap(state, &shadow)) {
        return;
    }
    int32_t section = 1;
    for (auto _ : state) {
        SetTrackTexturePageNow(section);
        section ^= 1;
    }
    StopSwap();
}
BENCHMARK(BM_TrackTexturePageNow)->Unit(benchmark::kMillisecond);

} // namespace
