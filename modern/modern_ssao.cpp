// Ambient occlusion of the native world: an occlusion pass from the main
// depth into a single-channel texture, a horizontal blur into a second one,
// and a vertical blur that multiplies the main target's colour by the
// result (its alpha kept). Its objects belong to the device and size they
// were made for; its pipelines, made ahead or kept, to the device alone.
#include "modern/modern_post.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_error.h>

#include <stdio.h>

#include <initializer_list>

static constexpr float kSsaoRadius = 90.0f;
static constexpr float kSsaoPower = 2.2f;
static constexpr float kSsaoFadeStart = 3000.0f;
static constexpr float kSsaoFadeEnd = 12000.0f;

struct SsaoUniforms {
    float projection[4];
    float sampling[4];
    float screen[4]; // texel size, blur step
};
static_assert(sizeof(SsaoUniforms) == kModernSsaoUniformBytes, "three float4");

struct SsaoState {
    SDL_GPUDevice *device;
    int32_t width, height;
    SDL_GPUGraphicsPipeline *occlusion, *blur, *apply;
    SDL_GPUSampler *sampler;
    SDL_GPUTexture *raw, *blurred;
};

static SsaoState s_ssao;

// The sampler and textures go; the pipelines stay for the device.
void ModernSsaoReleaseTargets(void)
{
    SsaoState &s = s_ssao;
    if (s.device != nullptr) {
        for (SDL_GPUTexture *texture : {s.raw, s.blurred}) {
            if (texture != nullptr) {
                SDL_ReleaseGPUTexture(s.device, texture);
            }
        }
        if (s.sampler != nullptr) {
            SDL_ReleaseGPUSampler(s.device, s.sampler);
        }
    }
    s.raw = s.blurred = nullptr;
    s.sampler = nullptr;
    s.width = s.height = 0;
}

void ModernSsaoDestroy(void)
{
    SsaoState &s = s_ssao;
    ModernSsaoReleaseTargets();
    if (s.device != nullptr) {
        for (SDL_GPUGraphicsPipeline *pipeline : {s.occlusion, s.blur, s.apply}) {
            if (pipeline != nullptr) {
                SDL_ReleaseGPUGraphicsPipeline(s.device, pipeline);
            }
        }
    }
    s = SsaoState{};
}

static SDL_GPUTexture *OcclusionTexture(SDL_GPUDevice *device, int32_t width, int32_t height)
{
    return Tesk_CreateTexture2D_SDL3GPU(device, (uint32_t)width, (uint32_t)height,
                                        SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                        SDL_GPU_TEXTUREFORMAT_R8_UNORM);
}

// Pipeline i: the occlusion, the horizontal blur (both into one channel),
// or the vertical blur applied to the picture.
static SDL_GPUGraphicsPipeline *MakePipeline(SDL_GPUDevice *device, SDL_GPUShader *vertex, uint32_t i)
{
    if (i < 2) {
        return ModernCreateFullscreenPipelineWith(device, vertex, i == 0 ? kModernProgramSsao : kModernProgramSsaoBlur,
                                                  SDL_GPU_TEXTUREFORMAT_R8_UNORM, nullptr);
    }
    // The picture's colour times the source colour; its alpha kept.
    SDL_GPUColorTargetBlendState multiply = {};
    multiply.enable_blend = true;
    multiply.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ZERO;
    multiply.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_SRC_COLOR;
    multiply.color_blend_op = SDL_GPU_BLENDOP_ADD;
    multiply.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ZERO;
    multiply.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
    multiply.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
    return ModernCreateFullscreenPipelineWith(device, vertex, kModernProgramSsaoBlur,
                                              SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, &multiply);
}

static SDL_GPUGraphicsPipeline **Slot(uint32_t i)
{
    SsaoState &s = s_ssao;
    return i == 0 ? &s.occlusion : i == 1 ? &s.blur : &s.apply;
}

// What is kept belongs to one device.
static void AdoptDevice(SDL_GPUDevice *device)
{
    if (s_ssao.device != device) {
        ModernSsaoDestroy();
    }
    s_ssao.device = device;
}

int ModernSsaoWarmPipeline(SDL_GPUDevice *device, uint32_t i)
{
    if (device == nullptr || i >= kModernSsaoPipelineCount) {
        return 0;
    }
    AdoptDevice(device);
    SDL_GPUGraphicsPipeline **pipeline = Slot(i);
    if (*pipeline != nullptr) {
        return 0;
    }
    SDL_GPUShader *vertex = ModernCreatePostVertexShader(device);
    if (vertex != nullptr) {
        *pipeline = MakePipeline(device, vertex, i);
        SDL_ReleaseGPUShader(device, vertex);
    }
    return 1;
}

int ModernSsaoCreate(SDL_GPUDevice *device, SDL_GPUShader *vertex, int32_t width, int32_t height)
{
    if (device == nullptr || width <= 0 || height <= 0) {
        ModernSsaoDestroy();
        return 0;
    }
    // Pipelines made ahead, or kept through a restart, stay.
    AdoptDevice(device);
    ModernSsaoReleaseTargets();
    SsaoState &s = s_ssao;
    s.width = width;
    s.height = height;
    for (uint32_t i = 0; i < kModernSsaoPipelineCount; i++) {
        if (*Slot(i) == nullptr) {
            *Slot(i) = MakePipeline(device, vertex, i);
        }
    }
    s.sampler = Tesk_CreateClampSampler_SDL3GPU(device, SDL_GPU_FILTER_NEAREST);
    s.raw = OcclusionTexture(device, width, height);
    s.blurred = OcclusionTexture(device, width, height);
    if (s.occlusion == nullptr || s.blur == nullptr || s.apply == nullptr || s.sampler == nullptr ||
        s.raw == nullptr || s.blurred == nullptr) {
        fprintf(stderr, "zorv-port: ambient occlusion setup failed: %s\n", SDL_GetError());
        ModernSsaoDestroy();
        return 0;
    }
    return 1;
}

int ModernSsaoReady(void)
{
    // Its pipelines may be made ahead; it is ready with its targets.
    return s_ssao.raw != nullptr ? 1 : 0;
}

void ModernSsaoApply(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                     const float projection[4])
{
    const SsaoState &s = s_ssao;
    if (!ModernSsaoReady() || cmd == nullptr || target == nullptr || depth == nullptr || projection == nullptr) {
        return;
    }
    const float texelX = 1.0f / (float)s.width, texelY = 1.0f / (float)s.height;
    SsaoUniforms u = {{projection[0], projection[1], projection[2], projection[3]},
                      {kSsaoRadius, kSsaoPower, kSsaoFadeStart, kSsaoFadeEnd},
                      {texelX, texelY, 0.0f, 0.0f}};
    const SDL_GPUTextureSamplerBinding fromDepth = {depth, s.sampler};
    ModernFullscreenPass(cmd, s.raw, false, s.occlusion, &fromDepth, 1, &u, sizeof u);
    u.screen[2] = texelX;
    const SDL_GPUTextureSamplerBinding horizontal[2] = {{s.raw, s.sampler}, {depth, s.sampler}};
    ModernFullscreenPass(cmd, s.blurred, false, s.blur, horizontal, 2, &u, sizeof u);
    u.screen[2] = 0.0f;
    u.screen[3] = texelY;
    const SDL_GPUTextureSamplerBinding vertical[2] = {{s.blurred, s.sampler}, {depth, s.sampler}};
    ModernFullscreenPass(cmd, target, true, s.apply, vertical, 2, &u, sizeof u);
}
