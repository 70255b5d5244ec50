// GPU time on the device (the software Vulkan driver here) of the presented
// frame's screen-space effects over a main target of the 4:3 size for
// internal scale 1, 2 and 4 that holds a picture like a frame's (blocks of
// upscaled texels, a smooth band, hard edges): a frame that only keeps the
// picture and clears depth ("none", the baseline to compare against), and
// that frame followed by FXAA, grading or ambient occlusion (depth cleared
// short of sky, so every pixel takes its 16 samples). Each frame is
// recorded, submitted and waited for; "ms_per_frame" is recorded for
// regressions. Beside it the processor time of recording occlusion's three
// passes ("record_ms", target under 0.05).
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

// One pixel of the picture: the top quarter a smooth vertical band, the
// rest texels of 4 x 4 pixels in hashed colours, crossed by a hard
// diagonal edge every 64 pixels.
uint32_t PicturePixel(uint32_t x, uint32_t y, uint32_t height)
{
    if (y < height / 4) {
        const uint32_t level = y * 255 / (height / 4);
        return 0xFF000000u | (255 - level / 2) << 16 | (200 - level / 3) << 8 | level / 2;
    }
    uint32_t hash = ((x / 4) * 73856093u) ^ ((y / 4) * 19349663u);
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    const uint32_t colour = 0xFF000000u | (hash & 0x7F7F7F);
    return ((x + y) / 64) % 2 != 0 ? colour : colour | 0x808080u;
}

bool UploadPicture(SDL_GPUDevice *device, SDL_GPUTexture *texture, uint32_t width, uint32_t height)
{
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = width * height * 4;
    SDL_GPUTransferBuffer *upload = SDL_CreateGPUTransferBuffer(device, &info);
    if (upload == nullptr) {
        return false;
    }
    uint32_t *pixels = (uint32_t *)SDL_MapGPUTransferBuffer(device, upload, false);
    if (pixels == nullptr) {
        SDL_ReleaseGPUTransferBuffer(device, upload);
        return false;
    }
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            pixels[y * width + x] = PicturePixel(x, y, height);
        }
    }
    SDL_UnmapGPUTransferBuffer(device, upload);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    const SDL_GPUTextureTransferInfo from = {upload, 0, width, height};
    const SDL_GPUTextureRegion to = {texture, 0, 0, 0, 0, 0, width, height, 1};
    SDL_UploadToGPUTexture(pass, &from, &to, false);
    SDL_EndGPUCopyPass(pass);
    BenchSubmitAndWait(device, cmd);
    SDL_ReleaseGPUTransferBuffer(device, upload);
    return true;
}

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
    return f->main != nullptr && f->depth != nullptr && f->target != nullptr && f->linear != nullptr &&
           UploadPicture(f->device, f->main, (uint32_t)size.width, (uint32_t)size.height);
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

// The main target's picture kept and its depth cleared, then the effect.
void RecordFrame(const PostFrame &f, SDL_GPUCommandBuffer *cmd, Effect effect)
{
    SDL_GPUColorTargetInfo colour = {};
    colour.texture = f.main;
    colour.load_op = SDL_GPU_LOADOP_LOAD;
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
    ->ArgsProduct({{kNone, kFxaa, kGrading, kSsao}, {1, 2, 4}})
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
