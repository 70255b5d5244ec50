// A fixture for tests that queue into the primitive buffer: the emulated
// GPU in the call table (so ClearOTagR links), a frame context chosen and
// cleared, the render state and frame counter put back afterwards.
#pragma once

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"

#include <gtest/gtest.h>

namespace zvtest {

inline int QuietPrintf(const char *, ...)
{
    return 0;
}

class PrimBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GPU_printf = QuietPrintf;
        ResetGraph(5); // the emulated GPU in the call table, so ClearOTagR links
        m_savedState = g_RenderState;
        m_savedFrame = g_FrameCounter;
        UseContext(1);
    }
    void TearDown() override
    {
        g_RenderState = m_savedState;
        g_FrameCounter = m_savedFrame;
        g_DrawBuffer = nullptr;
        Tesk_GpuResetForTests();
    }

    static void UseContext(int32_t parity)
    {
        g_FrameParity = parity;
        g_DrawBuffer = &g_FrameContexts[parity];
        ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
        ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
        g_RenderState.currentOt = g_DrawBuffer->ot0;
        g_RenderState.primWrite = g_DrawBuffer->primitives;
    }

    static uint8_t *End(void) { return g_DrawBuffer->primitives + kPrimitiveBufferBytes; }

    RenderState m_savedState;
    int32_t m_savedFrame;
};

} // namespace zvtest
