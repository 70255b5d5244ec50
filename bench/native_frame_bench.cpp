// Recording one frame of the native world on the real GPU device: the
// geometry upload, the shadow atlas, the main draw set and the mirror draw
// set of the race world the game publishes from the builder's oval
// grand-prix (set up as the race frame benchmark does, the rivals wearing
// the builder's car bank), prepared once by the native renderer with the
// live importer as asset source and 64 x 64 textures of the benchmark's own.
// Each iteration records the same prepared world again, as a frame
// presented twice does: the CPU time of the recording is timed, the GPU's
// work is waited for outside it. Reports p50/p95 CPU milliseconds (target:
// p95 under 1 ms), the bytes uploaded in a steady frame (near the world
// pack's transient tail only) and each set's draw calls, binds and pushes.
#include "bench/bench_stats.h"
#include "bench/gpu_bench_device.h"
#include "bench/oval_bench_kit.h"
#include "data/model_assets.h"
#include "modern/modern_assets.h"
#include "modern/modern_native_draw_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/native_importer.h"
#include "modern/rgba_image.h"
#include "render/game_render_world.h"
#include "tesk/src/platform/gpu_shader.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tools/asset_builder/track_car_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdlib.h>
#include <vector>

namespace {

enum : uint32_t {
    kRaceFrames = 260, // racing, the field still round the player
    kWidth = 640,
    kHeight = 480,
    kMirrorWidth = 296,
    kMirrorHeight = 72,
    kTextureSide = 64,
};

int FrameMaterial(const RenderInstance *instance, uint32_t material, uint8_t, RenderMaterial *out, RgbaImage *image,
                  char *)
{
    RenderMaterialDefault(out);
    image->size = (uint64_t)kTextureSide * kTextureSide * 4;
    image->pixels = (uint8_t *)malloc(image->size);
    for (uint64_t i = 0; i < image->size; i++) {
        image->pixels[i] = (uint8_t)(i % 4 == 3 ? 255 : i * 13 + material * 7 + instance->assetId);
    }
    image->width = image->height = kTextureSide;
    return 1;
}

const SDL_GPUTextureUsageFlags kColourUsage = SDL_GPU_TEXTUREUSAGE_COLOR_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER;
const SDL_GPUTextureUsageFlags kDepthUsage = SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER;

void AddSet(benchmark::State &state, const char *name, const ModernNativeSetStats &s)
{
    const std::string prefix = name;
    state.counters[prefix + "_draws"] = s.draws;
    state.counters[prefix + "_binds"] = s.pipelineBinds + s.geometryBinds + s.indexBinds;
    state.counters[prefix + "_pushes"] = s.materialPushes + s.instancePushes + s.localUniforms;
}

void BM_NativeWorldFrame(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return;
    }
    SDL_GPUDevice *device = g_platform.device;
    static const AssetBytes s_bank = TrackBuildCarBank(TrackCarBankDefault(true));
    RegisterModelBank(s_bank.data(), s_bank.size(), kModelBankSlotTrackPrimary, kModelOwnerUnknown);
    GameRenderWorldResetForTests();
    if (!BenchStartOvalRace(kRaceFrames - 2)) {
        state.SkipWithError("the oval race was not entered");
        return;
    }
    BenchPublishOvalRaceFrame(kRaceFrames - 1);
    BenchPublishOvalRaceFrame(kRaceFrames);
    const RenderWorld *world = GameRenderWorldCurrent();
    NativeAssetImporterInit();
    if (world == nullptr || !ModernAssetsInit() || !ModernNativeGpuInit(device, 1, 1024)) {
        state.SkipWithError("native GPU setup failed");
        return;
    }
    ModernNativeTextureSourceForTests(FrameMaterial);
    for (uint32_t i = 0; i < world->instanceCount; i++) {
        ModernAssetsFind(&world->instances[i]);
    }
    ModernNativeGpuPrepare(world, (float)kWidth / (float)kHeight);
    SDL_GPUTexture *target =
        Tesk_CreateTexture2D_SDL3GPU(device, kWidth, kHeight, kColourUsage, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    SDL_GPUTexture *depth =
        Tesk_CreateTexture2D_SDL3GPU(device, kWidth, kHeight, kDepthUsage, SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
    SDL_GPUTexture *mirror = Tesk_CreateTexture2D_SDL3GPU(device, kMirrorWidth, kMirrorHeight, kColourUsage,
                                                          SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    SDL_GPUTexture *mirrorDepth = Tesk_CreateTexture2D_SDL3GPU(device, kMirrorWidth, kMirrorHeight,
                                                               SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET,
                                                               SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
    auto record = [&]() {
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
        const auto start = std::chrono::steady_clock::now();
        ModernNativeGpuDraw(cmd, target, depth, 0, 0, kHeight);
        if (ModernNativeGpuHasMirrorDraws()) {
            ModernNativeGpuDrawMirror(cmd, mirror, mirrorDepth, kMirrorHeight);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        BenchSubmitAndWait(device, cmd);
        ModernNativeGpuSubmitted();
        return seconds;
    };
    // Textures load and template geometry goes resident in the first frames.
    for (int i = 0; i < 4; i++) {
        record();
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = record();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e3);
    }
    const ModernNativeDrawState &d = g_NativeDraw;
    state.counters["p50_ms"] = zvbench::Percentile(times, 0.50);
    state.counters["p95_ms"] = zvbench::Percentile(times, 0.95);
    state.counters["upload_bytes"] = d.uploadBytes;
    state.counters["spans"] = g_NativeGpu.spanCount;
    state.counters["mirror_spans"] = g_NativeGpu.mirrorSpanCount;
    state.counters["complete"] = ModernNativeGpuWorldComplete();
    AddSet(state, "main", d.mainStats);
    AddSet(state, "mirror", d.mirrorStats);
    state.counters["shadow_draws"] = d.shadow.draws;
    state.counters["shadow_binds"] = d.shadow.geometryBinds + d.shadow.indexBinds;
    state.counters["shadow_pushes"] = d.shadow.localUniforms;
    if (d.mainStats.draws == 0) {
        state.SkipWithError("nothing was drawn");
    }
    ModernNativeTextureSourceForTests(nullptr);
    ModernNativeGpuShutdown();
    ModernAssetsShutdown();
    BenchEndOvalRace();
    for (SDL_GPUTexture *texture : {target, depth, mirror, mirrorDepth}) {
        SDL_ReleaseGPUTexture(device, texture);
    }
}
// A fixed count: the software driver keeps some memory per draw call until
// the device goes, so an open-ended run would only measure its growth.
BENCHMARK(BM_NativeWorldFrame)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
