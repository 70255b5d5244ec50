// The native renderer's GPU objects for one device: settings fixed at
// start, pipelines, samplers, the shadow atlas, buffers and the CPU arrays
// the frame's vertices and spans are built into. Everything is made at once
// so that a device that refuses any of it is known before the first frame;
// the pipelines, the slow part, may have been made ahead (the front end's
// warm-up) and are kept, like the textures, across a restart.
#include "modern/modern_assets.h"
#include "modern/modern_native_draw_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_native_local.h"
#include "port/base/runtime_config.h"
#include "render/native_mesh_template.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <type_traits>

ModernNativeGpuState g_NativeGpu;

void ModernNativeReadSettings(void)
{
    ModernNativeGpuState &n = g_NativeGpu;
    const char *fog = SDL_getenv("ZORV_PORT_NATIVE_CPU_FOG");
    n.cpuFogReference = fog != nullptr && strcmp(fog, "1") == 0;
    n.cpuGeometryReference = RuntimeConfigEnabled("diagnostics.modern_uncached_geometry");
    n.residentGeometryEnabled = !RuntimeConfigEnabled("diagnostics.modern_cpu_geometry");
    n.residentGeometryLimit =
        RuntimeConfigInt("diagnostics.modern_geometry_limit", kNativeGeometryLimit, 0, kNativeGeometryLimit);
    n.worldVertexLimit = !n.residentGeometryEnabled || n.cpuFogReference
                             ? 0
                             : RuntimeConfigInt("diagnostics.modern_world_vertex_limit", kNativeWorldVertexLimit, 0,
                                                kNativeWorldVertexLimit);
    n.performanceTrace = RuntimeConfigEnabled("diagnostics.performance_trace");
    fprintf(stderr, "zorv-port: native fog=%s\n", n.cpuFogReference ? "cpu-reference" : "gpu");
}

SDL_GPUSamplerCreateInfo ModernNativeMaterialSamplerInfo(int32_t textureFilter)
{
    // Linear filtering reads every uploaded level (a source texture has
    // four, a larger one as many as reach a source's coarsest side) with
    // anisotropy; nearest filtering stays on the sharpest level's texels.
    const bool linear = textureFilter != 0;
    SDL_GPUSamplerCreateInfo info = {};
    info.min_filter = info.mag_filter = linear ? SDL_GPU_FILTER_LINEAR : SDL_GPU_FILTER_NEAREST;
    info.mipmap_mode = linear ? SDL_GPU_SAMPLERMIPMAPMODE_LINEAR : SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    info.address_mode_u = info.address_mode_v = info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.min_lod = 0.0f;
    info.max_lod = (float)(kTextureUploadLevelsMost - 1);
    info.enable_anisotropy = linear;
    info.max_anisotropy = linear ? 8.0f : 1.0f; // the material programs' kNativeAnisotropy
    return info;
}

static void CreateSamplers(ModernNativeGpuState &n)
{
    SDL_GPUSamplerCreateInfo info = ModernNativeMaterialSamplerInfo(n.textureFilter);
    n.sampler = SDL_CreateGPUSampler(n.device, &info);
    info.enable_anisotropy = false;
    info.max_anisotropy = 1.0f;
    n.largeSampler = SDL_CreateGPUSampler(n.device, &info);
    // The sky panorama wraps round the horizon.
    info = {};
    info.min_filter = info.mag_filter = SDL_GPU_FILTER_NEAREST;
    info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    info.address_mode_u = SDL_GPU_SAMPLERADDRESSMODE_REPEAT;
    info.address_mode_v = info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    n.skySampler = SDL_CreateGPUSampler(n.device, &info);
    // Depth comparison in the sampler: hardware percentage-closer filtering.
    info = {};
    info.min_filter = info.mag_filter = SDL_GPU_FILTER_LINEAR;
    info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    info.address_mode_u = info.address_mode_v = info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    info.enable_compare = true;
    info.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    n.shadowSampler = SDL_CreateGPUSampler(n.device, &info);
}

// Four cascade tiles in a 2 x 2 grid; a 2 x 2 texel stand-in without shadows
// so the programs always have something bound.
static SDL_GPUTexture *CreateShadowAtlas(SDL_GPUDevice *device, int32_t tile)
{
    SDL_GPUTextureCreateInfo info = {};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = SDL_GPU_TEXTUREFORMAT_D32_FLOAT;
    info.usage = SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET | SDL_GPU_TEXTUREUSAGE_SAMPLER;
    info.width = info.height = tile > 0 ? 2u * (uint32_t)tile : 2u;
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    info.sample_count = SDL_GPU_SAMPLECOUNT_1;
    return SDL_CreateGPUTexture(device, &info);
}

static int AllocateArrays(ModernNativeGpuState &n)
{
    // Untouched pages cost nothing until a world is built into them.
    n.vertices = (RenderNativeVertex *)malloc((size_t)kNativeVertexCapacity * sizeof(RenderNativeVertex));
    n.spans = (RenderNativeDraw *)malloc((size_t)kNativeSpanCapacity * sizeof(RenderNativeDraw));
    n.mirrorSpans = (RenderNativeDraw *)malloc((size_t)kNativeSpanCapacity * sizeof(RenderNativeDraw));
    if (n.vertices == nullptr || n.spans == nullptr || n.mirrorSpans == nullptr) {
        SDL_SetError("out of memory for the native vertex arrays");
        return 0;
    }
    return 1;
}

static int Complete(const ModernNativeGpuState &n)
{
    for (SDL_GPUGraphicsPipeline *pipeline : n.pipelines) {
        if (pipeline == nullptr) {
            return 0;
        }
    }
    return n.sampler != nullptr && n.largeSampler != nullptr && n.skySampler != nullptr && n.shadowSampler != nullptr &&
           n.shadowTexture != nullptr && n.vertices != nullptr;
}

static_assert(std::is_standard_layout_v<ModernNativeGpuState>, "the kept fields are found by their offset");

// The pipelines and textures released and every kept field cleared with
// them.
static void DropKept(ModernNativeGpuState &n)
{
    ModernNativeReleasePipelines(n.textureDevice != nullptr ? n.textureDevice : n.device, n.pipelines);
    ModernNativeGpuClearTextures();
    const size_t kept = offsetof(ModernNativeGpuState, textureDevice);
    memset((char *)&n + kept, 0, sizeof(n) - kept);
}

// What is kept belongs to one device; another one's is let go first.
static void AdoptDevice(ModernNativeGpuState &n, SDL_GPUDevice *device)
{
    if (n.textureDevice != device) {
        DropKept(n);
    }
    n.textureDevice = device;
}

int ModernNativeWarmPipeline(SDL_GPUDevice *device, uint32_t index)
{
    ModernNativeGpuState &n = g_NativeGpu;
    // Running on another device, the renderer's init decides what is kept.
    if (device == nullptr || index >= kNativePipelineCount || (n.device != nullptr && n.device != device)) {
        return 0;
    }
    AdoptDevice(n, device);
    if (n.pipelines[index] != nullptr) {
        return 0;
    }
    ModernNativeCreatePipelines(device, n.pipelines, index, index + 1);
    return 1;
}

int ModernNativeGpuInit(SDL_GPUDevice *device, int32_t textureFilter, int32_t shadowTile)
{
    if (!ModernAssetsReady()) {
        return 0;
    }
    ModernNativeGpuShutdownKeepingTextures();
    ModernNativeGpuState &n = g_NativeGpu;
    AdoptDevice(n, device);
    n.device = device;
    n.textureFilter = textureFilter;
    ModernNativeReadSettings();
    // Those made ahead or kept from before a restart are used as they are.
    ModernNativeCreatePipelines(device, n.pipelines, 0, kNativePipelineCount);
    const int buffers = ModernNativeCreateBuffers();
    CreateSamplers(n);
    // A device without the lamp glow is refused quietly.
    if (n.pipelines[kNativeLampGlow] == nullptr) {
        ModernNativeGpuShutdown();
        return 0;
    }
    n.shadowTile = shadowTile > 0 ? shadowTile : 0;
    n.shadowTexture = CreateShadowAtlas(device, n.shadowTile);
    const int arrays = AllocateArrays(n);
    if (!buffers || !arrays || !Complete(n)) {
        fprintf(stderr, "zorv-port: native GPU setup failed: %s\n", SDL_GetError());
        ModernNativeGpuShutdown();
        return 0;
    }
    n.ready = 1;
    fprintf(stderr, "zorv-port: native GPU pipeline ready\n");
    return 1;
}

void ModernNativeGpuShutdownKeepingTextures(void)
{
    ModernNativeGpuState &n = g_NativeGpu;
    SDL_GPUDevice *device = n.device;
    ModernNativeDrawRelease();
    // The staging buffers of the last frames' loads go; the textures they
    // filled stay.
    if (device != nullptr) {
        ModernNativeTextureStreamDrop();
        ModernNativeReleasePendingUploads();
    }
    ModernNativeReleaseBuffers(device);
    if (device != nullptr) {
        for (SDL_GPUSampler *sampler : {n.sampler, n.largeSampler, n.skySampler, n.shadowSampler}) {
            if (sampler != nullptr) {
                SDL_ReleaseGPUSampler(device, sampler);
            }
        }
        if (n.shadowTexture != nullptr) {
            SDL_ReleaseGPUTexture(device, n.shadowTexture);
        }
    }
    free(n.vertices);
    free(n.spans);
    free(n.mirrorSpans);
    RenderNativeMeshTemplateCacheRelease(&n.meshTemplates);
    ModernNativeReleasePrepared();
    // Whether to keep the main depth is the front end's wish, not a device
    // object: it outlives a re-initialisation.
    const int32_t keepMainDepth = n.keepMainDepth;
    memset(&n, 0, offsetof(ModernNativeGpuState, textureDevice));
    n.keepMainDepth = keepMainDepth;
    n.worldFrame = -1;
    n.aspect = kNativeInitialAspect;
}

void ModernNativeGpuShutdown(void)
{
    ModernNativeGpuShutdownKeepingTextures();
    DropKept(g_NativeGpu);
}

void ModernNativeGpuKeepDepth(int32_t keep)
{
    g_NativeGpu.keepMainDepth = keep != 0;
}

const ModernNativeGpuState *ModernNativeGpuStateForChecks(void)
{
    return &g_NativeGpu;
}
