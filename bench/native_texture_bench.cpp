// The native renderer's GPU start-up and its first-frame texture loading on
// the device (the software Vulkan driver here).
// - BM_NativeGpuInit: ModernNativeGpuInit and shutdown: the ten pipelines,
//   samplers, buffers and arrays a modern start makes ("ms").
// - BM_NativeTextureFirstFrames: 200 materials of 256 x 256 texels first
//   seen in one frame, loaded frame after frame under the load budget, each
//   frame's copy passes submitted and waited for. "max_frame_load_ms" is the
//   longest frame's time in ModernNativeLoadTexture (budget 2 ms);
//   "frames" how many frames all 200 took, "frames_over_2ms" how many of
//   them passed the budget (a single load that alone takes longer).
#include "bench/gpu_bench_device.h"
#include "modern/modern_assets.h"
#include "modern/modern_native_gpu.h"
#include "modern/native_importer.h"
#include "modern/native_textures.h"
#include "modern/rgba_image.h"
#include "render/native_draw.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr uint32_t kSide = 256;
constexpr uint32_t kMaterials = 200;

// A 256 x 256 image with some texels half transparent, as car and track
// textures have.
int BenchMaterial(const RenderInstance *instance, uint32_t material, uint8_t, RenderMaterial *out, RgbaImage *image,
                  char *)
{
    RenderMaterialDefault(out);
    image->size = (uint64_t)kSide * kSide * 4;
    image->pixels = (uint8_t *)malloc(image->size);
    for (uint64_t i = 0; i < image->size; i++) {
        image->pixels[i] = (uint8_t)(i * 31 + material * 7 + instance->assetId);
    }
    image->width = image->height = kSide;
    return 1;
}

bool StartNative(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return false;
    }
    // The live importer stands as the native asset source, as at start-up.
    NativeAssetImporterInit();
    if (!ModernAssetsInit() || !ModernNativeGpuInit(g_platform.device, 1, 1024)) {
        state.SkipWithError("native GPU setup failed");
        return false;
    }
    return true;
}

void BM_NativeGpuInit(benchmark::State &state)
{
    if (!StartNative(state)) {
        return;
    }
    ModernNativeGpuShutdown();
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int ready = ModernNativeGpuInit(g_platform.device, 1, 1024);
        ModernNativeGpuShutdown();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs++;
        if (!ready) {
            state.SkipWithError("native GPU setup failed");
            break;
        }
    }
    state.counters["ms"] = runs > 0 ? total / (double)runs * 1e3 : 0;
}
BENCHMARK(BM_NativeGpuInit)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NativeTextureFirstFrames(benchmark::State &state)
{
    if (!StartNative(state)) {
        return;
    }
    ModernNativeTextureSourceForTests(BenchMaterial);
    RenderNativeDraw spans[kMaterials] = {};
    for (uint32_t i = 0; i < kMaterials; i++) {
        spans[i].assetKey = 1 + i / 20;
        spans[i].material = (int32_t)(i % 20);
    }
    double worst = 0;
    int64_t frames = 0, over = 0, runs = 0;
    for (auto _ : state) {
        ModernNativeGpuClearTextures();
        while (ModernNativeTextureCount() < kMaterials) {
            SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(g_platform.device);
            ModernNativeTextureBudgetStart();
            const auto start = std::chrono::steady_clock::now();
            for (const RenderNativeDraw &span : spans) {
                ModernNativeLoadTexture(cmd, &span);
            }
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, took);
            over += took > 2e-3;
            BenchSubmitAndWait(g_platform.device, cmd);
            ModernNativeGpuSubmitted();
            frames++;
        }
        runs++;
    }
    state.counters["max_frame_load_ms"] = worst * 1e3;
    state.counters["frames"] = runs > 0 ? (double)frames / (double)runs : 0;
    state.counters["frames_over_2ms"] = runs > 0 ? (double)over / (double)runs : 0;
    ModernNativeTextureSourceForTests(nullptr);
    ModernNativeGpuShutdown();
}
BENCHMARK(BM_NativeTextureFirstFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
