/*
 * Switches the frame to the context chosen by the parity's low bit, so odd and even frames
 * alternate buffers; any parity value is accepted.
 */
#include "game/scene/frame_context.h"

#include "game/render/render_state.h"

FrameContext g_FrameContexts[2];
FrameContext *g_DrawBuffer;
int32_t g_FrameParity;

void FrameContextBegin(int32_t parity)
{
    g_FrameParity = parity & 1;
    g_DrawBuffer = &g_FrameContexts[g_FrameParity];
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    g_RenderState.primWrite = g_DrawBuffer->primitives;
    ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
    ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
}
