/*
 * Checks ordering tables. Forward and reverse clears set the direction of drawing, an end packet
 * of four zero words closes each table, empty or negative sizes write nothing, and the otc slot
 * links the entries down to entry 0. The tests also check what AddPrim, AddPrims, CatPrim,
 * NextPrim, IsEndPrim and TermPrim do to links, and what the level-2 trace prints. Marker tiles
 * carry their name in x so that MarkerOrder can read the drawing order back from the queued words.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gputest::Backend;
using gputest::GpuTest;
using gputest::Printed;
using gputest::QueueWords;

// A one-word tile whose x names it, so the drawing order shows in the words.
Tile1Packet Marker(int16_t name)
{
    Tile1Packet tile{};
    SetTile1(&tile);
    // x0 lands in the word after the command word, which is where MarkerOrder reads it.
    tile.x0 = name;
    return tile;
}

// The markers in the order the queue holds them.
std::vector<int> MarkerOrder(void)
{
    std::vector<int> order;
    const std::vector<uint32_t> words = QueueWords();
    // A word whose top byte is 0x68 starts a Tile1. The next word holds x in its low half, read as
    // signed, and the extra i++ skips that word so a coordinate is never taken for a header.
    for (size_t i = 0; i + 1 < words.size(); i++) {
        if (words[i] >> 24 == 0x68) {
            order.push_back((int16_t)(words[i + 1] & 0xFFFF));
            i++;
        }
    }
    return order;
}

const std::vector<uint32_t> kEndWords = {0, 0, 0, 0};

std::vector<uint32_t> LastWords(size_t count)
{
    const std::vector<uint32_t> words = QueueWords();
    // count must not exceed the number of queued words.
    return std::vector<uint32_t>(words.end() - (ptrdiff_t)count, words.end());
}

TEST_F(GpuTest, ForwardAndReverseTablesGiveTheirDrawingOrder)
{
    struct Case {
        const char *name;
        bool reverse;
        std::vector<int> expected; // markers added to entries 0, 1, 2 and 3
    };
    const Case cases[] = {
        {"forward: entry 0 first", false, {0, 1, 2, 3}},
        {"reverse: the last entry first", true, {3, 2, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PacketTag ot[4];
        Tile1Packet markers[4] = {Marker(0), Marker(1), Marker(2), Marker(3)};
        // A forward table is drawn from entry 0 and a reverse one from its last entry. Each clear
        // call returns the opposite end.
        PacketTag *start = c.reverse ? &ot[3] : &ot[0];
        PacketTag *result = c.reverse ? ClearOTagR(ot, 4) : ClearOTag(ot, 4);
        EXPECT_EQ(result, c.reverse ? &ot[0] : &ot[3]);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(ot[i].count, 0u);
            // Each entry links to just its own marker, so the markers come out in the table's
            // order.
            AddPrim(&ot[i], &markers[i]);
        }
        DrawOTag(start);
        EXPECT_EQ(MarkerOrder(), c.expected);
        EXPECT_EQ(LastWords(4), kEndWords) << "the end packet's four no-ops close the table";
        // Executing the queue empties it, so the next case starts with no words.
        DrawSync(0);
    }
}

TEST_F(GpuTest, ClearOTagOfOneEntryQueuesOnlyTheEndPacket)
{
    PacketTag ot[1];
    ClearOTagR(ot, 1);
    DrawOTag(ot);
    EXPECT_EQ(QueueWords(), kEndWords);
    DrawSync(0);
    ClearOTag(ot, 1);
    DrawOTag(ot);
    EXPECT_EQ(QueueWords(), kEndWords);
}

TEST_F(GpuTest, ClearOTagOfNoEntriesWritesNothing)
{
    // For n of 0 or -1 both calls return the pointer unchanged and leave both fields as they were.
    PacketTag sentinel = {0x1234, 7};
    for (int n : {0, -1}) {
        EXPECT_EQ(ClearOTag(&sentinel, n), &sentinel);
        EXPECT_EQ(ClearOTagR(&sentinel, n), &sentinel);
        EXPECT_EQ(sentinel.next, 0x1234u);
        EXPECT_EQ(sentinel.count, 7u);
    }
}

TEST_F(GpuTest, TheOtcSlotEndsTheListAtEntryZero)
{
    PacketTag ot[3] = {{1, 1}, {1, 1}, {1, 1}};
    // Given the table base and 3, the slot links entry 2 to 1 and entry 1 to 0, then ends entry 0
    // with count 0.
    _gpucb.otc(Gpu_Arg(ot), 3, 0, 0);
    EXPECT_EQ(ot[2].next, Gpu_Arg(&ot[1]));
    EXPECT_EQ(ot[1].next, Gpu_Arg(&ot[0]));
    EXPECT_EQ(ot[0].next, kGpuChainEnd);
    EXPECT_EQ(ot[0].count, 0u);
}

TEST_F(GpuTest, LinkingCalls)
{
    PacketTag ot[1];
    ClearOTag(ot, 1);
    const uint64_t end = ot[0].next;
    Tile1Packet a = Marker(1);
    Tile1Packet b = Marker(2);
    Tile1Packet c = Marker(3);
    Tile1Packet d = Marker(4);

    // AddPrim returns the entry's previous head, which on a fresh table is the end value that
    // ClearOTag stored.
    EXPECT_EQ(AddPrim(ot, &a), end);
    EXPECT_EQ(AddPrim(ot, &b), Gpu_Arg(&a)) << "returns the entry's previous head";
    // CatPrim links c to d, and AddPrims puts that two-packet run at the head of the entry, ahead
    // of b and a.
    CatPrim(&c, &d);
    AddPrims(ot, &c, &d);
    DrawOTag(ot);
    EXPECT_EQ(MarkerOrder(), (std::vector<int>{3, 4, 2, 1})) << "added later, drawn earlier";

    EXPECT_EQ(NextPrim(&c), (void *)&d);
    EXPECT_EQ(IsEndPrim(&c), 0);
    TermPrim(&c);
    EXPECT_EQ(IsEndPrim(&c), 1);
    EXPECT_EQ(c.tag.count, 2u) << "TermPrim sets only the link";
}

TEST_F(GpuTest, CallsAreTracedAtDebugLevelTwo)
{
    PacketTag ot[2];
    SetGraphDebug(2);
    Printed().clear();
    ClearOTag(ot, 2);
    ClearOTagR(ot, 2);
    DrawOTag(ot);
    DrawSync(0);
    char expected[256];
    // The trace prints the address in eight hex digits, so the expected text uses its low 32 bits.
    const unsigned address = (unsigned)(uintptr_t)ot;
    snprintf(expected, sizeof(expected), "ClearOTag(%08x,2)...\nClearOTagR(%08x,2)...\nDrawOTag(%08x)...\nDrawSync(0)...\n",
             address, address, address);
    EXPECT_EQ(Printed(), expected);

    SetGraphDebug(0);
    Printed().clear();
    ClearOTag(ot, 2);
    EXPECT_EQ(Printed(), "");
}

} // namespace
