// The native GPU renderer's own state, shared by its files (resources,
// pipelines, buffers, texture cache) and read by its checks.
#pragma once

#include "modern/modern_native_gpu.h"
#include "modern/native_prepared_meshes.h"
#include "modern/native_textures.h"
#include "render/native_draw.h"
#include "render/render_snapshot.h"
#include "render/render_view.h"

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

struct RenderNativeMeshTemplateCache;

enum ModernNativePipeline {
    kNativeTexturedOpaque,
    kNativeTexturedTransparent,
    kNativeTexturedOpaqueDecal,
    kNativeTexturedTransparentDecal,
    kNativeColorOpaque,
    kNativeColorOpaqueDecal,
    kNativeSky,
    kNativeShadowDepth,
    kNativeShadowMasked,
    kNativeLampGlow,
    kNativePipelineCount,
};

enum : uint32_t {
    kNativeVertexCapacity = 2000000, // 1,000,000 for the main view and casters, as many for the mirror
    kNativeSpanCapacity = 32768,     // spans of each view
    kNativeBufferStartBytes = 65536,
    kNativeBufferMaxBytes = kNativeVertexCapacity * (uint32_t)sizeof(RenderNativeVertex),
    kNativeWorldIndexBytes = 8000000,
    kNativeGeometryLimit = 512,
    kNativeWorldVertexLimit = 1000000,
};

constexpr float kNativeInitialAspect = 4.0f / 3.0f; // remembered until a world is prepared

struct ModernNativeGpuState {
    SDL_GPUDevice *device; // the front end's, borrowed
    int32_t ready;
    SDL_GPUSampler *sampler;      // material textures
    SDL_GPUSampler *largeSampler; // material textures larger than a source's (ModernNativeTextureSampler)
    SDL_GPUSampler *skySampler;
    SDL_GPUSampler *shadowSampler;
    SDL_GPUTexture *shadowTexture; // 2 x 2 cascade tiles
    int32_t shadowTile;            // one tile's side; 0 shadows off
    SDL_GPUBuffer *vertexBuffer;
    uint32_t vertexBufferBytes;
    SDL_GPUTransferBuffer *vertexTransfer;
    uint32_t vertexTransferBytes;
    SDL_GPUBuffer *worldIndexBuffer; // only with a world vertex limit
    int32_t worldGeometryUploaded;   // cleared when the vertex buffer is replaced
    RenderNativeVertex *vertices;
    RenderNativeDraw *spans;
    RenderNativeDraw *mirrorSpans;
    RenderNativeMeshTemplateCache *meshTemplates;

    // Settings fixed at initialisation.
    int32_t textureFilter;
    int32_t cpuFogReference;
    int32_t cpuGeometryReference; // templates off
    int32_t residentGeometryEnabled;
    int32_t residentGeometryLimit;
    int32_t worldVertexLimit; // 0: no world index buffer
    int32_t performanceTrace;
    int32_t keepMainDepth;

    // World preparation: the world last prepared and what it gave.
    RenderWorldSnapshot ownedWorld;
    const RenderWorld *world; // &ownedWorld.world once a preparation succeeded
    uint32_t worldSpotLights; // the given world's own, in front of the car lamps added to the copy
    int64_t worldFrame;       // -1: none
    float aspect;             // 4/3 until a world was prepared
    ModernPreparedMeshes preparedMeshes;
    uint32_t vertexCount;      // main view, then casters
    uint32_t spanCount;        // main spans followed by caster spans
    uint32_t visibleSpanCount; // main spans only
    uint32_t mirrorVertexCount;
    uint32_t mirrorSpanCount;
    uint32_t uploadVertexCount; // main and mirror vertices after view sharing
    RenderShadowCascades shadowCascades;
    int32_t haveShadowMap;
    int32_t completeWorld;

    // From here on, the pipelines, the texture cache and the asset
    // identity it belongs to: a shutdown that keeps them (a restart of the
    // presentation on the same device) leaves these fields for the next
    // init.
    SDL_GPUDevice *textureDevice; // the device the pipelines and cached textures belong to
    SDL_GPUGraphicsPipeline *pipelines[kNativePipelineCount];
    // Texture cache: an entry's number is its key's position in the index.
    ModernNativeTexture textures[kTextureCacheCapacity];
    ModernTextureIndex textureIndex;
    SDL_GPUTransferBuffer *pendingUploads[kTextureCacheCapacity];
    uint32_t pendingUploadCount;
    uint32_t textureWarmCursor;
    uint64_t loadSpentNs; // this draw set's time loading new keys
    uint64_t lastLoadNs;  // the last load's time: what the next is expected to take
    uint64_t trackRevision;
    uint64_t assetGeneration;
    int32_t assetIdentityKnown; // 0: the revision and generation above are none
};

extern ModernNativeGpuState g_NativeGpu;
const ModernNativeGpuState *ModernNativeGpuStateForChecks(void);

// The settings fixed at initialisation, read into g_NativeGpu; prints the
// fog line.
void ModernNativeReadSettings(void);
// The sampler a cached texture is drawn with: a texture larger than a
// source's (a mod's override), uploaded with levels down to a source's
// coarsest side, is read trilinearly without anisotropy. The software
// driver's anisotropic read costs with the texels a footprint covers: a
// 4,096-pixel course, minified where its 256-pixel source is magnified,
// made a race 1.5 times as slow with four levels and over 3 times with
// eight. Read trilinearly through its own levels it costs no more than the
// source, and it is as sharp where it is near.
SDL_GPUSampler *ModernNativeTextureSampler(const ModernNativeTexture *entry);

static_assert((int)kNativePipelineCount == (int)kModernNativePipelineCount, "one count for the front end's warm-up");

// The pipelines in [first, end) that are missing, made for the device
// (each program once); null where one cannot be made.
void ModernNativeCreatePipelines(SDL_GPUDevice *device, SDL_GPUGraphicsPipeline *pipelines[kNativePipelineCount],
                                 uint32_t first, uint32_t end);
void ModernNativeReleasePipelines(SDL_GPUDevice *device, SDL_GPUGraphicsPipeline *pipelines[kNativePipelineCount]);

// The size a buffer of `current` bytes grows to for `required`: doubling
// from 65,536, and the maximum in place of a doubling past half of it; 0
// above the maximum.
uint32_t ModernNativeGrowSize(uint32_t current, uint32_t required);
// 1 when the vertex buffer holds at least bytes (grown as needed).
int ModernNativeReserveVertices(uint32_t bytes);
// A pointer into the staging buffer mapped with cycling, holding at least
// bytes; null for 0, above the maximum, or when it cannot be made.
void *ModernNativeMapVertexUpload(uint32_t bytes);
// The starting buffers, and the world index buffer with a world vertex
// limit; 0 when one cannot be made.
int ModernNativeCreateBuffers(void);
// Releases the buffers.
void ModernNativeReleaseBuffers(SDL_GPUDevice *device);
// Frees the prepared world's copy and its meshes table; nothing stays
// prepared.
void ModernNativeReleasePrepared(void);
// Drops what the draw sets keep across frames and derive from assets: the
// sky texture and its identity, the world geometry pack and every resident
// template geometry.
void ModernNativeReleaseAssetGeometry(void);
