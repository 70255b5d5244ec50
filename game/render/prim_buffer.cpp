// The primitive buffer's room check.
#include "game/render/prim_buffer.h"

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"

#include <stdio.h>

// The frame counter of the last report, so each frame reports once.
static int64_t s_reportedFrame = -1;

void RenderStateReportExhausted(uint64_t used, uint64_t capacity)
{
    if (s_reportedFrame == g_FrameCounter) {
        return;
    }
    s_reportedFrame = g_FrameCounter;
    fprintf(stderr, "zorv geometry: primitive buffer exhausted (used=%zu capacity=%zu)\n", (size_t)used,
            (size_t)capacity);
}

void *RenderStateReserve(uint64_t size)
{
    const uint64_t capacity = kPrimitiveBufferBytes;
    if (g_DrawBuffer == nullptr) {
        return nullptr;
    }
    // Compared as addresses, so a pointer outside the buffer is refused
    // without forming an out-of-range pointer.
    const uintptr_t start = (uintptr_t)g_DrawBuffer->primitives;
    const uintptr_t write = (uintptr_t)g_RenderState.primWrite;
    const uint64_t used = write >= start && write - start <= capacity ? write - start : capacity;
    // Every SDK record is a multiple of 8 bytes; the pointer stays aligned.
    if (size > capacity - used || ((size + 7) & ~(uint64_t)7) > capacity - used) {
        RenderStateReportExhausted(used, capacity);
        return nullptr;
    }
    g_RenderState.primWrite += (size + 7) & ~(uint64_t)7;
    return (void *)write;
}
