// GPU time on the device (the software Vulkan driver here) of the presented
// frame's screen-space effects over a main target of the 4:3 size for
// internal scale 1 and 4: a frame that only clears the target ("none",
// the baseline to compare against), and that frame followed by FXAA,
// grading or ambient occlusion (depth cleared short of sky, so every pixel
// takes its 16 samples). Each frame is recorded, submitted and waited for;
// "ms_per_frame" is recorded for regressions. Beside it the processor time
// of recording occlusion's three passes ("record_ms", target under 0.05).
#include "bench/gpu_bench_device.h"
#include "modern/modern_post.h"
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "tesk/src/platform/gpu_shader.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

enum Effect { kNone, kFxaa, kGrading, kSsao };

// Projection terms of a camera with x scale 1 at 4:3, near 10, far 100,000.
constexpr float kProjection[4] = {1.0f, 4.0f / 3.0f, 1.0001f, -10.001f};

struct PostFrame {
    SDL_GPUDevice *device = nullptr;
    SDL_GPUTexture *main = nullptr, *depth = nullptr, *target = nullptr;
    SDL_GPUSampler *linear = nullptr;
    SDL_GPUGraphicsPipeline *pipeline = nullptr;
};

bool Create(PostFrame *f, Effect effect, float scale)
{
    f->device = g_platform.device;
    const ModernFrameSize size = ModernFrameSizeFor(scale, kPortAspect4x3);
    const SDL_GPUTextureUsageFlags colour = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
    f->main = Tesk_CreateTexture2D_SDL3GPU(f->device, (uint32_t)size.width, (uint32_t)size.height, colour,
                                           SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    f->depth = Tesk_CreateTexture2D_SDL3GPU(f->device, (uint32_t)size.width, (uint32_t)size.height,
                                            SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET,
                                            SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
    f->target = Tesk_CreateTexture2D_SDL3GPU(f->device, (uint32_t)size.width, (uint32_t)size.height, colour,
                                             SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    f->linear = ModernCreatePostSampler(f->device);
    if (effect == kFxaa || effect == kGrading) {
        f->pipeline = ModernCreateFullscreenPipeline(f->device, effect == kFxaa ? kModernProgramFxaa
                                                                                : kModernProgramGrading);
        if (f->pipeline == nullptr) {
            return false;
        }
    } else if (effect == kSsao) {
        SDL_GPUShader *vertex = ModernCreatePostVertexShader(f->device);
        const int made = vertex != nullptr && ModernSsaoCreate(f->device, vertex, size.width, size.height);
        if (vertex != nullptr) {
            SDL_ReleaseGPUShader(f->device, vertex);
        }
        if (!made) {
            return false;
        }
    }
    return f->main != nullptr && f->depth != nullptr && f->target != nullptr && f->linear != nullptr;
}

void Release(PostFrame *f)
{
    SDL_WaitForGPUIdle(f->device);
    ModernSsaoDestroy();
    if (f->pipeline != nullptr) {
        SDL_ReleaseGPUGraphicsPipeline(f->device, f->pipeline);
    }
    for (SDL_GPUTexture *texture : {f->main, f->depth, f->target}) {
        if (texture != nullptr) {
            SDL_ReleaseGPUTexture(f->device, texture);
        }
    }
    if (f->linear != nullptr) {
        SDL_ReleaseGPUSampler(f->device, f->linear);
    }
}

// The main target and its depth cleared, then the effect.
void RecordFrame(const PostFrame &f, SDL_GPUCommandBuffer *cmd, Effect effect)
{
    SDL_GPUColorTargetInfo colour = {};
    colour.texture = f.main;
    colour.clear_color = {0.4f, 0.5f, 0.6f, 1.0f};
    colour.load_op = SDL_GPU_LOADOP_CLEAR;
    colour.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPUDepthStencilTargetInfo depth = {};
    depth.texture = f.depth;
    depth.clear_depth = 0.99f;
    depth.load_op = SDL_GPU_LOADOP_CLEAR;
    depth.store_op = SDL_GPU_STOREOP_STORE;
    SDL_EndGPURenderPass(SDL_BeginGPURenderPass(cmd, &colour, 1, &depth));
    if (effect == kSsao) {
        ModernSsaoApply(cmd, f.main, f.depth, kProjection);
    } else if (effect != kNone) {
        const SDL_GPUTextureSamplerBinding input = {f.main, f.linear};
        ModernFullscreenPass(cmd, f.target, false, f.pipeline, &input, 1, nullptr, 0);
    }
}

void BM_PostEffectGpu(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return;
    }
    const Effect effect = (Effect)state.range(0);
    PostFrame f;
    if (!Create(&f, effect, (float)state.range(1))) {
        state.SkipWithError("post effect set-up failed");
        Release(&f);
        return;
    }
    // The first frame compiles the pipelines' code on a software driver.
    SDL_GPUCommandBuffer *first = SDL_AcquireGPUCommandBuffer(f.device);
    RecordFrame(f, first, effect);
    BenchSubmitAndWait(f.device, first);
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(f.device);
        RecordFrame(f, cmd, effect);
        BenchSubmitAndWait(f.device, cmd);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames++;
    }
    state.counters["ms_per_frame"] = frames > 0 ? total / (double)frames * 1e3 : 0;
    Release(&f);
}
// Arguments: effect (none, FXAA, grading, occlusion), internal scale.
BENCHMARK(BM_PostEffectGpu)
    ->ArgsProduct({{kNone, kFxaa, kGrading, kSsao}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

// Recording occlusion's three passes alone, at scale 4; the command buffer
// is cancelled unsubmitted.
void BM_SsaoRecordCpu(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return;
    }
    PostFrame f;
    if (!Create(&f, kSsao, 4.0f)) {
        state.SkipWithError("occlusion set-up failed");
        Release(&f);
        return;
    }
    double total = 0;
    int64_t records = 0;
    for (auto _ : state) {
        SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(f.device);
        const auto start = std::chrono::steady_clock::now();
        ModernSsaoApply(cmd, f.main, f.depth, kProjection);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        SDL_CancelGPUCommandBuffer(cmd);
        state.SetIterationTime(seconds);
        total += seconds;
        records++;
    }
    state.counters["record_ms"] = records > 0 ? total / (double)records * 1e3 : 0;
    Release(&f);
}
BENCHMARK(BM_SsaoRecordCpu)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
