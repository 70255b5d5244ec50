// Flushed batches, recorded together: a flush puts its vertices and indices
// into the rings and notes how the batch draws (its runs, scissor, offset
// and target); recording uploads everything the batches since the last
// recording put in the rings in one copy pass, refreshes the sample copy
// when the first of them asked for it, and draws them one after another in
// as few render passes as their targets allow. The GPU sees the same work
// in the same order as if each batch had been recorded at its flush: only
// the batch flushed when a refresh is due starts a new recording, and
// nothing but the batches themselves draws while they wait.
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

FlushedBatches g_flushed;

void Draw_ForgetFlushedBatches(void)
{
    g_flushed.count = 0;
    g_flushed.stepCount = 0;
    g_flushed.refreshFirst = 0;
    UploadRingRewind(&g_gpu.vertexRing);
    UploadRingRewind(&g_gpu.indexRing);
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

static SDL_GPURenderPass *BeginBatchPass(SDL_GPUCommandBuffer *cmd, const FlushedBatch &batch)
{
    SDL_GPUColorTargetInfo color = {};
    color.texture = batch.scaled ? g_gpu.scaledVramRender : g_gpu.vramRender;
    color.load_op = SDL_GPU_LOADOP_LOAD;
    color.store_op = SDL_GPU_STOREOP_STORE;
    color.cycle = false; // video memory keeps its contents
    // The depth target holds the vertex order of one batch only.
    SDL_GPUDepthStencilTargetInfo order = {};
    order.texture = batch.scaled ? g_gpu.scaledVramDepth : g_gpu.vramDepth;
    order.clear_depth = 0.0f;
    order.load_op = SDL_GPU_LOADOP_CLEAR;
    order.store_op = SDL_GPU_STOREOP_DONT_CARE;
    order.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
    order.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    order.cycle = false;
    SDL_GPURenderPass *pass = SDL_BeginGPURenderPass(cmd, &color, 1, batch.ordered ? &order : nullptr);
    if (pass == nullptr) {
        TESK_LOG(kTeskLogError, "SDL_BeginGPURenderPass: %s", SDL_GetError());
        return nullptr;
    }
    g_gpuCounters.renderPasses++;
    SDL_GPUBufferBinding indexBinding = {g_gpu.ibuf, 0};
    SDL_BindGPUIndexBuffer(pass, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_32BIT);
    // Ordered batches count their vertices from their first, the others
    // from the ring's.
    SDL_GPUBufferBinding vertexBinding = {g_gpu.vbuf, batch.ordered ? batch.vertexOffset : 0};
    SDL_BindGPUVertexBuffers(pass, 0, &vertexBinding, 1);
    return pass;
}

// What the open pass draws with, and the draw being gathered: steps that
// follow each other in the index ring and draw alike become one draw.
struct PassState {
    SDL_GPURenderPass *pass;
    SDL_GPUGraphicsPipeline *pipeline;
    int32_t auxiliary;
    float uniforms[4]; // drawing offset x, y, texel filter, scale factor
    bool uniformsPushed;
    VramRect scissor;
    bool scissorSet;
    uint32_t drawFirst, drawCount; // indices gathered, not yet drawn
};

static void DrawGathered(PassState *state)
{
    if (state->drawCount > 0) {
        SDL_DrawGPUIndexedPrimitives(state->pass, state->drawCount, 1, state->drawFirst, 0, 0);
        g_gpuCounters.draws++;
    }
    state->drawCount = 0;
}

static bool SameRect(const VramRect &a, const VramRect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static void GatherStep(SDL_GPUCommandBuffer *cmd, PassState *state, const FlushedBatch &batch, const DrawStep &step)
{
    SDL_GPUGraphicsPipeline *pipeline = StepPipeline(step, batch.ordered != 0);
    const int32_t f = batch.scaled ? g_gpu.internalRes : 1;
    const float uniforms[4] = {(float)batch.offset.x, (float)batch.offset.y, (float)step.filter, (float)f};
    const bool sameScissor = state->scissorSet && SameRect(state->scissor, batch.scissor);
    const bool sameUniforms = state->uniformsPushed && memcmp(uniforms, state->uniforms, sizeof(uniforms)) == 0;
    const uint32_t first = batch.indexOffset / 4u + (uint32_t)step.firstIndex;
    if (pipeline == state->pipeline && step.auxiliary == state->auxiliary && sameScissor && sameUniforms &&
        state->drawCount > 0 && first == state->drawFirst + state->drawCount) {
        state->drawCount += (uint32_t)step.indexCount;
        return;
    }
    DrawGathered(state);
    if (!sameScissor) {
        const SDL_Rect scaled = {batch.scissor.x * f, batch.scissor.y * f, batch.scissor.w * f, batch.scissor.h * f};
        SDL_SetGPUScissor(state->pass, &scaled);
        state->scissor = batch.scissor;
        state->scissorSet = true;
    }
    if (pipeline != state->pipeline) {
        SDL_BindGPUGraphicsPipeline(state->pass, pipeline);
        state->pipeline = pipeline;
    }
    if (step.auxiliary != state->auxiliary) {
        SDL_GPUTextureSamplerBinding sampler = {step.auxiliary ? g_gpu.auxiliaryVram : g_gpu.vramSample,
                                                g_gpu.vramSampler};
        SDL_BindGPUFragmentSamplers(state->pass, 0, &sampler, 1);
        state->auxiliary = step.auxiliary;
    }
    if (!sameUniforms) {
        SDL_PushGPUVertexUniformData(cmd, 0, uniforms, sizeof(uniforms));
        memcpy(state->uniforms, uniforms, sizeof(uniforms));
        state->uniformsPushed = true;
    }
    state->drawFirst = first;
    state->drawCount = (uint32_t)step.indexCount;
}

// One pass for a stretch of batches into the same target; a batch with the
// depth target has a pass of its own, its depth cleared.
static void DrawFlushedBatches(SDL_GPUCommandBuffer *cmd)
{
    PassState state = {};
    for (int32_t i = 0; i < g_flushed.count; i++) {
        const FlushedBatch &batch = g_flushed.batches[i];
        const bool newPass = state.pass == nullptr || batch.ordered || g_flushed.batches[i - 1].ordered ||
                             batch.scaled != g_flushed.batches[i - 1].scaled;
        if (newPass) {
            if (state.pass != nullptr) {
                DrawGathered(&state);
                SDL_EndGPURenderPass(state.pass);
            }
            state = PassState{};
            state.auxiliary = -1;
            state.pass = BeginBatchPass(cmd, batch);
            if (state.pass == nullptr) {
                return;
            }
        }
        for (int32_t s = 0; s < batch.stepCount; s++) {
            GatherStep(cmd, &state, batch, g_flushed.steps[batch.firstStep + s]);
        }
    }
    if (state.pass != nullptr) {
        DrawGathered(&state);
        SDL_EndGPURenderPass(state.pass);
    }
}

// Batches drawn into the scaled target bring their areas back down into
// native video memory. Native memory is read only by work recorded after
// the batches, and each batch draws only inside its own area, so copying
// every area after all of them leaves what a copy after each would.
static void CopyScaledAreasDown(SDL_GPUCommandBuffer *cmd)
{
    const VramRect *last = nullptr;
    for (int32_t i = 0; i < g_flushed.count; i++) {
        const FlushedBatch &batch = g_flushed.batches[i];
        if (!batch.scaled || g_gpu.scaledVramRender == nullptr) {
            continue;
        }
        if (last != nullptr && last->x == batch.scissor.x && last->y == batch.scissor.y &&
            last->w == batch.scissor.w && last->h == batch.scissor.h) {
            continue;
        }
        BlitScaledToNative(cmd, batch.scissor);
        last = &batch.scissor;
    }
}

void Draw_RecordFlushedBatches(void)
{
    const bool ringsWritten =
        g_gpu.vertexRing.used > g_gpu.vertexRing.uploaded || g_gpu.indexRing.used > g_gpu.indexRing.uploaded;
    if (g_flushed.count == 0 && !ringsWritten && !g_flushed.refreshFirst) {
        return;
    }
    SDL_GPUCommandBuffer *cmd = AcquirePendingCmd();
    if (cmd == nullptr) {
        g_gpuCounters.droppedBatches += (uint64_t)g_flushed.count;
        g_flushed.count = 0;
        g_flushed.stepCount = 0;
        g_flushed.refreshFirst = 0;
        return;
    }
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    UploadRingToBuffer(copy, &g_gpu.vertexRing, g_gpu.vbuf);
    UploadRingToBuffer(copy, &g_gpu.indexRing, g_gpu.ibuf);
    if (g_flushed.refreshFirst) {
        SDL_GPUTextureLocation from = {g_gpu.vramRender, 0, 0, 0, 0, 0};
        SDL_GPUTextureLocation to = {g_gpu.vramSample, 0, 0, 0, 0, 0};
        SDL_CopyGPUTextureToTexture(copy, &from, &to, kVramWidth, kVramHeight, 1, false);
        g_gpuCounters.sampleRefreshes++;
    }
    SDL_EndGPUCopyPass(copy);
    DrawFlushedBatches(cmd);
    CopyScaledAreasDown(cmd);
    g_flushed.count = 0;
    g_flushed.stepCount = 0;
    g_flushed.refreshFirst = 0;
}
