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

uint8_t *RenderStateRoomAt(uint8_t *at, uint64_t size, uint64_t spare)
{
    const uint64_t capacity = kPrimitiveBufferBytes;
    if (g_DrawBuffer == nullptr) {
        return nullptr;
    }
    // Compared as addresses, so a pointer outside the buffer is refused
    // without forming an out-of-range pointer.
    const uintptr_t start = (uintptr_t)g_DrawBuffer->primitives;
    const uintptr_t write = (uintptr_t)at;
    const uint64_t used = write >= start && write - start <= capacity ? write - start : capacity;
    // Every SDK record is a multiple of 8 bytes; the pointer stays aligned.
    const uint64_t room = capacity - used;
    const uint64_t rounded = (size + 7) & ~(uint64_t)7;
    if (size > room || rounded > room || spare > room - rounded) {
        RenderStateReportExhausted(used, capacity);
        return nullptr;
    }
    return at + rounded;
}

void *RenderStateReserve(uint64_t size)
{
    return RenderStateReserveKeeping(size, 0);
}

void *RenderStateReserveKeeping(uint64_t size, uint64_t spare)
{
    uint8_t *const write = g_RenderState.primWrite;
    uint8_t *const next = RenderStateRoomAt(write, size, spare);
    if (next == nullptr) {
        return nullptr;
    }
    g_RenderState.primWrite = next;
    return write;
}
