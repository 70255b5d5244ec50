// Every builder and drawer of the 2D toolkit at the end of a full primitive
// buffer: given exactly the room it needs it fills the buffer to its last
// byte; given 8 bytes less it drops what does not fit (a primitive with its
// draw mode, the rest of a text) and nothing moves past the end. Context 1's
// buffer ends where its global ends, so under AddressSanitizer a write past
// it fails the test.
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tests/game/frame_context_fixture.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class DrawRoomTest : public zvtest::FrameContextTest {};

struct RoomCase {
    const char *name;
    int64_t need;        // bytes a whole call writes
    size_t packets;      // packets it queues in the room it needs
    int64_t shortUsed;   // bytes written with 8 bytes less
    size_t shortPackets; // and packets queued
    // Runs the routine at the address; returns the pointer it leaves: the
    // render state's for the drawers, the returned one for the builders.
    std::function<uint8_t *(uint8_t *)> run;
};

// A drawer run with the write pointer at the address.
std::function<uint8_t *(uint8_t *)> Drawer(std::function<void()> draw)
{
    return [draw](uint8_t *at) {
        g_RenderState.primWrite = at;
        draw();
        return g_RenderState.primWrite;
    };
}

PacketTag *Entry0(void)
{
    return &g_RenderState.currentOt[0];
}

TEST_F(DrawRoomTest, NothingIsWrittenPastTheEndOfTheBuffer)
{
    const RoomCase cases[] = {
        {"AddTilePrim", 32, 1, 0, 0, [](uint8_t *at) { return AddTilePrim(Entry0(), at, 0, 0, 8, 8, 1, 2, 3); }},
        {"GameQueueTileTrans", 32, 1, 0, 0,
         [](uint8_t *at) { return GameQueueTileTrans(Entry0(), at, 0, 0, 8, 8, 1, 2, 3); }},
        {"GameQueueSprite", 32, 1, 0, 0,
         [](uint8_t *at) { return GameQueueSprite(Entry0(), at, 0, 0, 8, 8, 0, 0, 0); }},
        {"GameQueueSpriteTrans", 32, 1, 0, 0,
         [](uint8_t *at) { return GameQueueSpriteTrans(Entry0(), at, 0, 0, 8, 8, 0, 0, 0); }},
        {"GameQueueShadedSprite", 32, 1, 0, 0,
         [](uint8_t *at) { return GameQueueShadedSprite(Entry0(), at, 0, 0, 8, 8, 0, 0, 0, 128); }},
        {"GameQueueLine", 32, 1, 0, 0, [](uint8_t *at) { return GameQueueLine(Entry0(), at, 0, 0, 8, 8, 1, 2, 3); }},
        {"QueueDrawModePrim", 32, 1, 0, 0, [](uint8_t *at) { return QueueDrawModePrim(Entry0(), at, 9); }},
        {"QueueDrawAreaPrim", 32, 1, 0, 0,
         [](uint8_t *at) { return QueueDrawAreaPrim(Entry0(), at, 0, 0, 320, 240); }},
        {"GameQueueShadedTexturedRect", 56, 1, 0, 0,
         [](uint8_t *at) { return GameQueueShadedTexturedRect(Entry0(), at, 0, 0, -8, 8, 0, 0, 0, 9, 128); }},
        {"DrawShadowedTile", 64, 2, 0, 0, [](uint8_t *at) { return DrawShadowedTile(Entry0(), at, 0, 0); }},
        {"DrawSprite with mode", 64, 2, 0, 0,
         Drawer([] { DrawSprite(Entry0(), 0, 0, 8, 8, 0, 0, 1, 2, 3, 580, 0, 1, 5); })},
        {"DrawSprite alone", 32, 1, 0, 0,
         Drawer([] { DrawSprite(Entry0(), 0, 0, 8, 8, 0, 0, 1, 2, 3, 580, 0, 1, 128); })},
        {"DrawFlatTriangle", 64, 2, 0, 0, Drawer([] { DrawFlatTriangle(Entry0(), 0, 0, 8, 0, 0, 8, 1, 2, 3, 1, 5); })},
        {"DrawFlatQuad", 72, 2, 0, 0,
         Drawer([] { DrawFlatQuad(Entry0(), 0, 0, 8, 0, 0, 8, 8, 8, 1, 2, 3, 1, 5); })},
        {"GameDrawTexturedQuad", 56, 1, 0, 0, Drawer([] {
             GameDrawTexturedQuad(Entry0(), 0, 0, 8, 0, 0, 8, 8, 8, 0, 0, 8, 0, 0, 8, 8, 8, 1, 2, 3, 0, 0, 0, 9);
         })},
        {"DrawSolidRect blended", 64, 2, 0, 0, Drawer([] { DrawSolidRect(Entry0(), 0, 0, 8, 8, 1, 2, 3, 0); })},
        {"DrawSolidRect opaque", 32, 1, 0, 0, Drawer([] { DrawSolidRect(Entry0(), 0, 0, 8, 8, 1, 2, 3, -1); })},
        {"DrawLine", 64, 2, 0, 0, Drawer([] { DrawLine(Entry0(), 0, 0, 8, 8, 1, 2, 3, 0); })},
        {"DrawPolyLine3", 72, 2, 0, 0, Drawer([] { DrawPolyLine3(Entry0(), 0, 0, 8, 8, 0, 8, 1, 2, 3, 0); })},
        {"DrawGradientLine", 64, 2, 0, 0,
         Drawer([] { DrawGradientLine(Entry0(), 0, 0, 8, 8, 1, 2, 3, 4, 5, 6, 0); })},
        // Five of the six lines fit, each with its own draw mode.
        {"DrawRectOutline blended", 384, 12, 320, 10,
         Drawer([] { DrawRectOutline(Entry0(), 0, 0, 20, 20, 1, 2, 3, 41); })},
        {"DrawRectOutline opaque", 192, 6, 160, 5,
         Drawer([] { DrawRectOutline(Entry0(), 0, 0, 20, 20, 1, 2, 3, -1); })},
        {"SetDrawClipRect", 32, 1, 0, 0, Drawer([] { SetDrawClipRect(&g_RenderState, Entry0(), 0, 0, 20, 20); })},
        {"DrawFullscreenFadeTile", 64, 2, 0, 0, Drawer([] { DrawFullscreenFadeTile(100, 41); })},
        {"DrawFullscreenFadeTile480", 64, 2, 0, 0, Drawer([] { DrawFullscreenFadeTile480(100, 73); })},
        // Texts keep room for their draw mode: the first glyph and the
        // mode fit, the second glyph does not.
        {"DrawSmallText", 96, 3, 64, 2, Drawer([] { DrawSmallText(0, 0, "AB", 1, 2, 3, 0, 0); })},
        {"DrawLargeText", 96, 3, 64, 2, Drawer([] { DrawLargeText(0, 0, "AB", 1, 2, 3, 0, 0); })},
        {"DrawSpriteString", 96, 3, 64, 2, Drawer([] { DrawSpriteString(0, 0, "AB", 0); })},
        {"DrawProportionalText", 96, 3, 64, 2, Drawer([] { DrawProportionalText(0, 0, "AB", 0); })},
        {"GameDrawProportionalTextShaded", 96, 3, 64, 2,
         Drawer([] { GameDrawProportionalTextShaded(0, 0, "ab", 0, 64); })},
        {"DrawText8x8", 96, 3, 64, 2, Drawer([] { DrawText8x8(0, 0, "AB", 0); })},
        {"DrawText8x8Trans", 96, 3, 64, 2, Drawer([] { DrawText8x8Trans(0, 0, "AB", 0); })},
        {"GameDrawText8x8Shaded", 96, 3, 64, 2, Drawer([] { GameDrawText8x8Shaded(0, 0, "AB", 0, 64); })},
        {"GameDrawNumber", 96, 3, 64, 2, Drawer([] { GameDrawNumber(0, 0, 0, 42, 1, 2, 3, 0, 0); })},
        // The frame pattern: 24 dots, the 16-dot strip and the draw mode.
        {"DrawBitPatternOverlay", 41 * 32, 41, 40 * 32, 40, Drawer([] { DrawBitPatternOverlay(2); })},
    };
    int32_t frame = 1000;
    for (const RoomCase &c : cases) {
        SCOPED_TRACE(c.name);
        UseContext(1);
        uint8_t *at = End() - c.need;
        EXPECT_EQ(c.run(at), End());
        EXPECT_EQ(Packets().size(), c.packets);

        zvtest::StderrCapture err;
        g_FrameCounter = frame++; // each drop its own report
        UseContext(1);
        at = End() - (c.need - 8);
        EXPECT_EQ(c.run(at), at + c.shortUsed);
        EXPECT_EQ(Packets().size(), c.shortPackets);
        EXPECT_NE(err.take().find("primitive buffer exhausted"), std::string::npos);
    }
}

TEST_F(DrawRoomTest, TheNumberCountsOnlyTheDigitsThatFit)
{
    zvtest::StderrCapture err;
    g_RenderState.primWrite = End() - 88;
    EXPECT_EQ(GameDrawNumber(0, 0, 0, 42, 1, 2, 3, 0, 0), 1);
    EXPECT_EQ(g_RenderState.primWrite, End() - 24);
}

TEST_F(DrawRoomTest, ABuilderRefusesAnAddressOutsideThisFramesBuffer)
{
    zvtest::StderrCapture err;
    uint8_t *other = g_FrameContexts[0].primitives;
    EXPECT_EQ(AddTilePrim(Entry0(), other, 0, 0, 8, 8, 1, 2, 3), other);
    EXPECT_EQ(QueueDrawModePrim(Entry0(), End(), 9), End());
    EXPECT_EQ(DrawShadowedTile(Entry0(), nullptr, 0, 0), nullptr);
    EXPECT_TRUE(Packets().empty());
    EXPECT_EQ(g_RenderState.primWrite, Start());
}

} // namespace
