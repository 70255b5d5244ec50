// Shared by the fuzz targets that draw what they accept: the geometry unit
// and the render state as a world scene leaves them (centre (160, 120),
// screen distance 256, the world's depth shifts), drawing into frame
// context 1. The callers place their cameras and reset the write pointer.
#pragma once

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static inline void DrawFuzzSetUp(void)
{
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(256);
    g_DrawBuffer = &g_FrameContexts[1];
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    g_RenderState.screen = {0, 0, 319, 239};
    g_RenderState.courseDepthShift = kCourseDepthShift;
    g_RenderState.secondDepthShift = kCourseDepthShift;
    g_RenderState.modelDepthShift = kModelDepthShiftWorld;
}

static inline int DrawFuzzQuietPrintf(const char *, ...)
{
    return 0;
}

// The GPU library's call table, once, for the ordering tables' clear and
// DrawSync, with its trace printing nothing.
static inline void DrawFuzzResetGraphOnce(void)
{
    static const bool ready = [] {
        GPU_printf = DrawFuzzQuietPrintf;
        ResetGraph(5);
        return true;
    }();
    (void)ready;
}

// Every packet chained from an ordering-table entry lies in the frame
// context's primitive buffer, and the chain ends: at the next or previous
// entry of the table (which ends this entry's own packets) or at the
// table's end packet, outside the buffer. Aborts with what otherwise.
static inline void DrawFuzzCheckChain(const PacketTag *entry, const char *what)
{
    const uintptr_t start = (uintptr_t)g_DrawBuffer->primitives;
    const uintptr_t end = start + sizeof g_DrawBuffer->primitives;
    uint64_t link = entry->next;
    for (int32_t steps = 0; link != kGpuChainEnd; steps++) {
        const uintptr_t at = (uintptr_t)link;
        const bool inBuffer = at >= start && at < end;
        if ((const PacketTag *)at == entry + 1 || (const PacketTag *)at == entry - 1) {
            return;
        }
        if (!inBuffer && ((const PacketTag *)at)->next == kGpuChainEnd) {
            return;
        }
        if (steps > 100000 || !inBuffer) {
            fprintf(stderr, "%s: a packet outside the primitive buffer or a chain without end\n", what);
            abort();
        }
        link = ((const PacketTag *)at)->next;
    }
}
