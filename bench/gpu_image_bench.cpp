// Image stores on the GPU device (the software Vulkan driver where no other
// is present): a store that misses the read cache waits for the GPU and
// reads back, a hit copies from host memory.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <SDL3/SDL_hints.h>
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

static bool StartDevice(benchmark::State &state)
{
    setenv("TESK_HEADLESS", "1", 1);
    if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    }
    if (!InitPlatform()) {
        state.SkipWithError("no GPU device");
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
