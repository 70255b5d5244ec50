// The register map, transfers into sound memory and the ADPCM block
// decoder, against values worked out by hand from the block format.
#include "tests/support/sdk_log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/tesk/spu/spu_fixture.h"

#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

using zvtest::SpuRamWord;
using zvtest::SpuTest;

TEST_F(SpuTest, RegisterMap)
{
    zvtest::SdkLogCapture log;
    struct Case {
        uint32_t offset;
        uint16_t written;
        int16_t read; // what Tesk_SpuRead answers afterwards
        const char *warning;
    } cases[] = {
        {0x000, 0x1234, 0x1234, nullptr},          // voice 0 volume: stored as written
        {0x17E, 0xFFFF, -1, nullptr},              // voice 23 repeat address: read back signed
        {0x180, 0x3FFF, 0x3FFF, nullptr},          // main volume
        {0x1B4, 0x0101, 0x0101, nullptr},          // external input volume: stored only
        {0x1A6, 0x1234, 0x1234, nullptr},          // transfer address / 8 (0x91A0 / 8)
        {0x1AE, 0xFFFF, 0x0000, nullptr},          // status: the write is ignored, control is 0
        {0x1AA, 0xC0FF, (int16_t)0xC0FF, nullptr}, // control
        {0x1FE, 0x8000, (int16_t)0x8000, nullptr}, // reverb input volume right
        {0x001, 0x1111, 0, "Tesk_SpuWrite: bad offset 0x1"},
        {0x200, 0x1111, 0, "Tesk_SpuWrite: bad offset 0x200"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.offset);
        log.clear();
        Tesk_SpuWrite(c.offset, c.written);
        if (c.offset == 0x1AE) {
            // status reads as control & 0x3F with the capture-half bit: 0xC0FF & 0x3F
            Tesk_SpuWrite(0x1AA, 0xC0FF);
            EXPECT_EQ(Tesk_SpuRead(0x1AE), 0x3F);
            Tesk_SpuWrite(0x1AA, 0);
            EXPECT_EQ(Tesk_SpuRead(0x1AE), c.read);
        } else {
            EXPECT_EQ(Tesk_SpuRead(c.offset), c.read);
        }
        if (c.warning != nullptr) {
            EXPECT_EQ(log.count(c.warning), 1);
            EXPECT_EQ(log.count(std::string("Tesk_SpuRead: bad offset 0x") + (c.offset == 1 ? "1" : "200")), 1);
        } else {
            EXPECT_EQ(log.count("bad offset"), 0);
        }
    }
    EXPECT_EQ(Tesk_SpuGetTransferAddr(), 0x91A0u);
    EXPECT_EQ(Tesk_SpuRegisterBase()[0x180 / 2], 0x3FFF) << "the handed-out image is the register file";
    Tesk_SpuWrite(0x1A2, 0xFFE0);
    EXPECT_EQ(g_Spu.reverbAddress, 0x7FF00u) << "the reverb work area starts at value × 8";
}

TEST_F(SpuTest, FifoAndTransfersWrapAtTheEndOfSoundMemory)
{
    // A FIFO word at the last address lands in the last two bytes, and the
    // next one at address 0.
    Tesk_SpuSetTransferAddr(0xFFF7FFFE); // kept as & 0x7FFFF = 0x7FFFE
    EXPECT_EQ(Tesk_SpuGetTransferAddr(), 0x7FFFEu);
    Tesk_SpuFifoWrite(0xBEEF);
    Tesk_SpuWrite(0x1A8, 0x1234);
    EXPECT_EQ(Tesk_SpuGetRam()[0x7FFFE], 0xEF);
    EXPECT_EQ(Tesk_SpuGetRam()[0x7FFFF], 0xBE);
    EXPECT_EQ(Tesk_SpuGetRam()[0], 0x34);
    EXPECT_EQ(Tesk_SpuGetRam()[1], 0x12);
    EXPECT_EQ(Tesk_SpuGetTransferAddr(), 2u);
    EXPECT_EQ(Tesk_SpuRead(0x1A6), 0) << "2 / 8";

    // A bulk transfer of 16 bytes from 0x7FFF8: 8 at the end, 8 at the start.
    uint8_t bytes[16];
    for (int i = 0; i < 16; i++) {
        bytes[i] = (uint8_t)(0xA0 + i);
    }
    Tesk_SpuSetTransferAddr(0x7FFF8);
    Tesk_SpuFifoWriteBulk(bytes, sizeof(bytes));
    EXPECT_EQ(Tesk_SpuGetTransferAddr(), 8u);
    EXPECT_EQ(memcmp(Tesk_SpuGetRam() + 0x7FFF8, bytes, 8), 0);
    EXPECT_EQ(memcmp(Tesk_SpuGetRam(), bytes + 8, 8), 0);

    uint8_t back[16] = {};
    Tesk_SpuMemRead(0x7FFF8 + 0x80000, back, sizeof(back)); // the address wraps too
    EXPECT_EQ(memcmp(back, bytes, sizeof(bytes)), 0);

    // Lengths beyond sound memory are clamped to it: a 0x80010-byte read
    // fills 0x80000 bytes and leaves the rest of the buffer alone.
    std::vector<uint8_t> big(0x80010, 0x55);
    Tesk_SpuMemRead(0, big.data(), big.size());
    EXPECT_EQ(big[0x7FFFF], 0xA7) << "the 8th byte of the transfer, at 0x7FFFF";
    EXPECT_EQ(big[0x80000], 0x55);
    std::vector<uint8_t> source(0x80010, 0x11);
    Tesk_SpuSetTransferAddr(0x100);
    Tesk_SpuFifoWriteBulk(source.data(), source.size());
    EXPECT_EQ(Tesk_SpuGetTransferAddr(), 0x100u) << "a whole lap of sound memory";
}

// Blocks of every shift and filter. Working for each row is in its comment:
// x = nibble << (12 - shift) (shift 13..15 as 9), then
// sample = clamp16(x + (newest × pos >> 6) + (older × neg >> 6)) with
// pos = 0, 60, 115, 98, 122 and neg = 0, 0, -52, -55, -60 by min(filter, 4),
// both shifts rounding toward minus infinity.
TEST_F(SpuTest, AdpcmBlocksForEveryShiftAndFilter)
{
    struct Case {
        uint8_t header;
        uint8_t data; // every data byte: low nibble, high nibble
        int16_t newest;
        int16_t older;
        int16_t first[3]; // the block's first three samples
    } cases[] = {
        // Filter 0: the nibble alone. Data 0xF1: +1 then -1.
        {0x00, 0xF1, 0, 0, {4096, -4096, 4096}},        // 1 << 12, -1 << 12
        {0x01, 0xF1, 0, 0, {2048, -2048, 2048}},        // 1 << 11
        {0x02, 0xF1, 0, 0, {1024, -1024, 1024}},
        {0x03, 0xF1, 0, 0, {512, -512, 512}},
        {0x04, 0xF1, 0, 0, {256, -256, 256}},
        {0x05, 0xF1, 0, 0, {128, -128, 128}},
        {0x06, 0xF1, 0, 0, {64, -64, 64}},
        {0x07, 0xF1, 0, 0, {32, -32, 32}},
        {0x08, 0xF1, 0, 0, {16, -16, 16}},
        {0x09, 0xF1, 0, 0, {8, -8, 8}},
        {0x0A, 0xF1, 0, 0, {4, -4, 4}},
        {0x0B, 0xF1, 0, 0, {2, -2, 2}},
        {0x0C, 0xF1, 0, 0, {1, -1, 1}},                 // 1 << 0
        {0x0D, 0xF1, 0, 0, {512, -512, 512}},           // shifts 13..15 act as 3: 1 << 9
        {0x0E, 0xF1, 0, 0, {512, -512, 512}},
        {0x0F, 0xF1, 0, 0, {512, -512, 512}},
        {0x00, 0x87, 0, 0, {28672, -32768, 28672}},     // 7 << 12, -8 << 12
        // Filters 1..7 on a history of (1000, 500) with zero nibbles.
        // f1: 1000×60>>6 = 60000>>6 = 937; 937×60 = 56220>>6 = 878; 878×60 = 52680>>6 = 823.
        {0x10, 0x00, 1000, 500, {937, 878, 823}},
        // f2: 115000>>6 = 1796, -26000>>6 = -407 → 1389;
        //     1389×115 = 159735>>6 = 2495, -52000>>6 = -813 → 1682;
        //     1682×115 = 193430>>6 = 3022, 1389×-52 = -72228>>6 = -1129 → 1893.
        {0x20, 0x00, 1000, 500, {1389, 1682, 1893}},
        // f3: 98000>>6 = 1531, -27500>>6 = -430 → 1101;
        //     1101×98 = 107898>>6 = 1685, -55000>>6 = -860 → 825;
        //     825×98 = 80850>>6 = 1263, 1101×-55 = -60555>>6 = -947 → 316.
        {0x30, 0x00, 1000, 500, {1101, 825, 316}},
        // f4 (and 5..7): 122000>>6 = 1906, -30000>>6 = -469 → 1437;
        //     1437×122 = 175314>>6 = 2739, -60000>>6 = -938 → 1801;
        //     1801×122 = 219722>>6 = 3433, 1437×-60 = -86220>>6 = -1348 → 2085.
        {0x40, 0x00, 1000, 500, {1437, 1801, 2085}},
        {0x50, 0x00, 1000, 500, {1437, 1801, 2085}},
        {0x70, 0x00, 1000, 500, {1437, 1801, 2085}},
        // A negative history rounds down: f1, -1000×60 = -60000>>6 = -938;
        // -938×60 = -56280>>6 = -880 (-879.4 down); -880×60 = -52800>>6 = -825.
        {0x10, 0x00, -1000, 0, {-938, -880, -825}},
        // Saturation: f1 with nibble 7 at shift 0 on 32767: 28672 + 30719 → 32767;
        // then 28672 + (32767×60>>6 = 30719) again → 32767.
        {0x10, 0x77, 32767, 0, {32767, 32767, 32767}},
        // f2 with -8 at shift 0 on (-32768, 32767):
        // -32768 + (-32768×115>>6 = -58880) + (32767×-52>>6 = -26624) → -32768.
        {0x20, 0x88, -32768, 32767, {-32768, -32768, -32768}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "header 0x" << std::hex << (int)c.header << " data 0x" << (int)c.data);
        uint8_t block[16];
        block[0] = c.header;
        block[1] = 0;
        memset(block + 2, c.data, 14);
        int16_t history[2] = {c.newest, c.older};
        int16_t out[28] = {};
        EXPECT_EQ(SpuDecodeBlock(block, history, out), 0);
        EXPECT_EQ(out[0], c.first[0]);
        EXPECT_EQ(out[1], c.first[1]);
        EXPECT_EQ(out[2], c.first[2]);
        EXPECT_EQ(history[0], out[27]) << "the newest sample carries on";
        EXPECT_EQ(history[1], out[26]);
    }
}

TEST_F(SpuTest, EndMarkerBlocks)
{
    uint8_t block[16];
    block[0] = 0x00;
    block[1] = 0x07;
    memset(block + 2, 0x77, 14);
    int16_t history[2] = {5, 6};
    int16_t out[28] = {};
    EXPECT_EQ(SpuDecodeBlock(block, history, out), -1) << "header 0, flags 7, fourteen 0x77";
    EXPECT_EQ(history[0], 5);
    struct Case {
        uint8_t header;
        uint8_t flags;
        int16_t sample; // nibble 7 at the block's shift
    } others[] = {
        {0x00, 0x03, 28672}, // flags without loop start: shift 0, 7 << 12
        {0x00, 0x0F, 0},     // bit 3 as well: still an end marker, only bits 0..2 count
        {0x01, 0x07, 14336}, // header 1: shift 1, 7 << 11
    };
    for (const auto &c : others) {
        SCOPED_TRACE((int)c.flags);
        block[0] = c.header;
        block[1] = c.flags;
        history[0] = 0;
        history[1] = 0;
        int flags = SpuDecodeBlock(block, history, out);
        if (c.flags == 0x0F) {
            EXPECT_EQ(flags, -1) << "only bits 0..2 of the flags are looked at";
            continue;
        }
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(out[0], c.sample);
        EXPECT_EQ(out[27], c.sample);
    }
}

TEST_F(SpuTest, HotAndColdReset)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    Tesk_SpuMemWrite(0x40000, bytes, sizeof(bytes));
    Tesk_SpuWrite(0x180, 0x1111);
    Tesk_SpuWrite(1 * 16 + 0xC, 0x2222); // an envelope level
    g_SpuRegisters[0x1AE / 2] = 0x0800;   // the capture-half bit, as the mixer sets it
    Tesk_SpuSetTransferAddr(0x100);

    Tesk_SpuReset(1);
    EXPECT_EQ(Tesk_SpuGetRam()[0x40002], 3) << "a hot reset keeps sound memory";
    EXPECT_EQ(Tesk_SpuRead(0x180), 0x1111) << "and the registers the game wrote";
    EXPECT_EQ(Tesk_SpuRead(1 * 16 + 0xC), 0);
    EXPECT_EQ(Tesk_SpuRead(0x1AE), 0);
    EXPECT_EQ(Tesk_SpuGetTransferAddr(), 0u);

    Tesk_SpuReset(0);
    EXPECT_EQ(Tesk_SpuGetRam()[0x40002], 0) << "a cold reset clears it";
    EXPECT_EQ(Tesk_SpuRead(0x180), 0x1111);
    std::vector<int16_t> out = zvtest::SpuRender(1);
    EXPECT_EQ(g_Spu.captureOffset, 2) << "still initialised: it renders";
}

TEST_F(SpuTest, KeyOnTraceAndVoiceDump)
{
    zvtest::TempDir dir;
    const std::string dump = dir.sub("voice.raw");
    setenv("TESK_SPU_VOICE_PCM_DUMP", dump.c_str(), 1);
    setenv("TESK_SPU_VOICE_PCM_DUMP_INDEX", "3", 1);
    Tesk_SpuResetForTests();
    Tesk_SpuInit(); // reads the switches
    unsetenv("TESK_SPU_VOICE_PCM_DUMP");
    unsetenv("TESK_SPU_VOICE_PCM_DUMP_INDEX");

    EXPECT_EQ(Tesk_SpuSetKeyOnTracePath(dir.sub("missing/trace.csv").c_str()), -1);
    ASSERT_EQ(Tesk_SpuSetKeyOnTracePath(dir.sub("trace.csv").c_str()), 0);
    zvtest::SpuWriteBlock(0x1000, 0x00, 0x07, 0x11);
    zvtest::SpuSetVoice(3, 0x1000, 0x1000, 0, 0x000F, 0x0000, 0x3FFF, 0x4001);
    zvtest::SpuKeyOn(3);
    zvtest::SpuRender(12);
    zvtest::SpuKeyOff(3);
    EXPECT_EQ(Tesk_SpuSetKeyOnTracePath(nullptr), 0) << "closes the trace";
    EXPECT_EQ(zvtest::ReadFile(dir.sub("trace.csv")),
              "voice,address,pitch,left,right,adsr1,adsr2\n3,512,4096,16383,16385,15,0\n3,OFF\n")
        << "start 0x1000 / 8 = 512; the volume registers as signed words";

    Tesk_SpuResetForTests(); // closes the dump
    std::string samples = zvtest::ReadFile(dump);
    ASSERT_EQ(samples.size(), 12u * 2) << "one sample a frame";
    int16_t last = 0;
    memcpy(&last, samples.data() + 22, 2);
    EXPECT_EQ(last, 4079) << "frame 12: level 32767 × 4080 >> 15, after the envelope";
    int16_t delay = 1;
    memcpy(&delay, samples.data() + 10, 2);
    EXPECT_EQ(delay, 0) << "frame 6: still in the key-on delay";
}

} // namespace
