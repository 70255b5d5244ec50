// What the native renderer's drawing keeps beside the GPU objects: each
// span's geometry binding, the template geometry kept resident, the world
// geometry pack and its GPU copy, the sky texture, the per-set materials
// and bind state, and the statistics the traces print. Shared by the
// upload, draw set, shadow and sky files.
#pragma once

#include "modern/modern_native_local.h"
#include "modern/native_draw_rules.h"
#include "render/geometry_pack.h"
#include "render/native_mesh_template.h"

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

enum : uint32_t {
    kNativeWorldRangeCapacity = 2 * kNativeSpanCapacity, // main and mirror spans
    kNativeWorldIndexCapacity = kNativeWorldIndexBytes / 4,
    kNativePendingLimit = kTextureCacheCapacity,
    kNativeSkyRetrySets = 30, // a gradient sky tries its image again after this many sets
    kNativePrewarmEntries = 64,
    kNativePrewarmRequests = 2,
    kNativePrewarmBudgetNs = 1499999,
};

// A template's vertices on the GPU, packed with indices when that is smaller.
struct ModernNativeResidentGeometry {
    const RenderNativeMeshTemplate *handle;
    SDL_GPUBuffer *vertices;
    SDL_GPUBuffer *indices; // null: the template's vertices as they are
};

// The sky texture and what it was made for. The layout bytes count only
// with a panorama.
struct ModernNativeSky {
    SDL_GPUTexture *texture;
    uint32_t assetId;
    uint32_t row;
    uint8_t hasPanorama;
    SkyPanoramaLayout layout;
    int32_t panoramaLoaded;
    int32_t retry; // sets a gradient is kept before the image is tried again
};

// Buffers bound in one pass, the last local placement pushed and the
// counters the traces print.
struct ModernNativeBindState {
    SDL_GPUCommandBuffer *cmd; // the uniforms are pushed to it
    SDL_GPUBuffer *vertexBuffer;
    SDL_GPUBuffer *indexBuffer;
    const RenderNativeDraw *lastLocal; // null: the zero placement is in force
    uint32_t geometryBinds;
    uint32_t indexBinds;
    uint32_t localUniforms;
};

struct ModernNativeShadowStats {
    uint64_t frame;
    uint32_t spans, casters, draws, masked, culled;
    uint32_t geometryBinds, localUniforms, indexBinds;
};

// One set's draw counts, for the traces and the benchmark.
struct ModernNativeSetStats {
    uint32_t draws, vertices;
    uint32_t geometryBinds, indexBinds, localUniforms;
    uint32_t pipelineBinds, materialPushes, instancePushes;
};

struct ModernNativeDrawState {
    ModernNativeGeometryBinding mainGeometry[kNativeSpanCapacity];
    ModernNativeGeometryBinding mirrorGeometry[kNativeSpanCapacity];
    ModernNativeDrawMaterial materials[kNativeSpanCapacity]; // of the set being drawn

    ModernNativeResidentGeometry resident[kNativeGeometryLimit];
    uint32_t residentCount;
    RenderGeometryPack templatePack; // scratch for packing one template

    RenderGeometryPackRange ranges[kNativeWorldRangeCapacity];
    uint32_t rangeCount;
    RenderGeometryPack worldPack;
    uint64_t uploadedGeneration;
    uint32_t uploadedKept; // pool vertices whose GPU copy stays valid
    // g_NativeGpu.worldGeometryUploaded tells whether the copy is valid.

    ModernNativeSky sky;

    int32_t geometryUploaded; // this frame's upload succeeded
    int32_t mirrorCourse;     // the presented frame shows the course flipped
    uint32_t uploadBytes;     // this frame's
    ModernNativeShadowStats shadow;
    ModernNativeSetStats mainStats, mirrorStats;

    int32_t settingsRead;
    int32_t assetTrace;
    int32_t unbatched;
    int32_t prewarm;
};

extern ModernNativeDrawState g_NativeDraw;

// Releases everything the drawing keeps (at shutdown).
void ModernNativeDrawRelease(void);
// Reads the drawing's diagnostic settings once.
void ModernNativeDrawSettings(void);

// Uploads the frame's geometry and fills every span's binding; 0 abandons
// the frame's native drawing.
int ModernNativeUploadGeometry(SDL_GPUCommandBuffer *cmd);
// Releases the resident template geometry and the world pack.
void ModernNativeReleaseGeometry(void);

// Binds a span's buffers (counting the binds) and pushes its local
// placement when it changes.
void ModernNativeBindGeometry(SDL_GPURenderPass *pass, const RenderNativeDraw *span,
                              const ModernNativeGeometryBinding *binding, ModernNativeBindState *state);
// One draw call of count vertices from the binding's first.
void ModernNativeIssueDraw(SDL_GPURenderPass *pass, const ModernNativeGeometryBinding *binding, uint32_t count);
// The zero placement: vertices already in world space.
void ModernNativePushWorldPlacement(SDL_GPUCommandBuffer *cmd);

// The shadow atlas of the prepared world.
void ModernNativeDrawShadowMap(SDL_GPUCommandBuffer *cmd);

// Makes the sky texture match the camera's sky, before the set's render
// pass: 1 ready, 0 when the set cannot be drawn this frame, -1 when only
// the sky is left out.
int ModernNativeSkyPrepare(SDL_GPUCommandBuffer *cmd, const RenderCamera *camera);
void ModernNativeSkyRelease(void);

// A staging buffer for the frame's submission; 0 when the list is full.
int ModernNativeAddPending(SDL_GPUTransferBuffer *staging);
