// The replay's batches on the GPU: two pipelines that differ only in their
// blend (destination plus or minus a premultiplied source), drawing over
// the main target with its depth attached but never tested or written.
#include "modern/modern_overlay.h"
#include "modern/modern_pipelines.h"
#include "modern/shader_code.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_gpu.h>

#include <string.h>

MODERN_SHADER_DATA(modern_vert)
MODERN_SHADER_DATA(modern_frag)

static const ModernShaderCode kOverlayVertex = MODERN_SHADER_ROW(modern_vert, "vs_main", VERTEX, 0, 0);
static const ModernShaderCode kOverlayFragment = MODERN_SHADER_ROW(modern_frag, "fs_main", FRAGMENT, 1, 0);

// Six attributes read from one interleaved buffer at the byte offsets shown, in locations 0 to 5:
// four floats of position, two floats of texture coordinates, four bytes of colour and three
// 32-bit words. The stride is sizeof(OverlayVertex), so these offsets must follow that struct's
// layout.
static const SDL_GPUVertexAttribute kOverlayAttributes[] = {
    {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4, 0},
    {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 16},
    {2, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4, 24},
    {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_UINT, 28},
    {4, 0, SDL_GPU_VERTEXELEMENTFORMAT_UINT, 32},
    {5, 0, SDL_GPU_VERTEXELEMENTFORMAT_UINT, 36},
};

// subtract picks one of the two blend states. Everything else is the same for both pipelines,
// including the R8G8B8A8 colour and D32 depth formats that the render pass's textures must match.
static SDL_GPUGraphicsPipeline *CreatePipeline(SDL_GPUDevice *device, SDL_GPUShader *vertex, SDL_GPUShader *fragment,
                                               bool subtract)
{
    SDL_GPUColorTargetDescription target = {};
    target.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    target.blend_state = Tesk_ConsoleBlend_SDL3GPU(subtract);
    const SDL_GPUVertexBufferDescription buffer = {0, sizeof(OverlayVertex), SDL_GPU_VERTEXINPUTRATE_VERTEX, 0};
    SDL_GPUGraphicsPipelineCreateInfo info = {};
    info.vertex_shader = vertex;
    info.fragment_shader = fragment;
    info.vertex_input_state.vertex_buffer_descriptions = &buffer;
    info.vertex_input_state.num_vertex_buffers = 1;
    info.vertex_input_state.vertex_attributes = kOverlayAttributes;
    info.vertex_input_state.num_vertex_attributes = SDL_arraysize(kOverlayAttributes);
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
    info.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
    // A compare of ALWAYS with writes off means the depth attachment never rejects a fragment and
    // is never changed.
    info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_ALWAYS;
    info.depth_stencil_state.enable_depth_test = true;
    info.depth_stencil_state.enable_depth_write = false;
    info.target_info.color_target_descriptions = &target;
    info.target_info.num_color_targets = 1;
    info.target_info.has_depth_stencil_target = true;
    info.target_info.depth_stencil_format = SDL_GPU_TEXTUREFORMAT_D32_FLOAT;
    return ModernCreateGraphicsPipeline(device, &info);
}

// Pipeline i (normal or subtractive) with programs of its own.
static SDL_GPUGraphicsPipeline *MakePipeline(SDL_GPUDevice *device, uint32_t i)
{
    SDL_GPUShader *vertex = ModernShaderCodeCreate(device, kOverlayVertex);
    SDL_GPUShader *fragment = ModernShaderCodeCreate(device, kOverlayFragment);
    // The pipeline is not created if either program failed. The programs are released right after,
    // since an SDL GPU pipeline no longer needs them once made.
    SDL_GPUGraphicsPipeline *pipeline =
        vertex != nullptr && fragment != nullptr ? CreatePipeline(device, vertex, fragment, i == 1) : nullptr;
    if (vertex != nullptr) {
        SDL_ReleaseGPUShader(device, vertex);
    }
    if (fragment != nullptr) {
        SDL_ReleaseGPUShader(device, fragment);
    }
    return pipeline;
}

// Clears *gpu first and frees from a copy, so the struct ends empty even when device is null. With
// keepPipelines nonzero, the two pipelines are put back instead of freed, for a later
// ModernOverlayGpuCreate to reuse.
void ModernOverlayGpuRelease(SDL_GPUDevice *device, OverlayGpu *gpu, int32_t keepPipelines)
{
    const OverlayGpu old = *gpu;
    *gpu = OverlayGpu{};
    if (device == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < 2; i++) {
        if (keepPipelines) {
            gpu->pipelines[i] = old.pipelines[i];
        } else if (old.pipelines[i] != nullptr) {
            SDL_ReleaseGPUGraphicsPipeline(device, old.pipelines[i]);
        }
    }
    if (old.sampler != nullptr) {
        SDL_ReleaseGPUSampler(device, old.sampler);
    }
    if (old.vertices != nullptr) {
        SDL_ReleaseGPUBuffer(device, old.vertices);
    }
    if (old.upload != nullptr) {
        SDL_ReleaseGPUTransferBuffer(device, old.upload);
    }
}

// Returns 0 for a null device, an index other than 0 or 1, or a pipeline already present. A return
// of 1 only means creation was tried; the pointer shows whether it worked.
int ModernOverlayGpuWarmPipeline(SDL_GPUDevice *device, OverlayGpu *gpu, uint32_t i)
{
    if (device == nullptr || i > 1 || gpu->pipelines[i] != nullptr) {
        return 0;
    }
    gpu->pipelines[i] = MakePipeline(device, i);
    return 1;
}

// vertexBytes sizes both the GPU vertex buffer and its upload buffer. On any failure everything,
// pipelines included, is released and 0 is returned.
int ModernOverlayGpuCreate(SDL_GPUDevice *device, OverlayGpu *gpu, uint32_t vertexBytes)
{
    // Pipelines made ahead, or kept through a restart, stay.
    for (uint32_t i = 0; i < 2; i++) {
        ModernOverlayGpuWarmPipeline(device, gpu, i);
    }
    SDL_GPUSamplerCreateInfo sampler = {}; // nearest, repeating
    gpu->sampler = SDL_CreateGPUSampler(device, &sampler);
    SDL_GPUBufferCreateInfo buffer = {};
    buffer.usage = SDL_GPU_BUFFERUSAGE_VERTEX;
    buffer.size = vertexBytes;
    gpu->vertices = SDL_CreateGPUBuffer(device, &buffer);
    SDL_GPUTransferBufferCreateInfo upload = {};
    upload.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    upload.size = vertexBytes;
    gpu->upload = SDL_CreateGPUTransferBuffer(device, &upload);
    gpu->vertexBytes = vertexBytes;
    if (gpu->pipelines[0] == nullptr || gpu->pipelines[1] == nullptr || gpu->sampler == nullptr ||
        gpu->vertices == nullptr || gpu->upload == nullptr) {
        ModernOverlayGpuRelease(device, gpu, 0);
        return 0;
    }
    return 1;
}

// The last frame's copy may still be running on the GPU: both the mapping
// and the upload cycle their buffers.
int ModernOverlayGpuUpload(SDL_GPUDevice *device, SDL_GPUCommandBuffer *cmd, OverlayGpu *gpu,
                           const OverlayBatchList *list)
{
    // Computed in 64 bits so that a large vertex count cannot wrap. An empty list uploads nothing
    // and still succeeds.
    const uint64_t bytes = (uint64_t)list->vertexCount * sizeof(OverlayVertex);
    if (bytes == 0) {
        return 1;
    }
    // A list larger than the buffers made in ModernOverlayGpuCreate is refused whole, not cut
    // short.
    if (bytes > gpu->vertexBytes) {
        return 0;
    }
    void *mapped = SDL_MapGPUTransferBuffer(device, gpu->upload, true);
    if (mapped == nullptr) {
        return 0;
    }
    memcpy(mapped, list->vertices, (size_t)bytes);
    SDL_UnmapGPUTransferBuffer(device, gpu->upload);
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    if (pass == nullptr) {
        return 0;
    }
    const SDL_GPUTransferBufferLocation from = {gpu->upload, 0};
    // Only the bytes in use are copied, always to the start of the vertex buffer, matching the
    // batches' firstVertex counting from zero.
    const SDL_GPUBufferRegion to = {gpu->vertices, 0, (uint32_t)bytes};
    SDL_UploadToGPUBuffer(pass, &from, &to, true);
    SDL_EndGPUCopyPass(pass);
    return 1;
}

// Scissors must lie inside the target: one that is set is clamped to it,
// and one that becomes empty drops its batch.
static bool ClampedScissor(const OverlayBatch &batch, const OverlayPassTarget &target, SDL_Rect *rect)
{
    // Without a scissor the whole target is used. For example, with a 640 x 480 target and a
    // scissor at x -10 with width 100, x0 is 0 and x1 is 90, giving width 90. A scissor starting
    // past the right edge gets a width of zero or less and is dropped.
    if (!batch.hasScissor) {
        *rect = SDL_Rect{0, 0, target.width, target.height};
        return true;
    }
    const int32_t x0 = batch.scissorX > 0 ? batch.scissorX : 0;
    const int32_t y0 = batch.scissorY > 0 ? batch.scissorY : 0;
    int64_t x1 = (int64_t)batch.scissorX + batch.scissorWidth, y1 = (int64_t)batch.scissorY + batch.scissorHeight;
    x1 = x1 < target.width ? x1 : target.width;
    y1 = y1 < target.height ? y1 : target.height;
    *rect = SDL_Rect{x0, y0, (int)(x1 - x0), (int)(y1 - y0)};
    return rect->w > 0 && rect->h > 0;
}

static void DrawLayers(SDL_GPURenderPass *pass, const OverlayGpu *gpu, const OverlayBatchList *list,
                       const OverlayPassTarget &target, uint8_t group, uint32_t layerMask,
                       SDL_GPUGraphicsPipeline **bound)
{
    // Skips batches of other groups, layers not in layerMask, empty batches (including those whose
    // push was refused) and batches whose clamped scissor is empty.
    for (uint32_t i = 0; i < list->batchCount; i++) {
        const OverlayBatch &batch = list->batches[i];
        SDL_Rect scissor;
        if (batch.group != group || batch.vertexCount == 0 || (layerMask & (1u << batch.layer)) == 0 ||
            !ClampedScissor(batch, target, &scissor)) {
            continue;
        }
        // Any nonzero pipeline value selects index 1, the pipeline MakePipeline built with
        // subtract set.
        SDL_GPUGraphicsPipeline *pipeline = gpu->pipelines[batch.pipeline != 0 ? 1 : 0];
        // *bound is shared across the DrawLayers calls of one pass, so the second call does not
        // rebind the pipeline the first one left bound.
        if (pipeline != *bound) {
            SDL_BindGPUGraphicsPipeline(pass, pipeline);
            *bound = pipeline;
        }
        // Set for every batch, because neighbouring batches may differ only in their scissor.
        SDL_SetGPUScissor(pass, &scissor);
        // firstVertex indexes the buffer filled by ModernOverlayGpuUpload, so that upload must be
        // recorded before this pass in the command buffer.
        SDL_DrawGPUPrimitives(pass, batch.vertexCount, 1, batch.firstVertex, 0);
    }
}

void ModernRenderOverlaySelection(SDL_GPUCommandBuffer *cmd, const OverlayGpu *gpu, const OverlayBatchList *list,
                                  const OverlayPassTarget *target, uint8_t group, uint32_t layerMask, int clear,
                                  const float clearColour[3], int32_t classic)
{
    SDL_GPUColorTargetInfo colour = {};
    colour.texture = target->colour;
    // clear chooses whether the colour target starts from clearColour or keeps what earlier passes
    // drew. Depth is always cleared to 1 and discarded.
    colour.load_op = clear ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_LOAD;
    colour.store_op = SDL_GPU_STOREOP_STORE;
    colour.clear_color = SDL_FColor{clearColour[0], clearColour[1], clearColour[2], 1.0f};
    SDL_GPUDepthStencilTargetInfo depth = {};
    depth.texture = target->depth;
    depth.load_op = SDL_GPU_LOADOP_CLEAR;
    depth.store_op = SDL_GPU_STOREOP_DONT_CARE;
    depth.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
    depth.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    depth.clear_depth = 1.0f;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &colour, 1, &depth);
    if (pass == nullptr) {
        return;
    }
    const SDL_GPUBufferBinding vertices = {gpu->vertices, 0};
    SDL_BindGPUVertexBuffers(pass, 0, &vertices, 1);
    const SDL_GPUTextureSamplerBinding vram = {target->vram, gpu->sampler};
    SDL_BindGPUFragmentSamplers(pass, 0, &vram, 1);
    SDL_GPUGraphicsPipeline *bound = nullptr;
    DrawLayers(pass, gpu, list, *target, group, layerMask, &bound);
    // The classic picture's PAUSE label goes over everything else.
    constexpr uint32_t kLayer2dBit = 1u << 1, kPauseLayerBit = 1u << 3;
    // The pause layer is drawn only in the classic presentation and only when layer 1 is
    // requested. Drawing it in a second call puts it above every batch of the first.
    if (classic && (layerMask & kLayer2dBit) != 0) {
        DrawLayers(pass, gpu, list, *target, group, kPauseLayerBit, &bound);
    }
    SDL_EndGPURenderPass(pass);
}
