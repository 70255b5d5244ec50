/*
 * Prepares a queued frame for each test by saving the render state and frame counter before
 * context 1 begins, then restoring both and resetting the emulated GPU afterwards.
 */
#include "tests/game/frame_context_fixture.h"

namespace zvtest {

static int QuietPrintf(const char *, ...)
{
    return 0;
}

void FrameContextTest::SetUp()
{
    // Every GPU library print goes to a stub that prints nothing, so test output stays clean.
    GPU_printf = QuietPrintf;
    ResetGraph(5); // the emulated GPU in the call table, so ClearOTagR links
    m_savedState = g_RenderState;
    m_savedFrame = g_FrameCounter;
    UseContext(1);
}

void FrameContextTest::TearDown()
{
    g_RenderState = m_savedState;
    g_FrameCounter = m_savedFrame;
    g_DrawBuffer = nullptr;
    Tesk_GpuResetForTests();
}

void FrameContextTest::UseContext(int32_t parity)
{
    FrameContextBegin(parity);
}

std::vector<OtPacket> FrameContextTest::Packets(int32_t table)
{
    const OtWalk walk = WalkOrderingTable(table == 0 ? g_DrawBuffer->ot0 : g_DrawBuffer->ot1, kOrderingTableEntries);
    EXPECT_TRUE(walk.complete);
    return walk.packets;
}

} // namespace zvtest
