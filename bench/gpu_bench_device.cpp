/*
 * Starts the platform's GPU device for benchmarks with TESK_HEADLESS forced on, and submits a
 * command buffer and then blocks until its fence signals.
 */
#include "bench/gpu_bench_device.h"

#include "tesk/src/platform/sdl3_gpu_local.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_hints.h>

#include <stdlib.h>

bool BenchStartGpuDevice(benchmark::State &state)
{
    setenv("TESK_HEADLESS", "1", 1);
    // With no X11 or Wayland display named, SDL is pointed at its offscreen video driver before
    // the platform starts.
    if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    }
    if (!InitPlatform()) {
        state.SkipWithError("no GPU device");
        return false;
    }
    return true;
}

void BenchSubmitAndWait(SDL_GPUDevice *device, SDL_GPUCommandBuffer *cmd)
{
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    // A null fence is neither waited on nor released.
    if (fence != nullptr) {
        SDL_WaitForGPUFences(device, true, &fence, 1);
        SDL_ReleaseGPUFence(device, fence);
    }
}
