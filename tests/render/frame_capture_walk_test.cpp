// The walk of both ordering tables: drawing order, buckets, the two word
// layouts, the ends of a walk and the fixed capacities.
#include "tests/render/frame_capture_fixture.h"

#include "render/frame_capture_local.h"

#include <string.h>

namespace zvtest {
namespace {

class CaptureWalkTest : public FrameCaptureTest {
protected:
    void SetUp() override
    {
        FrameCaptureTest::SetUp();
        UseClassic();
    }
};

TEST_F(CaptureWalkTest, FrameWithNothingQueuedHasNoPackets)
{
    const CaptureSnapshot *s = Frame([] {});
    EXPECT_EQ(s->packetCount, 0); // the tables' shared end packet is not the game's
    for (uint32_t counter : s->overflow) {
        EXPECT_EQ(counter, 0u);
    }
}

TEST_F(CaptureWalkTest, DrawModePacketWordsComeFromTheirSlots)
{
    const CaptureSnapshot *s = Frame([] {
        DrawModePacket *p = Take<DrawModePacket>();
        RECT window{0, 0, 0, 0};
        SetDrawMode(p, 0, 1, 0x1A, &window);
        AddPrim(Entry(0, 1), p);
    });
    ASSERT_EQ(s->packetCount, 1);
    const CapturePacket &p = s->packets[0];
    EXPECT_EQ(p.wordCount, 2);
    EXPECT_EQ(p.words[0], 0xE1000000u | 1u << 9 | 0x1Au); // dither on, page 0x1A
    EXPECT_EQ(p.words[1], 0xE2000000u);                   // no texture window
    EXPECT_EQ(p.words[2], 0u);
    EXPECT_EQ(p.bucket, 1);
    EXPECT_EQ(p.skyTile, -1);
}

TEST_F(CaptureWalkTest, PacketsComeInDrawingOrderWithTheirBuckets)
{
    // Queued in this order; drawn from entry 703 down, table 0 first, and
    // within an entry the packet linked last first.
    const CaptureSnapshot *s = Frame([] {
        QueueTile(1, 10, 0x000001);
        QueueTile(0, 0, 0x000002);
        QueueTile(0, 703, 0x000003);
        QueueTile(0, 5, 0x000004);
        QueueTile(0, 5, 0x000005);
        QueueTile(1, 703, 0x000006);
    });
    struct Row {
        uint32_t colour;
        int32_t table, bucket;
    };
    const Row expected[] = {{3, 0, 703}, {5, 0, 5}, {4, 0, 5}, {2, 0, 0}, {6, 1, 703}, {1, 1, 10}};
    ASSERT_EQ(s->packetCount, 6);
    for (int32_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->packets[i].words[0], 0x60000000u | expected[i].colour);
        EXPECT_EQ(s->packets[i].table, expected[i].table);
        EXPECT_EQ(s->packets[i].bucket, expected[i].bucket);
        EXPECT_EQ(s->packets[i].wordCount, 3);
    }
}

TEST_F(CaptureWalkTest, BadLinksEndTheTableWalk)
{
    struct Row {
        const char *name;
        uint64_t next; // 0: the packet's own address plus 2
    };
    const Row rows[] = {{"below 4096", 4092}, {"null", 0}, {"misaligned", 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CaptureResetForTests();
        const CaptureSnapshot *s = Frame([&] {
            QueueTile(0, 20, 0x11);
            TilePacket *broken = QueueTile(0, 30, 0x22);
            broken->tag.next = row.next == 1 ? (uint64_t)(uintptr_t)broken + 2 : row.next;
            QueueTile(1, 5, 0x33);
        });
        // Table 0 stops after the broken packet; table 1 is walked.
        ASSERT_EQ(s->packetCount, 2);
        EXPECT_EQ(s->packets[0].words[0], 0x60000022u);
        EXPECT_EQ(s->packets[1].words[0], 0x60000033u);
        EXPECT_EQ(s->overflow[kCaptureOverflowBroken], 1u);
    }
}

TEST_F(CaptureWalkTest, LoopingChainEnds)
{
    const CaptureSnapshot *s = Frame([] {
        TilePacket *p = QueueTile(0, 40, 0x44);
        p->tag.next = (uint64_t)(uintptr_t)p;
        QueueTile(1, 5, 0x55);
    });
    EXPECT_EQ(s->overflow[kCaptureOverflowBroken], 1u);
    EXPECT_EQ(s->packetCount, kCaptureMaxPackets);
    EXPECT_GT(s->overflow[kCaptureOverflowPackets], 0u); // table 1's packet is among them
}

TEST_F(CaptureWalkTest, OversizedPacketIsSkippedAndCounted)
{
    const CaptureSnapshot *s = Frame([] {
        QueueTile(0, 50, 0x66);
        std::vector<uint32_t> words(17, 0x60000000u);
        QueueWords(0, 51, words);
        std::vector<uint32_t> sixteen(16, 0x60000077u);
        QueueWords(0, 52, sixteen);
    });
    ASSERT_EQ(s->packetCount, 2);
    EXPECT_EQ(s->packets[0].wordCount, 16);
    EXPECT_EQ(s->packets[0].words[15], 0x60000077u);
    EXPECT_EQ(s->packets[1].words[0], 0x60000066u);
    EXPECT_EQ(s->overflow[kCaptureOverflowBroken], 1u);
}

TEST_F(CaptureWalkTest, KeepsTheFirst32768PacketsInWalkOrder)
{
    const CaptureSnapshot *s = Frame([] {
        for (int32_t i = 0; i <= kCaptureMaxPackets; i++) {
            QueueTile(0, 100, 0x77, (int16_t)(i % 1024), (int16_t)(i / 1024));
        }
    });
    ASSERT_EQ(s->packetCount, kCaptureMaxPackets);
    EXPECT_EQ(s->overflow[kCaptureOverflowPackets], 1u);
    // Linked last, drawn first: tile 32768 leads, tile 0 is the one left out.
    EXPECT_EQ(s->packets[0].words[1], (uint32_t)(32 << 16 | 0));
    EXPECT_EQ(s->packets[kCaptureMaxPackets - 1].words[1], 1u);
}

// Normalisation: input words (all other bits set) and what the capture keeps.
struct NormaliseRow {
    const char *name;
    std::vector<uint32_t> in, out;
};

constexpr uint32_t F = 0xFFFFFFFFu;
constexpr uint32_t C = 0x00FFFFFFu; // top byte cleared
constexpr uint32_t L = 0x0000FFFFu; // upper half cleared

TEST_F(CaptureWalkTest, NormalisesEachCommandClass)
{
    const NormaliseRow rows[] = {
        {"gouraud line", {0x50ABCDEF, F, F, F}, {0x50ABCDEF, F, C, F}},
        {"gouraud polyline", {0x58ABCDEF, F, F, F, F, 0x55555555}, {0x58ABCDEF, F, F, F, F, 0x55555555}},
        {"gouraud triangle", {0x30ABCDEF, F, F, F, F, F}, {0x30ABCDEF, F, C, F, C, F}},
        {"gouraud quad", {0x38ABCDEF, F, F, F, F, F, F, F}, {0x38ABCDEF, F, C, F, C, F, C, F}},
        {"gouraud textured triangle", {0x34ABCDEF, F, F, F, F, F, F, F, F},
         {0x34ABCDEF, F, F, C, F, F, C, F, L}},
        {"gouraud textured quad", {0x3CABCDEF, F, F, F, F, F, F, F, F, F, F, F},
         {0x3CABCDEF, F, F, C, F, F, C, F, L, C, F, L}},
        {"flat textured raw triangle", {0x25ABCDEF, F, F, F, F, F, F}, {0x25000000, F, F, F, F, F, L}},
        {"flat textured raw quad", {0x2DABCDEF, F, F, F, F, F, F, F, F}, {0x2D000000, F, F, F, F, F, L, F, L}},
        {"flat textured quad", {0x2CABCDEF, F, F, F, F, F, F, F, F}, {0x2CABCDEF, F, F, F, F, F, F, F, F}},
        {"flat quad", {0x28ABCDEF, F, F, F, F}, {0x28ABCDEF, F, F, F, F}},
        {"raw sprite", {0x65ABCDEF, F, F, F}, {0x65000000, F, F, F}},
        {"raw 16 sprite", {0x7DABCDEF, F, F}, {0x7D000000, F, F}},
        {"sprite", {0x64ABCDEF, F, F, F}, {0x64ABCDEF, F, F, F}},
        {"tile", {0x60ABCDEF, F, F}, {0x60ABCDEF, F, F}},
    };
    for (const NormaliseRow &row : rows) {
        SCOPED_TRACE(row.name);
        CaptureResetForTests();
        const CaptureSnapshot *s = Frame([&] { QueueWords(0, 2, row.in); });
        ASSERT_EQ(s->packetCount, 1);
        std::vector<uint32_t> got(s->packets[0].words, s->packets[0].words + row.in.size());
        EXPECT_EQ(got, row.out);
        for (size_t i = row.in.size(); i < kCaptureMaxPacketWords; i++) {
            EXPECT_EQ(s->packets[0].words[i], 0u);
        }
    }
}

// The walk's lookup of the 3D range or face run holding a packet, over
// runs appended in rising order (searched by halving) and the same runs
// appended out of order (scanned): each run's first and last byte are in
// it, its end and the gaps are in none.
TEST(CaptureRanges, FirstAndLastBytesInOrderAndOutOfOrder)
{
    const CaptureRange rising[] = {{100, 110}, {120, 130}, {130, 140}, {200, 300}};
    const CaptureRange shuffled[] = {{200, 300}, {100, 110}, {130, 140}, {120, 130}};
    CaptureRange ordered[4], unordered[4];
    CaptureRangeList orderedList{}, unorderedList{};
    for (int32_t i = 0; i < 4; i++) {
        ASSERT_EQ(CaptureRangeAppend(ordered, 4, &orderedList, rising[i].begin, rising[i].end), 1);
        ASSERT_EQ(CaptureRangeAppend(unordered, 4, &unorderedList, shuffled[i].begin, shuffled[i].end), 1);
    }
    EXPECT_EQ(CaptureRangeAppend(ordered, 4, &orderedList, 400, 410), 0) << "full";
    ASSERT_EQ(orderedList.unordered, 0);
    ASSERT_EQ(unorderedList.unordered, 1);
    struct Case {
        uintptr_t address;
        int32_t inOrdered, inUnordered;
    };
    const Case cases[] = {
        {99, -1, -1}, {100, 0, 1},   {109, 0, 1},   {110, -1, -1}, {119, -1, -1}, {120, 1, 3}, {129, 1, 3},
        {130, 2, 2},  {139, 2, 2},   {140, -1, -1}, {199, -1, -1}, {200, 3, 0},   {299, 3, 0}, {300, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CaptureRangeFind(ordered, &orderedList, c.address), c.inOrdered) << c.address;
        EXPECT_EQ(CaptureRangeFind(unordered, &unorderedList, c.address), c.inUnordered) << c.address;
    }
    const CaptureRangeList empty{};
    EXPECT_EQ(CaptureRangeFind(ordered, &empty, 100), -1);
}

} // namespace
} // namespace zvtest
