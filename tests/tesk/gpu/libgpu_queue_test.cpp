/*
 * Checks the GP0 queue end to end. The frame test turns ordering tables and environments into
 * exact queued words and then into backend calls at DrawSync. Display environments act at once,
 * while drawing waits in the queue. The other tests cover a chain that does not fit, which runs
 * the queue first, a write to a full queue, which is dropped and logged, masks, malformed chains,
 * truncated primitives, and hooks that call back into the library during execution. Each case
 * reads the queue through QueueWords, the backend through Backend() and the log through
 * SdkLogCapture.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include "tests/support/sdk_log_capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using gputest::Backend;
using gputest::GpuTest;
using gputest::QueueWords;
using Calls = std::vector<std::string>;
using Words = std::vector<uint32_t>;

// A small frame as the game builds it: two reverse ordering tables, a
// drawing environment, a display environment and both tables drawn.
TEST_F(GpuTest, AFrameOfOrderingTablesBecomesTheExpectedGp0StreamAndBackendCalls)
{
    // Reverse tables are drawn from their last entry, so ot0 draws entry 2's triangle before entry
    // 0's quad.
    PacketTag ot0[4];
    PacketTag ot1[4];
    ClearOTagR(ot0, 4);
    ClearOTagR(ot1, 4);

    PolyF3Packet triangle;
    SetPolyF3(&triangle);
    triangle.r0 = 0x10;
    triangle.g0 = 0x20;
    triangle.b0 = 0x30;
    triangle.x0 = 1, triangle.y0 = 2, triangle.x1 = 3, triangle.y1 = 4, triangle.x2 = 5, triangle.y2 = 6;
    AddPrim(&ot0[2], &triangle);

    PolyFT4Packet quad;
    SetPolyFT4(&quad);
    SetSemiTrans(&quad, 1);
    quad.r0 = 1, quad.g0 = 2, quad.b0 = 3;
    // The clut and tpage ids travel in the upper halves of the u/v words: GetClut(0,480) is
    // 0x7800, which shows up as 0x78000000 in the quad's third word.
    quad.x0 = 10, quad.y0 = 20, quad.u0 = 0, quad.v0 = 0, quad.clut = GetClut(0, 480);
    quad.x1 = 30, quad.y1 = 20, quad.u1 = 32, quad.v1 = 0, quad.tpage = GetTPage(0, 0, 640, 0);
    quad.x2 = 10, quad.y2 = 40, quad.u2 = 0, quad.v2 = 32, quad.pad1 = 0;
    quad.x3 = 30, quad.y3 = 40, quad.u3 = 32, quad.v3 = 32, quad.pad2 = 0;
    AddPrim(&ot0[0], &quad);

    DrawModePacket mode;
    SetDrawMode(&mode, 0, 1, GetTPage(0, 0, 640, 0), nullptr);
    // The mode and the sprite share ot1[3], so the sprite, added later, is drawn before the mode.
    AddPrim(&ot1[3], &mode);
    SpritePacket sprite;
    SetSprt(&sprite);
    sprite.r0 = sprite.g0 = sprite.b0 = 0x80;
    sprite.x0 = 100, sprite.y0 = 50, sprite.u0 = 8, sprite.v0 = 16, sprite.clut = 0, sprite.w = 16, sprite.h = 16;
    AddPrim(&ot1[3], &sprite);

    DrawEnv draw;
    SetDefDrawEnv(&draw, 0, 0, 320, 240);
    DispEnv display;
    SetDefDispEnv(&display, 0, 0, 320, 240);
    // PutDrawEnv queues six state words ahead of the tables, while PutDispEnv calls the backend at
    // once.
    PutDrawEnv(&draw);
    PutDispEnv(&display);
    DrawOTag(&ot0[3]);
    DrawOTag(&ot1[3]);

    const Words triangleWords = {0x20302010, 0x00020001, 0x00040003, 0x00060005};
    const Words quadWords = {0x2E030201, 0x0014000A, 0x78000000, 0x0014001E, 0x000A0020,
                             0x0028000A, 0x00002000, 0x0028001E, 0x00002020};
    const Words spriteWords = {0x64808080, 0x00320064, 0x00001008, 0x00100010};
    // The state words for a 320x240 area at (0,0): the end (319,239) packs as 0x3BD3F, and the
    // offset is 0.
    Words expected = {0xE3000000, 0xE403BD3F, 0xE5000000, 0xE100060A, 0xE2000000, 0xE6000000};
    expected.insert(expected.end(), triangleWords.begin(), triangleWords.end());
    expected.insert(expected.end(), quadWords.begin(), quadWords.end());
    // ot0's end packet.
    expected.insert(expected.end(), {0, 0, 0, 0});
    expected.insert(expected.end(), spriteWords.begin(), spriteWords.end());
    // The mode's page word with dtd 1 (0x200 over page 10), its empty window slot, then ot1's end
    // packet.
    expected.insert(expected.end(), {0xE100020A, 0, 0, 0, 0, 0});
    EXPECT_EQ(QueueWords(), expected);
    EXPECT_EQ(Backend().calls, (Calls{"DisplayArea 0,0", "DisplayHorizontalRange 608,3168",
                                      "DisplayVerticalRange 16,256", "SetDisplayMode 000001"}))
        << "display commands act at once; drawing waits for DrawSync";

    Backend().calls.clear();
    // DrawSync turns state words into setter calls and each primitive into PushPrim with its code
    // and word count, while end-packet zeros make no call.
    EXPECT_EQ(DrawSync(0), 0);
    EXPECT_EQ(Backend().calls,
              (Calls{"ResetBuffer", "SetAreaStart 0,0", "SetAreaEnd 319,239", "SetOffset 0,0",
                     "SetTexpageMode e100060a", "SetTextureWindow 0,0,0,0", "SetMask 0,0", "PushPrim 20 4",
                     "PushPrim 2e 9", "PushPrim 64 4", "SetTexpageMode e100020a", "FlushBuffer", "ExequeSync"}));
    Words primitives = triangleWords;
    primitives.insert(primitives.end(), quadWords.begin(), quadWords.end());
    primitives.insert(primitives.end(), spriteWords.begin(), spriteWords.end());
    EXPECT_EQ(Backend().primitiveWords, primitives);
    EXPECT_TRUE(QueueWords().empty());
}

TEST_F(GpuTest, AChainThatDoesNotFitExecutesTheQueueFirst)
{
    // All but four slots are filled with zero words: the tile's two words still fit, but the
    // quad's nine do not.
    for (int i = 0; i < kGpuQueueSlots - 4; i++) {
        Tesk_GpuWriteGP0(0);
    }
    Tile1Packet tile{};
    SetTile1(&tile);
    PolyFT4Packet quad{};
    SetPolyFT4(&quad);
    CatPrim(&tile, &quad);
    TermPrim(&quad);
    // DrawOTag executes the queued zeros and the tile before queueing the quad, so only the quad's
    // words remain.
    DrawOTag(&tile);
    EXPECT_EQ(Backend().calls, (Calls{"ResetBuffer", "PushPrim 68 2", "FlushBuffer", "ExequeSync"}));
    EXPECT_EQ(QueueWords().size(), 9u) << "only the packet that did not fit";
}

TEST_F(GpuTest, WritingToAFullQueueDropsTheWord)
{
    for (int i = 0; i < kGpuQueueSlots; i++) {
        Tesk_GpuWriteGP0(0xE1000000);
    }
    zvtest::SdkLogCapture log;
    // The word that overflows is dropped and logged once, and the words already queued are kept.
    Tesk_GpuWriteGP0(0xE1000001);
    EXPECT_EQ(log.count("GPU queue full"), 1);
    EXPECT_EQ(QueueWords().size(), (size_t)kGpuQueueSlots);
    EXPECT_EQ(QueueWords().back(), 0xE1000000u);
}

TEST_F(GpuTest, AMaskIsReportedOnEveryChain)
{
    Tile1Packet tile{};
    SetTile1(&tile);
    TermPrim(&tile);
    zvtest::SdkLogCapture log;
    // Calling the cwc slot directly with mask 5 logs the mask on each call and still queues the
    // tile's two words each time.
    _gpucb.cwc(Gpu_Arg(&tile), 5, 0, 0);
    _gpucb.cwc(Gpu_Arg(&tile), 5, 0, 0);
    EXPECT_EQ(log.count("mask not supported (mask:00000005)"), 2);
    EXPECT_EQ(QueueWords().size(), 4u);
}

// Game memory is not trusted: every bad chain ends cleanly, keeping the words
// queued before the fault (AddressSanitizer watches the reads).
TEST_F(GpuTest, HostileChainsEndCleanly)
{
    // queued is the queue size expected after the walk stops, and log is the one message expected,
    // or empty when no log line is allowed.
    struct Case {
        const char *name;
        void (*run)(void);
        const char *log;
        size_t queued;
    };
    const Case cases[] = {
        {"null chain", [] { DrawOTag(nullptr); }, "bad OT chain start", 0},
        {"null link",
         [] {
             Tile1Packet tile{};
             SetTile1(&tile);
             DrawOTag(&tile);
         },
         "bad OT link", 2},
        {"link into the first page",
         [] {
             Tile1Packet tile{};
             SetTile1(&tile);
             // 0x800 lies in the first page, which the walk rejects as a link.
             tile.tag.next = 0x800;
             DrawOTag(&tile);
         },
         "bad OT link 0x800", 2},
        {"misaligned link",
         [] {
             Tile1Packet tiles[2]{};
             SetTile1(&tiles[0]);
             // An address 2 bytes past a packet's start is rejected as misaligned.
             tiles[0].tag.next = Gpu_Arg(&tiles[1]) + 2;
             DrawOTag(&tiles[0]);
         },
         "misaligned OT link", 2},
        {"link aligned to 4 only",
         [] {
             // A link that is 4-aligned but not 8-aligned is followed: the first packet's count of
             // 0 adds nothing, and the second packet's single word is queued with no log.
             alignas(8) uint8_t bytes[64] = {};
             uint8_t *second = bytes + 20;
             const uint64_t next = Gpu_Arg(second);
             memcpy(bytes, &next, sizeof(next));
             const uint64_t end = kGpuChainEnd;
             const uint64_t count = 1;
             memcpy(second, &end, sizeof(end));
             memcpy(second + 8, &count, sizeof(count));
             DrawOTag(bytes);
         },
         "", 1},
        {"entries that point at each other",
         [] {
             PacketTag ot[2];
             CatPrim(&ot[0], &ot[1]);
             CatPrim(&ot[1], &ot[0]);
             // Entries of count 0 add no words, so only the packet cap ends this cycle.
             ot[0].count = ot[1].count = 0;
             DrawOTag(ot);
         },
         "OT chain longer than 262144 packets", 0},
        {"a packet added twice",
         [] {
             DrawTPagePacket page{};
             page.tag.count = 1;
             page.code[0] = 0; // a no-op
             PacketTag ot[1];
             ClearOTag(ot, 1);
             AddPrim(ot, &page);
             // The second AddPrim makes the packet its own link, so its single word is queued on
             // each pass until the cap stops the walk.
             AddPrim(ot, &page);
             DrawOTag(ot);
         },
         "OT chain longer than 262144 packets", kGpuQueueSlots - 1},
        {"count 0 at the last table entry",
         [] {
             // Allocated on the heap so that AddressSanitizer watches reads past entry 2.
             std::unique_ptr<PacketTag[]> ot(new PacketTag[3]);
             CatPrim(&ot[0], &ot[1]);
             CatPrim(&ot[1], &ot[2]);
             TermPrim(&ot[2]);
             ot[0].count = ot[1].count = ot[2].count = 0;
             DrawOTag(ot.get());
         },
         "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly reset GPU state.
        Tesk_GpuResetForTests();
        zvtest::SdkLogCapture log;
        c.run();
        if (c.log[0] != '\0') {
            EXPECT_EQ(log.count(c.log), 1);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        EXPECT_EQ(QueueWords().size(), c.queued);
        Backend().calls.clear();
        // Whatever was queued before the fault still executes and drains.
        DrawSync(0);
        EXPECT_EQ(Backend().calls.front(), "ResetBuffer");
        EXPECT_TRUE(QueueWords().empty());
    }
}

TEST_F(GpuTest, APrimitiveCutShortByTheEndOfTheQueueIsReported)
{
    PolyFT4Packet quad{};
    SetPolyFT4(&quad);
    // A count of 3 under a code that needs 9 words: executing it logs the shortfall and pushes no
    // primitive.
    quad.tag.count = 3;
    TermPrim(&quad);
    DrawOTag(&quad);
    zvtest::SdkLogCapture log;
    DrawSync(0);
    EXPECT_EQ(log.count("truncated command 2C: 3 of 9 words"), 1);
    EXPECT_EQ(Backend().calls, (Calls{"ResetBuffer", "FlushBuffer", "ExequeSync"}));
}

// A platform hook that reaches DrawSync, an image call or DrawOTag while the
// queue executes must not restart or empty it.
TEST_F(GpuTest, ExecutionIsNotReentered)
{
    PacketTag ot[1];
    ClearOTag(ot, 1);
    PolyF3Packet triangles[2]{};
    SetPolyF3(&triangles[0]);
    SetPolyF3(&triangles[1]);
    AddPrim(ot, &triangles[1]);
    AddPrim(ot, &triangles[0]);
    DrawOTag(ot);

    static Tile1Packet extra;
    extra = Tile1Packet{};
    SetTile1(&extra);
    TermPrim(&extra);
    static uint16_t pixels[2];
    // The hook runs inside the first PushPrim and clears itself so that it fires once. Its
    // DrawSync does not restart the run, its StoreImage reaches the backend at once, and the tile
    // it queues is executed by the same run after the second triangle.
    Backend().onPushPrim = [] {
        Backend().onPushPrim = nullptr;
        DrawSync(0);
        RECT rect = {0, 0, 2, 1};
        StoreImage(&rect, pixels);
        DrawOTag(&extra);
    };
    DrawSync(0);
    EXPECT_EQ(Backend().calls, (Calls{"ResetBuffer", "PushPrim 20 4", "StoreImage 0,0,2,1", "PushPrim 20 4",
                                      "PushPrim 68 2", "FlushBuffer", "ExequeSync"}));
    EXPECT_TRUE(QueueWords().empty());
}

} // namespace
