// The one room check every writer of the primitive buffer goes through. A
// primitive is written only when its whole SDK record fits before the end of
// the current frame context's buffer; otherwise nothing is written or
// linked, and the frame's first drop is reported once on standard error.
#pragma once

#include <stdint.h>

// Room for size bytes at the render state's write pointer: the pointer is
// advanced past them and the old pointer returned, or null (pointer left
// alone) when they do not fit or the pointer is not in the current context.
void *RenderStateReserve(uint64_t size);
// The same, reserving only when spare bytes more stay free after them: a
// writer that must close what it queues with one more packet keeps room
// for it.
void *RenderStateReserveKeeping(uint64_t size, uint64_t spare);

// Room for size bytes at the address at, with spare bytes more free after
// them, in the current context's buffer: the address just past the size
// bytes, or null when they do not fit or at is not in the buffer. For the
// writers that keep their own write pointer; nothing is moved.
uint8_t *RenderStateRoomAt(uint8_t *at, uint64_t size, uint64_t spare);

template <typename Packet>
inline Packet *RenderStateNew(void)
{
    return (Packet *)RenderStateReserve(sizeof(Packet));
}

// Reports the frame's first drop: the 3D drawers call it for their own
// refusals so that a frame reports once whoever ran out first.
void RenderStateReportExhausted(uint64_t used, uint64_t capacity);
