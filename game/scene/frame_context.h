// The game's two frame contexts. Each frame the main loop picks one by frame
// parity and queues into it while the GPU library still holds what the
// other one queued; each context draws into the half of video memory the
// other one displays.
#pragma once

#include "tesk/src/tesk/libgpu.h"

#include <stddef.h>
#include <stdint.h>

enum {
    kOrderingTableEntries = 704,
    kOrderingTableLast = kOrderingTableEntries - 1,
    kPrimitiveBufferBytes = 8389088,
};

struct FrameContext {
    DrawEnv draw;                           // main view
    DispEnv disp;
    DrawEnv mirrorDraw;                     // rear-view mirror panel
    PacketTag ot0[kOrderingTableEntries];   // drawn first
    PacketTag ot1[kOrderingTableEntries];   // drawn over ot0
    alignas(8) uint8_t primitives[kPrimitiveBufferBytes]; // filled from the start
};
static_assert(offsetof(FrameContext, draw) == 0, "a context begins with its draw environment");
static_assert(offsetof(FrameContext, primitives) % 8 == 0 && sizeof(FrameContext::primitives) == 8389088,
              "the primitive buffer is 8,389,088 bytes, 8-byte aligned");

// Static, never cleared beyond their ordering tables.
extern FrameContext g_FrameContexts[2];
// The context of this frame and its index (the frame counter's low bit).
extern FrameContext *g_DrawBuffer;
extern int32_t g_FrameParity;

// Makes the context of this parity the frame's: both ordering tables
// cleared, the render state's table and write pointer at its start.
void FrameContextBegin(int32_t parity);
