// The draw batch: its flush into video memory (upload, sample-copy refresh,
// one render pass drawn in runs) and the scissor.
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

// Environment switches, read at first use: -1 not read yet.
static int s_fullVramBatch = -1;
static int s_batchTrace = -1;
static int s_dispatchTrace = -1;

static bool ReadSwitch(int *cached, const char *name)
{
    if (*cached < 0) {
        *cached = getenv(name) != nullptr ? 1 : 0;
    }
    return *cached == 1;
}

bool DrawDispatchTraceEnabled(void)
{
    return ReadSwitch(&s_dispatchTrace, "TESK_GPU_DISPATCH_TRACE");
}

void Draw_ResetSwitchesForTests(void)
{
    s_fullVramBatch = -1;
    s_batchTrace = -1;
    s_dispatchTrace = -1;
    VramReadCacheResetSwitchForTests();
    Correct_ResetSwitchesForTests();
    Trace_ResetForTests();
}

static void DropBatch(void)
{
    TESK_LOG(kTeskLogWarning, "draw batch dropped (%u vertices, %d indices)", (unsigned)g_batch.nVertices,
             (int)g_batch.nIndices);
    Draw_ResetBuffer();
}

int32_t PlanBatchRuns(const BatchVertex *vertices, int32_t nVertices, const uint16_t *indices, int32_t nIndices,
                      DrawStep *steps)
{
    struct Choice {
        uint8_t subtract, auxiliary, split;
    };
    auto choose = [&](int32_t p, Choice *out) {
        for (int i = 0; i < 3; i++) {
            if (indices[p + i] >= nVertices) {
                return false;
            }
        }
        const BatchVertex &vertex = vertices[indices[p]];
        out->auxiliary = (vertex.tpage & kTexWordAuxiliary) ? 1 : 0;
        out->subtract = vertex.marker == kMarkerSemiTransparent &&
                        ((vertex.tpage >> kTexWordSemiShift) & 3) == kSemiModeSubtract;
        out->split = out->subtract && !(vertex.tpage & kTexWordUntextured);
        return true;
    };
    int32_t whole = nIndices - nIndices % 3;
    int32_t count = 0;
    int32_t p = 0;
    while (p < whole) {
        Choice choice;
        if (!choose(p, &choice)) {
            p += 3;
            continue;
        }
        int32_t q = p + 3;
        Choice next;
        while (q < whole && choose(q, &next) && next.split == choice.split && next.subtract == choice.subtract &&
               next.auxiliary == choice.auxiliary) {
            q += 3;
        }
        if (choice.split) {
            // Opaque texels replace, semi-transparent ones subtract: two
            // draws, ordered by depth so that each pixel takes the last
            // opaque texel and then only the semi-transparent texels queued
            // after it, as if the triangles were drawn one by one.
            steps[count++] = {p, q - p, 0, choice.auxiliary, kPassOpaqueTexels};
            steps[count++] = {p, q - p, 1, choice.auxiliary, kPassSemiTexels};
        } else {
            steps[count++] = {p, q - p, choice.subtract, choice.auxiliary, kPassAllTexels};
        }
        p = q;
    }
    return count;
}

// Uploads the batch and, when textured primitives sample a changed tile,
// refreshes the sample copy, all in one copy pass.
static bool UploadBatch(SDL_GPUCommandBuffer *cmd)
{
    uint32_t vertexBytes = (uint32_t)g_batch.nVertices * kBatchVertexBytes;
    uint32_t indexBytes = (uint32_t)g_batch.nIndices * 2u;
    uint8_t *mapped = (uint8_t *)SDL_MapGPUTransferBuffer(g_platform.device, g_gpu.vtxTransfer, true);
    if (mapped == nullptr) {
        TESK_LOG_AS("Draw_FlushBufferInternal", kTeskLogError, "SDL_MapGPUTransferBuffer: %s", SDL_GetError());
        return false;
    }
    memcpy(mapped, g_batch.vertices, vertexBytes);
    memcpy(mapped + kVertexBufferBytes, g_batch.indices, indexBytes);
    SDL_UnmapGPUTransferBuffer(g_platform.device, g_gpu.vtxTransfer);

    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTransferBufferLocation vertexSource = {g_gpu.vtxTransfer, 0};
    SDL_GPUBufferRegion vertexTarget = {g_gpu.vbuf, 0, vertexBytes};
    SDL_UploadToGPUBuffer(pass, &vertexSource, &vertexTarget, true);
    if (indexBytes > 0) {
        SDL_GPUTransferBufferLocation indexSource = {g_gpu.vtxTransfer, kVertexBufferBytes};
        SDL_GPUBufferRegion indexTarget = {g_gpu.ibuf, 0, indexBytes};
        SDL_UploadToGPUBuffer(pass, &indexSource, &indexTarget, true);
    }
    if (g_batch.hasTexture) {
        bool refresh = ReadSwitch(&s_fullVramBatch, "TESK_REFERENCE_FULL_VRAM_BATCH") || g_gpu.externalVramHandle ||
                       BatchSamplesDirtyTile(g_gpu.sampleDirty, g_batch.vertices, g_batch.nVertices);
        if (refresh) {
            SDL_GPUTextureLocation from = {g_gpu.vramRender, 0, 0, 0, 0, 0};
            SDL_GPUTextureLocation to = {g_gpu.vramSample, 0, 0, 0, 0, 0};
            SDL_CopyGPUTextureToTexture(pass, &from, &to, kVramWidth, kVramHeight, 1, false);
            memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
        }
        if (ReadSwitch(&s_batchTrace, "TESK_VRAM_BATCH_TRACE")) {
            fprintf(stderr, "vram-batch-sync copy=%d bytes=%u vertices=%u\n", refresh ? 1 : 0,
                    refresh ? (unsigned)kVramRgbaBytes : 0u, (unsigned)g_batch.nVertices);
        }
    }
    SDL_EndGPUCopyPass(pass);
    return true;
}

// The pipeline of one step. Batches with textured subtractive runs render
// with the depth target, whose pipelines differ.
static SDL_GPUGraphicsPipeline *StepPipeline(const DrawStep &step, bool ordered)
{
    if (!ordered) {
        return step.subtract ? g_gpu.pipeTriSub : g_gpu.pipeTriAdd;
    }
    if (step.filter == kPassOpaqueTexels) {
        return g_gpu.pipeOrderedOpaque;
    }
    if (step.filter == kPassSemiTexels) {
        return g_gpu.pipeOrderedSemi;
    }
    return step.subtract ? g_gpu.pipeDepthSub : g_gpu.pipeDepthAdd;
}

static void DrawBatchRuns(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                          const VramRect &scissor)
{
    static DrawStep s_steps[kMaxDrawSteps];
    int32_t stepCount = PlanBatchRuns(g_batch.vertices, g_batch.nVertices, g_batch.indices, g_batch.nIndices, s_steps);
    bool ordered = false;
    for (int32_t i = 0; i < stepCount && !ordered; i++) {
        ordered = s_steps[i].filter != kPassAllTexels;
    }

    SDL_GPUColorTargetInfo color = {};
    color.texture = target;
    color.load_op = SDL_GPU_LOADOP_LOAD;
    color.store_op = SDL_GPU_STOREOP_STORE;
    color.cycle = false; // video memory keeps its contents
    // The depth target holds the vertex order of this batch only.
    SDL_GPUDepthStencilTargetInfo order = {};
    order.texture = depth;
    order.clear_depth = 0.0f;
    order.load_op = SDL_GPU_LOADOP_CLEAR;
    order.store_op = SDL_GPU_STOREOP_DONT_CARE;
    order.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
    order.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    order.cycle = false;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &color, 1, ordered ? &order : nullptr);
    if (pass == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_BeginGPURenderPass: %s", SDL_GetError());
        return;
    }
    int32_t f = g_gpu.internalRes;
    SDL_Rect scaled = {scissor.x * f, scissor.y * f, scissor.w * f, scissor.h * f};
    SDL_SetGPUScissor(pass, &scaled);
    SDL_GPUBufferBinding vertexBinding = {g_gpu.vbuf, 0};
    SDL_BindGPUVertexBuffers(pass, 0, &vertexBinding, 1);
    SDL_GPUBufferBinding indexBinding = {g_gpu.ibuf, 0};
    SDL_BindGPUIndexBuffer(pass, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_16BIT);

    const VramPoint &offset = g_drawState.drawOffsetSigned;
    float uniforms[4] = {(float)offset.x, (float)offset.y, 0.0f, 0.0f};
    SDL_GPUGraphicsPipeline *lastPipeline = nullptr;
    int lastAuxiliary = -1, lastFilter = -1;
    for (int32_t i = 0; i < stepCount; i++) {
        const DrawStep &step = s_steps[i];
        SDL_GPUGraphicsPipeline *pipeline = StepPipeline(step, ordered);
        if (pipeline != lastPipeline) {
            SDL_BindGPUGraphicsPipeline(pass, pipeline);
            lastPipeline = pipeline;
        }
        if (step.auxiliary != lastAuxiliary) {
            SDL_GPUTextureSamplerBinding sampler = {step.auxiliary ? g_gpu.auxiliaryVram : g_gpu.vramSample,
                                                    g_gpu.vramSampler};
            SDL_BindGPUFragmentSamplers(pass, 0, &sampler, 1);
            lastAuxiliary = step.auxiliary;
        }
        if (step.filter != lastFilter) {
            uniforms[2] = (float)step.filter;
            SDL_PushGPUVertexUniformData(cmd, 0, uniforms, sizeof(uniforms));
            lastFilter = step.filter;
        }
        SDL_DrawGPUIndexedPrimitives(pass, (uint32_t)step.indexCount, 1, (uint32_t)step.firstIndex, 0, 0);
    }
    SDL_EndGPURenderPass(pass);
}

void Draw_FlushBufferInternal(void)
{
    if (g_batch.nVertices == 0) {
        return;
    }
    VramRect scissor;
    if (!ClampScissorToVram(g_drawState.scissorRect, &scissor)) {
        // An empty drawing area drops what was drawn under it, silently.
        Draw_ResetBuffer();
        return;
    }
    // A start that failed half-way leaves some resources behind; only a
    // complete one may be drawn with.
    if (!g_platform.initializedOk || g_batch.nIndices > kBatchMaxIndices) {
        DropBatch();
        return;
    }
    SDL_GPUCommandBuffer *cmd = AcquireCmd();
    if (cmd == nullptr || !UploadBatch(cmd)) {
        DropBatch();
        return;
    }
    bool scaled = g_gpu.internalRes >= 2 && g_gpu.scaledVramRender != nullptr;
    DrawBatchRuns(cmd, scaled ? g_gpu.scaledVramRender : g_gpu.vramRender,
                  scaled ? g_gpu.scaledVramDepth : g_gpu.vramDepth, scissor);
    if (scaled) {
        // Bring the batch's own area back down into native video memory.
        BlitScaledToNative(cmd, scissor);
    }
    MarkVramDirty(scissor.x, scissor.y, scissor.w, scissor.h);
    Draw_ResetBuffer();
}

void Draw_FlushBuffer(void)
{
    if (g_batch.nVertices == 0 || !DrawDispatchTraceEnabled()) {
        Draw_FlushBufferInternal();
        return;
    }
    uint64_t start = SDL_GetTicksNS();
    Draw_FlushBufferInternal();
    g_dispatchProfile.flushNs += SDL_GetTicksNS() - start;
    g_dispatchProfile.flushCalls++;
}

void UpdateScissor(void)
{
    int64_t w = (int64_t)g_drawState.drawAreaEnd.x - g_drawState.drawAreaStart.x + 1;
    int64_t h = (int64_t)g_drawState.drawAreaEnd.y - g_drawState.drawAreaStart.y + 1;
    Draw_FlushBuffer();
    if (w <= 0 || h <= 0) {
        g_drawState.scissorRect = {g_drawState.drawAreaStart.x, g_drawState.drawAreaStart.y, 0, 0};
        return;
    }
    if (g_platform.window == nullptr && g_platform.initialized) {
        return;
    }
    if (InitPlatform()) {
        g_drawState.scissorRect = {g_drawState.drawAreaStart.x, g_drawState.drawAreaStart.y,
                                   w > INT32_MAX ? INT32_MAX : (int32_t)w, h > INT32_MAX ? INT32_MAX : (int32_t)h};
    }
}

void Draw_ExequeSync(void)
{
    if (!DrawDispatchTraceEnabled() ||
        (g_dispatchProfile.correctionCalls == 0 && g_dispatchProfile.flushCalls == 0)) {
        return;
    }
    const DispatchProfile &p = g_dispatchProfile;
    fprintf(stderr,
            "gpu-dispatch end_ns=%llu correction_ms=%.3f correction_calls=%u gouraud_ms=%.3f gouraud_calls=%u "
            "flush_ms=%.3f flush_calls=%u\n",
            (unsigned long long)SDL_GetTicksNS(), (double)p.correctionNs / 1e6, p.correctionCalls,
            (double)p.gouraudNs / 1e6, p.gouraudCalls, (double)p.flushNs / 1e6, p.flushCalls);
    g_dispatchProfile = DispatchProfile{};
}
