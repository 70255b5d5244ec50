// The primitive buffer's room check and the ordering-table walker: packets
// queued through the check land in the table in drawing order, and a buffer
// a few bytes short of full takes nothing more (under AddressSanitizer the
// second context's buffer ends where its global ends).
#include "game/render/prim_buffer.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/support/ordering_table_walk.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

using zvtest::OtWalk;

class PrimBufferTest : public zvtest::FrameContextTest {};

TilePacket *QueueTile(PacketTag *entry, int16_t x, int16_t y)
{
    TilePacket *tile = RenderStateNew<TilePacket>();
    if (tile != nullptr) {
        SetTile(tile);
        tile->r0 = 0x11, tile->g0 = 0x22, tile->b0 = 0x33;
        tile->x0 = x, tile->y0 = y, tile->w = 16, tile->h = 8;
        AddPrim(entry, tile);
    }
    return tile;
}

TEST_F(PrimBufferTest, QueuedPacketsWalkInDrawingOrder)
{
    PacketTag *ot = g_DrawBuffer->ot0;
    ASSERT_NE(QueueTile(&ot[0], 1, 2), nullptr);
    ASSERT_NE(QueueTile(&ot[5], 3, 4), nullptr);
    DrawModePacket *mode = RenderStateNew<DrawModePacket>();
    ASSERT_NE(mode, nullptr);
    SetDrawMode(mode, 0, 0, 9, nullptr);
    AddPrim(&ot[0], mode); // linked last: drawn before the first tile
    EXPECT_EQ(g_RenderState.primWrite, g_DrawBuffer->primitives + 32 + 32 + 32);

    const OtWalk walk = zvtest::WalkOrderingTable(ot, kOrderingTableEntries);
    ASSERT_TRUE(walk.complete);
    ASSERT_EQ(walk.packets.size(), 3u);
    // Entry 5 first (farther), then entry 0's packets, the last linked first.
    EXPECT_EQ(walk.packets[0].entry, 5);
    EXPECT_EQ(walk.packets[0].code, 0x60u);
    EXPECT_EQ(walk.packets[0].words, (std::vector<uint32_t>{0x60332211, 4u << 16 | 3, 8u << 16 | 16}));
    EXPECT_EQ(walk.packets[1].entry, 0);
    EXPECT_EQ(walk.packets[1].code, 0xE1u);
    EXPECT_EQ(walk.packets[1].words, (std::vector<uint32_t>{0xE1000009, 0})); // one word per slot
    EXPECT_EQ(walk.packets[2].entry, 0);
    EXPECT_EQ(walk.packets[2].words, (std::vector<uint32_t>{0x60332211, 2u << 16 | 1, 8u << 16 | 16}));

    // Ordering table 1 stayed empty.
    const OtWalk other = zvtest::WalkOrderingTable(g_DrawBuffer->ot1, kOrderingTableEntries);
    EXPECT_TRUE(other.complete);
    EXPECT_TRUE(other.packets.empty());
}

TEST_F(PrimBufferTest, ABufferAFewBytesShortOfFullTakesNothingMore)
{
    zvtest::StderrCapture err;
    g_FrameCounter = 100;
    PacketTag *ot = g_DrawBuffer->ot0;
    g_RenderState.primWrite = End() - 24;

    EXPECT_EQ(QueueTile(&ot[0], 0, 0), nullptr); // 32 bytes do not fit in 24
    EXPECT_EQ(RenderStateNew<PolyGT4Packet>(), nullptr);
    EXPECT_EQ(g_RenderState.primWrite, End() - 24);

    // 24 bytes fit exactly, every one of them writable.
    Tile1Packet *dot = RenderStateNew<Tile1Packet>();
    ASSERT_EQ((uint8_t *)dot, End() - 24);
    memset(dot, 0xAB, sizeof *dot);
    SetTile1(dot);
    AddPrim(&ot[1], dot);
    EXPECT_EQ(g_RenderState.primWrite, End());

    // Full: nothing more, not even the smallest control packet.
    EXPECT_EQ(RenderStateNew<DrawTPagePacket>(), nullptr);
    EXPECT_EQ(RenderStateReserve(8), nullptr);
    EXPECT_EQ(QueueTile(&ot[0], 0, 0), nullptr);
    EXPECT_EQ(g_RenderState.primWrite, End());

    const OtWalk walk = zvtest::WalkOrderingTable(ot, kOrderingTableEntries);
    ASSERT_TRUE(walk.complete);
    ASSERT_EQ(walk.packets.size(), 1u); // only the dot was linked
    EXPECT_EQ(walk.packets[0].code, 0x68u);

    // One report for the frame, however many drops; the next frame reports
    // again.
    g_FrameCounter = 101;
    EXPECT_EQ(RenderStateReserve(8), nullptr);
    const std::string log = err.take();
    const std::string line = "zorv geometry: primitive buffer exhausted (used=8389064 capacity=8389088)\n";
    const std::string full = "zorv geometry: primitive buffer exhausted (used=8389088 capacity=8389088)\n";
    EXPECT_EQ(log, line + full);
}

TEST_F(PrimBufferTest, AWritePointerOutsideTheCurrentContextIsRefused)
{
    zvtest::StderrCapture err;
    g_RenderState.primWrite = g_FrameContexts[0].primitives; // the other context's buffer
    EXPECT_EQ(RenderStateNew<TilePacket>(), nullptr);
    EXPECT_EQ(g_RenderState.primWrite, g_FrameContexts[0].primitives);

    g_DrawBuffer = nullptr;
    EXPECT_EQ(RenderStateNew<TilePacket>(), nullptr);
    err.take();

    UseContext(0);
    EXPECT_EQ((uint8_t *)RenderStateNew<TilePacket>(), g_FrameContexts[0].primitives);
}

} // namespace
