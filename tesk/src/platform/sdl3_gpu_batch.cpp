// The draw batch: its flush into the rings (sdl3_gpu_flushed.cpp records
// the flushed batches), its runs and the scissor.
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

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

// Why a batch was thrown away undrawn. Each reason is logged once: without
// a device every batch of every frame would be, hundreds a second. The
// counters keep the count.
enum DropReason {
    kDropNoDevice,
    kDropOverfull,
    kDropNoCommandBuffer,
    kDropUnmapped,
    kDropReasons,
};
static const char *const kDropReasonText[kDropReasons] = {
    "no GPU device",
    "more indices than the batch holds",
    "no command buffer",
    "upload buffer not mapped",
};
static std::atomic<uint32_t> s_dropNotices[kDropReasons];

static void DropBatch(DropReason reason)
{
    g_gpuCounters.droppedBatches++;
    if (Tesk_NoticeOnce(&s_dropNotices[reason])) {
        TESK_LOG(kTeskLogWarning,
                 "draw batch dropped (%u vertices, %d indices): %s; later drops for this reason are not logged",
                 (unsigned)g_batch.nVertices, (int)g_batch.nIndices, kDropReasonText[reason]);
    }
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

// Whether the batch samples video memory that changed since the sample
// copy was last refreshed; with the trace switch, says so.
static bool BatchNeedsRefresh(void)
{
    if (!g_batch.hasTexture) {
        return false;
    }
    const bool refresh = ReadSwitch(&s_fullVramBatch, "TESK_REFERENCE_FULL_VRAM_BATCH") || g_gpu.externalVramHandle ||
                         BatchSamplesDirtyTile(g_gpu.sampleDirty, g_batch.vertices, g_batch.nVertices);
    if (ReadSwitch(&s_batchTrace, "TESK_VRAM_BATCH_TRACE")) {
        fprintf(stderr, "vram-batch-sync copy=%d bytes=%u vertices=%u\n", refresh ? 1 : 0,
                refresh ? (unsigned)kVramRgbaBytes : 0u, (unsigned)g_batch.nVertices);
    }
    return refresh;
}

// The batch's indices into the index ring, counting from base.
static bool WriteRingIndices(uint32_t base, uint32_t bytes, uint32_t *offset)
{
    if (bytes == 0) {
        *offset = g_gpu.indexRing.used;
        return true;
    }
    uint8_t *mapped = UploadRingMap(&g_gpu.indexRing, bytes, offset, "Draw_FlushBufferInternal");
    if (mapped == nullptr) {
        return false;
    }
    uint32_t *out = (uint32_t *)mapped;
    for (int32_t i = 0; i < g_batch.nIndices; i++) {
        out[i] = base + g_batch.indices[i];
    }
    UploadRingUnmap(&g_gpu.indexRing);
    return true;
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
    if (!g_platform.initializedOk) {
        DropBatch(kDropNoDevice);
        return;
    }
    if (g_batch.nIndices > kBatchMaxIndices) {
        DropBatch(kDropOverfull);
        return;
    }
    const uint32_t vertexBytes = (uint32_t)g_batch.nVertices * kBatchVertexBytes;
    const uint32_t indexBytes = (uint32_t)g_batch.nIndices * 4u;
    const bool refresh = BatchNeedsRefresh();
    // The refresh copies what the batches before this one drew, so they are
    // recorded first; so are they when this batch does not fit behind them.
    if (refresh || g_flushed.count == kFlushedBatchesMax || g_flushed.stepCount > (int32_t)kFlushedStepsMax - (int32_t)kMaxDrawSteps ||
        !UploadRingFits(g_gpu.vertexRing, vertexBytes) || !UploadRingFits(g_gpu.indexRing, indexBytes)) {
        Draw_RecordFlushedBatches();
    }
    if (AcquirePendingCmd() == nullptr) {
        DropBatch(kDropNoCommandBuffer);
        return;
    }
    FlushedBatch &batch = g_flushed.batches[g_flushed.count];
    batch.firstStep = g_flushed.stepCount;
    batch.stepCount = PlanBatchRuns(g_batch.vertices, g_batch.nVertices, g_batch.indices, g_batch.nIndices,
                                    &g_flushed.steps[g_flushed.stepCount]);
    batch.ordered = 0;
    for (int32_t i = 0; i < batch.stepCount; i++) {
        batch.ordered |= g_flushed.steps[batch.firstStep + i].filter != kPassAllTexels ? 1 : 0;
    }
    if (!UploadRingWrite(&g_gpu.vertexRing, g_batch.vertices, vertexBytes, &batch.vertexOffset, __func__) ||
        !WriteRingIndices(batch.ordered ? 0 : batch.vertexOffset / kBatchVertexBytes, indexBytes,
                          &batch.indexOffset)) {
        DropBatch(kDropUnmapped);
        return;
    }
    batch.scissor = scissor;
    batch.offset = g_drawState.drawOffsetSigned;
    batch.scaled = g_gpu.internalRes >= 2 && g_gpu.scaledVramRender != nullptr ? 1 : 0;
    g_flushed.stepCount += batch.stepCount;
    g_flushed.count++;
    if (refresh) {
        g_flushed.refreshFirst = 1;
        memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
    }
    g_gpuCounters.batches++;
    g_gpuCounters.triangles += (uint64_t)(g_batch.nIndices / 3);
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
