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

template <typename Packet>
inline Packet *RenderStateNew(void)
{
    return (Packet *)RenderStateReserve(sizeof(Packet));
}

// Reports the frame's first drop: the 3D drawers call it for their own
// refusals so that a frame reports once whoever ran out first.
void RenderStateReportExhausted(uint64_t used, uint64_t capacity);
