// The frame resources: the main and mirror targets with their depths, the
// 2D replay's pipelines, buffers and batch arrays, in the modern
// presentation the native GPU renderer, and the frame history ring. Made
// by the first present that needs them, for the settings in force; any
// failure destroys them all and the next present tries again. Their
// pipelines are mostly made ahead (modern_pipelines.cpp) and kept through a
// restart of the presentation.
#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_post.h"
#include "port/base/runtime_config.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>

#include <stdio.h>

#include <initializer_list>

constexpr uint32_t kVertexBufferBytes = kOverlayVertexCapacity * sizeof(OverlayVertex); // 16,000,000

static SDL_GPUTexture *ColourTarget(SDL_GPUDevice *device, int32_t width, int32_t height)
{
    return Tesk_CreateTexture2D_SDL3GPU(device, (uint32_t)width, (uint32_t)height,
                                        SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                        SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
}

static SDL_GPUTexture *DepthTarget(SDL_GPUDevice *device, int32_t width, int32_t height, bool sampled)
{
    const SDL_GPUTextureUsageFlags usage =
        SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET | (sampled ? SDL_GPU_TEXTUREUSAGE_SAMPLER : 0);
    if (!SDL_GPUTextureSupportsFormat(device, SDL_GPU_TEXTUREFORMAT_D32_FLOAT, SDL_GPU_TEXTURETYPE_2D, usage)) {
        SDL_SetError("32-bit float depth is not supported");
        return nullptr;
    }
    return Tesk_CreateTexture2D_SDL3GPU(device, (uint32_t)width, (uint32_t)height, usage,
                                        SDL_GPU_TEXTUREFORMAT_D32_FLOAT);
}

static bool Complete(const ModernRenderer &m)
{
    return m.mainTarget != nullptr && m.mainDepth != nullptr && m.mirrorTarget != nullptr &&
           m.mirrorDepth != nullptr && m.overlay.pipelines[0] != nullptr && m.batches.vertices != nullptr;
}

static void Fail(void)
{
    ModernRenderer &m = g_Modern;
    if (!m.setupFailureReported) {
        fprintf(stderr, "zorv-port: modern renderer resource setup failed: %s\n", SDL_GetError());
        m.setupFailureReported = 1;
    }
    ModernDestroyFrameResources(0);
}

int ModernCreateFrameResources(void)
{
    ModernRenderer &m = g_Modern;
    SDL_GPUDevice *device = m.device;
    if (device == nullptr) {
        return 0;
    }
    if (m.resourcesReady) {
        return 1;
    }
    m.size = ModernFrameSizeFor(m.config.internal_scale, m.config.aspect);
    const ModernFrameSize &s = m.size;
    m.mainTarget = ColourTarget(device, s.width, s.height);
    m.mainDepth = DepthTarget(device, s.width, s.height, true);
    m.mirrorTarget = ColourTarget(device, s.mirrorWidth, s.mirrorHeight);
    m.mirrorDepth = DepthTarget(device, s.mirrorWidth, s.mirrorHeight, false);
    if (!ModernOverlayGpuCreate(device, &m.overlay, kVertexBufferBytes) ||
        !ModernOverlayBatchesAllocate(&m.batches, kOverlayVertexCapacity, kOverlayBatchCapacity)) {
        Fail();
        return 0;
    }
    if (m.enabled && !ModernNativeGpuInit(device, m.config.texture_filter, ModernShadowTile(m.config.shadows))) {
        Fail();
        return 0;
    }
    m.nativeGpuReady = m.enabled;
    ModernHistoryCreate();
    // Each effect turns itself off when it cannot be made; the frame goes on.
    if (m.config.post) {
        ModernEnablePost();
    }
    if (m.config.ssao) {
        ModernEnableSsao();
    } else {
        ModernNativeGpuKeepDepth(0); // a wish left from before a restart
    }
    if (m.config.grading) {
        ModernEnableGrading();
    }
    ModernPostDropUnused();
    if (!Complete(m)) {
        Fail();
        return 0;
    }
    m.resourceGeneration++;
    m.resourcesReady = 1;
    m.setupFailureReported = 0;
    ModernQualityRefresh();
    fprintf(stderr, "zorv-port: %s renderer target %dx%d\n", m.enabled ? "modern" : "classic", s.width, s.height);
    if (RuntimeConfigEnabled("diagnostics.renderer_lifecycle")) {
        fprintf(stderr, "zorv-port: modern resources created generation=%u size=%dx%d\n", m.resourceGeneration,
                s.width, s.height);
    }
    return 1;
}

// Part of the frame resources' release: what this file made.
void ModernReleaseFrameTargets(int32_t keepPipelines)
{
    ModernRenderer &m = g_Modern;
    SDL_GPUDevice *device = m.device;
    for (SDL_GPUTexture **texture : {&m.mainTarget, &m.mainDepth, &m.mirrorTarget, &m.mirrorDepth}) {
        if (device != nullptr && *texture != nullptr) {
            SDL_ReleaseGPUTexture(device, *texture);
        }
        *texture = nullptr;
    }
    ModernOverlayGpuRelease(device, &m.overlay, keepPipelines);
    ModernOverlayBatchesRelease(&m.batches);
    ModernPostRelease(keepPipelines);
    ModernHistoryRelease();
}
