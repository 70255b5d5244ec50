/*
 * Checks how packets are encoded in memory: the tag is a 64-bit link plus a 64-bit count, followed
 * by the code words. Primitive setters must write only the count, the code byte and, for
 * polylines, the end word. Control builders, the draw environment encoders and the page and
 * palette ids must produce exact words. MargePrim joins two adjacent packets by counting the
 * second one's tag as words in the first one's layout. Every buffer is pre-filled with kFill so
 * that any byte written unexpectedly shows up.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include "tesk/src/platform/draw_backend.h"

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace {

using gputest::Backend;
using gputest::GpuTest;
using gputest::Printed;
using gputest::QueueWords;

// Every byte starts as this value, so a stray write shows as a mismatch.
constexpr uint8_t kFill = 0xAB;

// alignas(8) matches the 64-bit tag fields, and 192 bytes hold every packet built in it here.
struct PacketBuffer {
    alignas(8) uint8_t bytes[192];
};

// Code slots are 64 bits each and start right after the tag.
uint64_t Slot(const PacketBuffer &buffer, int index)
{
    uint64_t slot;
    memcpy(&slot, buffer.bytes + sizeof(PacketTag) + 8 * index, sizeof(slot));
    return slot;
}

// The count sits at byte 8, after the 8-byte link.
uint64_t CountField(const PacketBuffer &buffer)
{
    uint64_t count;
    memcpy(&count, buffer.bytes + 8, sizeof(count));
    return count;
}

TEST(GpuPackets, SettersWriteCountCodeAndOnlyTheirOwnBytes)
{
    struct Case {
        const char *name;
        void (*set)(void *);
        uint64_t count;
        uint8_t code;
        std::map<int, uint8_t> alsoWritten; // byte offset -> value
    };
    const std::map<int, uint8_t> noBytes;
    // Polylines also write their end word as four bytes of 0x55 at the given offset, added to any
    // other expected bytes.
    auto polylineEnd = [](int offset, std::map<int, uint8_t> bytes) {
        for (int i = 0; i < 4; i++) {
            bytes[offset + i] = 0x55;
        }
        return bytes;
    };
    const Case cases[] = {
        {"PolyF3", [](void *p) { SetPolyF3((PolyF3Packet *)p); }, 4, 0x20, noBytes},
        {"PolyFT3", [](void *p) { SetPolyFT3((PolyFT3Packet *)p); }, 7, 0x24, noBytes},
        {"PolyG3", [](void *p) { SetPolyG3((PolyG3Packet *)p); }, 6, 0x30, noBytes},
        {"PolyGT3", [](void *p) { SetPolyGT3((PolyGT3Packet *)p); }, 9, 0x34, noBytes},
        {"PolyF4", [](void *p) { SetPolyF4((PolyF4Packet *)p); }, 5, 0x28, noBytes},
        {"PolyFT4", [](void *p) { SetPolyFT4((PolyFT4Packet *)p); }, 9, 0x2C, noBytes},
        {"PolyG4", [](void *p) { SetPolyG4((PolyG4Packet *)p); }, 8, 0x38, noBytes},
        {"PolyGT4", [](void *p) { SetPolyGT4((PolyGT4Packet *)p); }, 12, 0x3C, noBytes},
        {"Sprt", [](void *p) { SetSprt((SpritePacket *)p); }, 4, 0x64, noBytes},
        {"Sprt8", [](void *p) { SetSprt8((Sprite8Packet *)p); }, 3, 0x74, noBytes},
        {"Sprt16", [](void *p) { SetSprt16((Sprite16Packet *)p); }, 3, 0x7C, noBytes},
        {"Tile", [](void *p) { SetTile((TilePacket *)p); }, 3, 0x60, noBytes},
        {"Tile1", [](void *p) { SetTile1((Tile1Packet *)p); }, 2, 0x68, noBytes},
        {"Tile8", [](void *p) { SetTile8((Tile8Packet *)p); }, 2, 0x70, noBytes},
        {"Tile16", [](void *p) { SetTile16((Tile16Packet *)p); }, 2, 0x78, noBytes},
        {"LineF2", [](void *p) { SetLineF2((LineF2Packet *)p); }, 3, 0x40, noBytes},
        {"LineG2", [](void *p) { SetLineG2((LineG2Packet *)p); }, 4, 0x50, noBytes},
        {"LineF3", [](void *p) { SetLineF3((LineF3Packet *)p); }, 5, 0x48, polylineEnd(32, {})},
        {"LineG3", [](void *p) { SetLineG3((LineG3Packet *)p); }, 7, 0x58, polylineEnd(40, {{35, 0}})},
        {"LineF4", [](void *p) { SetLineF4((LineF4Packet *)p); }, 6, 0x4C, polylineEnd(36, {})},
        {"LineG4", [](void *p) { SetLineG4((LineG4Packet *)p); }, 9, 0x5C, polylineEnd(48, {{35, 0}, {43, 0}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PacketBuffer buffer;
        memset(buffer.bytes, kFill, sizeof(buffer.bytes));
        c.set(buffer.bytes);
        EXPECT_EQ(CountField(buffer), c.count);
        // The code is the top byte of the first 32-bit word, which starts at byte 16, right after
        // the tag.
        EXPECT_EQ(buffer.bytes[19], c.code);
        EXPECT_EQ((size_t)Draw_PrimitiveWords(c.code), c.count) << "the decoder's word count agrees";
        for (int i = 0; i < (int)sizeof(buffer.bytes); i++) {
            // Only the count field and the code byte are skipped. Every other byte, the link
            // included, must keep kFill unless it is listed in alsoWritten.
            if ((i >= 8 && i < 16) || i == 19) {
                continue;
            }
            const auto written = c.alsoWritten.find(i);
            EXPECT_EQ(buffer.bytes[i], written != c.alsoWritten.end() ? written->second : kFill) << "byte " << i;
        }
    }
}

TEST(GpuPackets, SemiTransAndShadeTexFlipOnlyTheirCodeBit)
{
    PolyFT4Packet quad{};
    SetPolyFT4(&quad);
    // SetSemiTrans toggles bit 1 and SetShadeTex bit 0, with any nonzero value such as 7 setting
    // the bit: 0x2C goes to 0x2E, then 0x2F, 0x2D and back to 0x2C.
    SetSemiTrans(&quad, 1);
    EXPECT_EQ(quad.code, 0x2E);
    SetShadeTex(&quad, 7);
    EXPECT_EQ(quad.code, 0x2F);
    SetSemiTrans(&quad, 0);
    EXPECT_EQ(quad.code, 0x2D);
    SetShadeTex(&quad, 0);
    EXPECT_EQ(quad.code, 0x2C);
}

// slots maps a slot index to its expected 64-bit value, and unlisted slots are not checked.
struct BuilderCase {
    const char *name;
    void (*build)(void *);
    uint64_t count;
    std::map<int, uint64_t> slots;
};

TEST(GpuPackets, ControlBuildersEncodeTheirSlots)
{
    static const RECT window = {16, 32, 64, 128};
    static const RECT zero = {0, 0, 0, 0};
    static const RECT screen = {0, 0, 320, 240};
    static const RECT outside = {-5, -5, 2000, 1000};
    static const RECT empty = {10, 20, 0, 0};
    static const RECT move = {1, 2, 3, 4};
    static const RECT flat = {1, 2, 0, 4};
    static const int16_t offset[2] = {-1, -2};
    // Areas pack y from bit 10 and x below it. The 320x240 screen ends at (319,239), which is
    // 239<<10|319 = 0x3BD3F. The empty rectangle at (10,20) ends at (9,19), one before its start,
    // and the outside rectangle is clamped to (1023,511), which is 0x7FFFF. The offset uses 11-bit
    // fields, so -1 and -2 give 0x7FF | 0x7FE<<11 = 0x3FF7FF.
    const BuilderCase cases[] = {
        {"mode without a window", [](void *p) { SetDrawMode((DrawModePacket *)p, 1, 1, 10, nullptr); }, 2,
         {{0, 0xE100060A}, {1, 0}}},
        {"mode with a window", [](void *p) { SetDrawMode((DrawModePacket *)p, 0, 0, 0xFFFF, &window); }, 2,
         {{0, 0xE10009FF}, {1, 0xE2020A18}}},
        {"area", [](void *p) { SetDrawArea((DrawAreaPacket *)p, &screen); }, 2,
         {{0, 0xE3000000}, {1, 0xE403BD3F}}},
        {"area clamped into video memory", [](void *p) { SetDrawArea((DrawAreaPacket *)p, &outside); }, 2,
         {{0, 0xE3000000}, {1, 0xE407FFFF}}},
        {"area of width and height 0", [](void *p) { SetDrawArea((DrawAreaPacket *)p, &empty); }, 2,
         {{0, 0xE300500A}, {1, 0xE4004C09}}},
        {"offset", [](void *p) { SetDrawOffset((DrawOffsetPacket *)p, offset); }, 2,
         {{0, 0xE53FF7FF}, {1, 0}}},
        {"no texture window", [](void *p) { SetTexWindow((TexWindowPacket *)p, nullptr); }, 2, {{0, 0}, {1, 0}}},
        {"zero texture window", [](void *p) { SetTexWindow((TexWindowPacket *)p, &zero); }, 2,
         {{0, 0xE2000000}, {1, 0}}},
        {"texture page", [](void *p) { SetDrawTPage((DrawTPagePacket *)p, 0, 1, 5); }, 1, {{0, 0xE1000205}}},
        {"priority check", [](void *p) { SetPriority((DrawPriorityPacket *)p, 1, 0); }, 2,
         {{0, 0xE6000002}, {1, 0}}},
        {"priority set", [](void *p) { SetPriority((DrawPriorityPacket *)p, 0, 1); }, 2, {{0, 0xE6000001}}},
        {"move", [](void *p) { SetDrawMove((DrawMovePacket *)p, &move, 100, 200); }, 5,
         {{0, 0x01000000}, {1, 0x80000000}, {2, 0x00020001}, {3, 0x00C80064}, {4, 0x00040003}}},
        {"move of nothing", [](void *p) { SetDrawMove((DrawMovePacket *)p, &flat, 100, 200); }, 0, {}},
        {"load of 3 pixels", [](void *p) {
             // A load is three header words, then the pixels two to a word rounded up, then a
             // closing word in the last slot: 3 pixels give 3+2+1 = 6.
             static const RECT r = {4, 5, 3, 1};
             SetDrawLoad((DrawLoadPacket *)p, &r);
         }, 6, {{0, 0xA0000000}, {1, 0x00050004}, {2, 0x00010003}, {5, 0x01000000}}},
        {"load of 24 pixels", [](void *p) {
             // 24 pixels give 3+12+1 = 16 slots, the most that fits.
             static const RECT r = {0, 0, 4, 6};
             SetDrawLoad((DrawLoadPacket *)p, &r);
         }, 16, {{15, 0x01000000}}},
        {"load of 25 pixels", [](void *p) {
             // 25 pixels would need 17 slots, so the count stays 0 even though the first slot is
             // written.
             static const RECT r = {0, 0, 5, 5};
             SetDrawLoad((DrawLoadPacket *)p, &r);
         }, 0, {{0, 0xA0000000}}},
    };
    // A move packs each pair with y high and x low: the source (1,2) as 0x00020001, the
    // destination (100,200) as 0x00C80064 and the size 3x4 as 0x00040003. A zero width leaves the
    // count at 0.
    for (const BuilderCase &c : cases) {
        SCOPED_TRACE(c.name);
        PacketBuffer buffer;
        memset(buffer.bytes, kFill, sizeof(buffer.bytes));
        c.build(buffer.bytes);
        EXPECT_EQ(CountField(buffer), c.count);
        for (const auto &[index, value] : c.slots) {
            EXPECT_EQ(Slot(buffer, index), value) << "slot " << index;
        }
    }
}

// A clear colour of 0x11,0x22,0x33 puts r in the low byte of the fill word, as 0x332211.
DrawEnv TestEnv(void)
{
    DrawEnv env;
    SetDefDrawEnv(&env, 0, 240, 320, 240);
    env.r0 = 0x11;
    env.g0 = 0x22;
    env.b0 = 0x33;
    return env;
}

TEST_F(GpuTest, DrawEnvironmentEncodings)
{
    struct Case {
        const char *name;
        void (*edit)(DrawEnv *);
        void (*encode)(DrawEnvPacket *, const DrawEnv *);
        std::vector<uint64_t> slots;
    };
    // The area runs from (0,240), packed as 240<<10 = 0x3C000, to (319,479), packed as 0x77D3F.
    // The offset y of 240 sits in the upper 11-bit field as 0x78000. With isbg set, SetDrawEnv2
    // appends a fill at the clip corner (0,240) of size 320x240, while SetDrawEnv appends a tile
    // at (0,0) that the drawing offset moves onto the clip.
    const Case cases[] = {
        {"state only", [](DrawEnv *) {}, SetDrawEnv2,
         {0xE303C000, 0xE4077D3F, 0xE5078000, 0xE100060A, 0xE2000000, 0xE6000000}},
        {"with the clear as a fill", [](DrawEnv *e) { e->isbg = 1; }, SetDrawEnv2,
         {0xE303C000, 0xE4077D3F, 0xE5078000, 0xE100060A, 0xE2000000, 0xE6000000, 0x02332211, 0x00F00000,
          0x00F00140}},
        {"with the clear as a tile through the offset", [](DrawEnv *e) { e->isbg = 1; }, SetDrawEnv,
         {0xE303C000, 0xE4077D3F, 0xE5078000, 0xE100060A, 0xE2000000, 0xE6000000, 0x60332211, 0x00000000,
          0x00F00140}},
        {"clear size clamped, corner in 16 bits",
         [](DrawEnv *e) {
             e->isbg = 1;
             // The fill keeps x 32767 as a 16-bit corner, while its height of 600 is clamped to
             // 511.
             e->clip = {32767, 0, 2, 600};
             e->tw = {8, 16, 32, 32};
         },
         SetDrawEnv2,
         {0xE30003FF, 0xE407FC00, 0xE5078000, 0xE100060A, 0xE201079C, 0xE6000000, 0x02332211, 0x00007FFF,
          0x01FF0002}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawEnv env = TestEnv();
        c.edit(&env);
        DrawEnvPacket packet;
        memset(&packet, kFill, sizeof(packet));
        c.encode(&packet, &env);
        // ASSERT ends the case before any slot is indexed if the count is wrong.
        ASSERT_EQ(packet.tag.count, c.slots.size());
        for (size_t i = 0; i < c.slots.size(); i++) {
            EXPECT_EQ(packet.code[i], c.slots[i]) << "slot " << i;
        }
    }
}

TEST_F(GpuTest, TexturePageAndClutIdsAndTheirDumps)
{
    struct Case {
        int tp, abr, x, y;
        uint16_t id;
        const char *dump;
    };
    const Case pages[] = {
        {0, 0, 640, 0, 10, "tpage: (0,0,640,0)\n"},
        {2, 1, 320, 256, 309, "tpage: (2,1,1344,256)\n"},
        {1, 3, 960, 512, 2287, "tpage: (1,3,960,512)\n"},
    };
    for (const Case &c : pages) {
        // A page id holds x/64 in its low bits, y 256 as bit 4, abr from bit 5, tp from bit 7 and
        // y 512 as bit 11. So 640/64 gives 10, and (1,3,960,512) gives 15+0x60+0x80+0x800 = 2287.
        EXPECT_EQ(GetTPage(c.tp, c.abr, c.x, c.y), c.id);
        Printed().clear();
        DumpTPage(c.id);
        EXPECT_EQ(Printed(), c.dump);
    }
    // A palette id is y<<6 | x/16: (0,480) gives 30720 and (1008,511) gives 511*64+63 = 32767.
    EXPECT_EQ(GetClut(0, 480), 30720);
    EXPECT_EQ(GetClut(1008, 511), 32767);
    EXPECT_EQ(GetClut(1023, 0), 63) << "x in 16-pixel steps";
    Printed().clear();
    DumpClut(30720);
    EXPECT_EQ(Printed(), "clut: (0,480)\n");

    DrawEnv draw;
    SetDefDrawEnv(&draw, 0, 0, 320, 240);
    DispEnv disp;
    SetDefDispEnv(&disp, 0, 240, 320, 240);
    Printed().clear();
    DumpDrawEnv(&draw);
    DumpDispEnv(&disp);
    EXPECT_EQ(Printed(), "clip (  0,  0)-(320,240)\nofs  (  0,  0)\ntw   (0,0)-(0,0)\ndtd   1\ndfe   1\n"
                         "tpage: (0,0,640,0)\n"
                         "disp   (  0,240)-(320,240)\nscreen (  0,  0)-(0,0)\nisinter 0\nisrgb24 0\n");
}

// Two packets side by side in memory become one: the second one's tag
// travels as no-op words of the first's layout.
TEST_F(GpuTest, MargePrimCountsTheTagInWordsOfTheFirstPacketsLayout)
{
    struct {
        PolyF3Packet a;
        PolyF3Packet b;
    } pair{};
    // MargePrim reads the two packets as one run, so b must start right where a ends.
    static_assert(sizeof(pair) == 2 * sizeof(PolyF3Packet));
    SetPolyF3(&pair.a);
    SetPolyF3(&pair.b);
    pair.a.x0 = 1;
    pair.b.x0 = 2;
    TermPrim(&pair.a);
    TermPrim(&pair.b);
    ASSERT_EQ(MargePrim(&pair.a, &pair.b), 0);
    // 12 is a's 4 words, plus b's 16-byte tag as 4 words, plus b's 4 words.
    EXPECT_EQ(pair.a.tag.count, 12u);
    EXPECT_EQ(pair.b.tag.next, 0u);
    DrawOTag(&pair.a);
    // b's tag shows up as 0, 0, 4, 0, its emptied link and its count in 32-bit halves. These
    // execute as no-ops, so the backend sees two triangles.
    EXPECT_EQ(QueueWords(), (std::vector<uint32_t>{0x20000000, 1, 0, 0, 0, 0, 4, 0, 0x20000000, 2, 0, 0}));
    DrawSync(0);
    EXPECT_EQ(Backend().calls,
              (std::vector<std::string>{"ResetBuffer", "PushPrim 20 4", "PushPrim 20 4", "FlushBuffer",
                                        "ExequeSync"}));

    struct {
        DrawModePacket a;
        DrawModePacket b;
    } modes{};
    SetDrawMode(&modes.a, 0, 0, 1, nullptr);
    SetDrawMode(&modes.b, 0, 0, 2, nullptr);
    TermPrim(&modes.a);
    ASSERT_EQ(MargePrim(&modes.a, &modes.b), 0);
    EXPECT_EQ(modes.a.tag.count, 6u) << "two 64-bit slots of tag";
    DrawOTag(&modes.a);
    // In a layout of 64-bit slots, each slot gives one queue word, so b's tag shows up as its link
    // 0 and its count 2.
    EXPECT_EQ(QueueWords(), (std::vector<uint32_t>{0xE1000001, 0, 0, 2, 0xE1000002, 0}));

    // The combined count may reach 16 and no more; a refusal changes nothing.
    PolyF3Packet first{};
    SetPolyF3(&first);
    PacketTag second{0x1234, 8};
    // 4 + 4 + 8 = 16 is accepted. After the reset, 4 + 4 + 9 = 17 is refused.
    EXPECT_EQ(MargePrim(&first, &second), 0);
    EXPECT_EQ(first.tag.count, 16u);
    SetPolyF3(&first);
    second = {0x1234, 9};
    EXPECT_EQ(MargePrim(&first, &second), -1);
    EXPECT_EQ(first.tag.count, 4u);
    EXPECT_EQ(second.next, 0x1234u);
}

} // namespace
