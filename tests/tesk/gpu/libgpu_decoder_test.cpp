/*
 * Drives the GP0 decoder and the GP1 handler with hand-built words and checks the backend calls
 * and log lines each produces. Each table case resets notices, opens a fresh SdkLogCapture and
 * clears the recorder's calls before passing its words to Tesk_GpuReplayPacket or
 * Tesk_GpuDisplayCommand. It then expects either exactly one matching log line or none at all. A
 * further test replays while a table is queued, and a seeded random run checks that arbitrary
 * words decode without error.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/sdk_log_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using gputest::Backend;
using gputest::GpuTest;
using Calls = std::vector<std::string>;

// Every case ends with a state word, so the calls also show how many words
// the command before it consumed.
constexpr uint32_t kSentinel = 0xE6000003;
// The sentinel decodes to this mask call: if a command consumed too many words the line vanishes
// from the calls, and if too few, the leftover words show up as extra calls before it.
const char kSentinelCall[] = "SetMask 1,1";

struct DecodeCase {
    const char *name;
    std::vector<uint32_t> words;
    Calls calls;
    // An empty string means the case must log nothing.
    const char *log; // a log line the case writes, or ""
};

// Truncated loads need 3 header words plus half their pixels rounded up, so 2 × 2 needs 5 and
// 0xFFFF × 0xFFFF = 4,294,836,225 pixels needs 2,147,418,113 + 3 = 2,147,418,116. The outside load
// starts at x 1023 with width 2, past 1024.
TEST_F(GpuTest, Gp0CommandsConsumeTheirWordsAndCallTheBackend)
{
    // The fill word 0x02332211 carries rgb 0x11, 0x22, 0x33 (17, 34, 51), and the next words pack
    // x, y then w, h as two halves, 0x00200010 being 16, 32. The copy destination 0xFFFF0008 reads
    // as 8, -1, its high half signed. A load packs two pixels per word, low half first, so
    // 0x22221111 gives 1111, 2222. 0xE3019032 holds x 50 in its low 10 bits and y 100 above them.
    const DecodeCase cases[] = {
        {"no-op", {0x00000000, kSentinel}, {kSentinelCall}, ""},
        {"cache clear", {0x01000000, kSentinel}, {kSentinelCall}, "[GPU_clear_cache] not implemented"},
        {"fill", {0x02332211, 0x00200010, 0x00400030, kSentinel},
         {"ClearImage 16,32,48,64 rgb=17,34,51", kSentinelCall}, ""},
        {"flat triangle", {0x20000000, 0, 0, 0, kSentinel}, {"PushPrim 20 4", kSentinelCall}, ""},
        {"textured quad", {0x2C000000, 0, 0, 0, 0, 0, 0, 0, 0, kSentinel}, {"PushPrim 2c 9", kSentinelCall}, ""},
        {"Gouraud textured quad", {0x3C000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSentinel},
         {"PushPrim 3c 12", kSentinelCall}, ""},
        {"polyline whatever its end word holds", {0x48000000, 0, 0, 0, 0xE1000000, kSentinel},
         {"PushPrim 48 5", kSentinelCall}, ""},
        {"sprite", {0x64000000, 0, 0, 0, kSentinel}, {"PushPrim 64 4", kSentinelCall}, ""},
        {"8 x 8 sprite", {0x74000000, 0, 0, kSentinel}, {"PushPrim 74 3", kSentinelCall}, ""},
        {"copy", {0x80000000, 0x00020001, 0xFFFF0008, 0x00100010, kSentinel},
         {"MoveImage 1,2,16,16 -> 8,-1", kSentinelCall}, ""},
        {"load, with the batch drawn first",
         {0xA0000000, 0x00050004, 0x00010003, 0x22221111, 0x00003333, 0x01000000, kSentinel},
         {"FlushBuffer", "LoadImage 4,5,3,1 px=1111,2222,3333", kSentinelCall}, "[GPU_clear_cache]"},
        {"load outside video memory", {0xA0000000, 0x000003FF, 0x00010002, 0x22221111, kSentinel}, {kSentinelCall},
         "image load outside video memory (1023,0)-(2,1)"},
        {"store", {0xC0000000, 0x00050004, 0x00010003, kSentinel}, {kSentinelCall}, "[GPU_read_image] not implemented"},
        {"draw mode", {0xE100060A, kSentinel}, {"SetTexpageMode e100060a", kSentinelCall}, ""},
        {"texture window", {0xE2020C41, kSentinel}, {"SetTextureWindow 1,2,3,4", kSentinelCall}, ""},
        {"area start", {0xE3019032, kSentinel}, {"SetAreaStart 50,100", kSentinelCall}, ""},
        {"area end", {0xE407FFFF, kSentinel}, {"SetAreaEnd 1023,511", kSentinelCall}, ""},
        {"offset", {0xE5FF87FF, kSentinel}, {"SetOffset 2047,2032", kSentinelCall}, ""},
        {"mask", {0xE6000002, kSentinel}, {"SetMask 0,1", kSentinelCall}, ""},
        {"closing word", {kSentinel, 0xFF000000}, {kSentinelCall}, ""},
        {"0xFF before the last word", {0xFF000000, kSentinel}, {kSentinelCall}, "unsupported command FF"},
        {"unknown command", {0x03000000, kSentinel}, {kSentinelCall}, "unsupported command 03"},
        {"primitive cut short", {kSentinel, 0x2C000000, 1, 2}, {kSentinelCall}, "truncated command 2C: 3 of 9 words"},
        {"fill cut short", {kSentinel, 0x02000000, 0}, {kSentinelCall}, "truncated command 02: 2 of 3 words"},
        {"copy cut short", {kSentinel, 0x80000000, 0, 0}, {kSentinelCall}, "truncated command 80: 3 of 4 words"},
        {"load header cut short", {kSentinel, 0xA0000000}, {kSentinelCall}, "truncated command A0: 1 of 3 words"},
        {"load pixels cut short", {kSentinel, 0xA0000000, 0, 0x00020002, 1}, {kSentinelCall},
         "truncated command A0: 4 of 5 words"},
        {"huge load cut short", {kSentinel, 0xA0000000, 0, 0xFFFFFFFF, 1}, {kSentinelCall},
         "truncated command A0: 4 of 2147418116 words"},
        {"store cut short", {kSentinel, 0xC0000000, 0}, {kSentinelCall}, "truncated command C0: 2 of 3 words"},
    };
    // Notices, the log capture and the calls are renewed for every case, so nothing from the case
    // before is counted.
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tesk_ResetNoticesForTests();
        zvtest::SdkLogCapture log;
        Backend().calls.clear();
        // Replay returns 0 even for unknown or cut-short commands; those show only in the log.
        ASSERT_EQ(Tesk_GpuReplayPacket(c.words.data(), (int)c.words.size()), 0);
        EXPECT_EQ(Backend().calls, c.calls);
        if (c.log[0] != '\0') {
            // Exactly one matching line, so a message repeated for the same words also fails.
            EXPECT_EQ(log.count(c.log), 1) << "expected: " << c.log;
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
        }
    }
}

TEST_F(GpuTest, Gp1CommandsCallTheDisplayBackend)
{
    struct Case {
        uint32_t word;
        int result;
        Calls calls;
        const char *log;
    };
    // GP1 fields pack like GP0's: 0x05032064 is x 100 in the low 10 bits and y 200 above, and
    // 0x06C60260 is 608 and 3168 in two 12-bit halves. 0xC8FFFFFF reaches SetDisplayMode just as
    // 0x08 does, and an unhandled command returns its own word.
    const Case cases[] = {
        {0x00000000, 0, {"Reset"}, ""},
        {0x01000000, 0, {}, "Reset FIFO not implemented"},
        {0x02000000, 0, {}, "Ack IRQ not implemented"},
        {0x03000000, 0, {"DisplayEnable 1"}, ""},
        {0x03000001, 0, {"DisplayEnable 0"}, ""},
        {0x04000002, 0, {}, "DMA direction not implemented"},
        {0x05032064, 0, {"DisplayArea 100,200"}, ""},
        {0x06C60260, 0, {"DisplayHorizontalRange 608,3168"}, ""},
        {0x07040010, 0, {"DisplayVerticalRange 16,256"}, ""},
        {0x08000025, 0, {"SetDisplayMode 000025"}, ""},
        {0xC8FFFFFF, 0, {"SetDisplayMode ffffff"}, ""},
        {0x10000007, 0x10000007, {}, "unhandled ctl 10 (10000007)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        Tesk_ResetNoticesForTests();
        zvtest::SdkLogCapture log;
        Backend().calls.clear();
        // Handled and merely logged commands alike return 0.
        EXPECT_EQ(Tesk_GpuDisplayCommand(c.word), c.result);
        EXPECT_EQ(Backend().calls, c.calls);
        if (c.log[0] != '\0') {
            EXPECT_EQ(log.count(c.log), 1) << "expected: " << c.log;
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(GpuTest, ReplayDecodesOutsideTheQueue)
{
    const uint32_t word = 0x20000000;
    // A null stream, a zero count and a negative count are all refused with -1.
    EXPECT_EQ(Tesk_GpuReplayPacket(nullptr, 1), -1);
    EXPECT_EQ(Tesk_GpuReplayPacket(&word, 0), -1);
    EXPECT_EQ(Tesk_GpuReplayPacket(&word, -1), -1);

    PacketTag ot[1];
    ClearOTag(ot, 1);
    DrawOTag(ot);
    const uint32_t triangle[4] = {0x20000000, 0, 0, 0};
    // Begin and End bracket the replay's batch: ResetBuffer opens it, and FlushBuffer and
    // ExequeSync close it around the triangle's PushPrim.
    EXPECT_EQ(Tesk_GpuReplayBegin(), 0);
    EXPECT_EQ(Tesk_GpuReplayPacket(triangle, 4), 0);
    EXPECT_EQ(Tesk_GpuReplayEnd(), 0);
    EXPECT_EQ(Backend().calls, (Calls{"ResetBuffer", "FlushBuffer", "ExequeSync", "ResetBuffer", "PushPrim 20 4",
                                      "FlushBuffer", "ExequeSync"}))
        << "the queued table is executed before the replay's own batch";
}

// Arbitrary words never make the decoder, or a backend that reads what it is
// told it may, step outside the stream (AddressSanitizer watches).
TEST_F(GpuTest, ArbitraryWordStreamsStayInsideTheirWords)
{
    zvtest::SdkLogCapture quiet;
    // A fixed seed makes every run replay the same 500 streams of 1 to 40 words.
    std::mt19937 random(20240611);
    const uint32_t commonCommands[] = {0x00, 0x02, 0x20, 0x2C, 0x3C, 0x48, 0x5C, 0x60, 0x80, 0xA0, 0xC0, 0xE1, 0xFF};
    for (int round = 0; round < 500; round++) {
        const size_t length = 1 + random() % 40;
        std::vector<uint32_t> words(length);
        for (uint32_t &word : words) {
            word = random();
            if (random() % 2 == 0) {
                // Half the words get a command byte from the list, so decoding reaches real
                // commands more often than random bytes would.
                word = (word & 0x00FFFFFF) | commonCommands[random() % std::size(commonCommands)] << 24;
            }
            if (random() % 4 == 0) {
                // The mask keeps two low bits of each half and clears the command byte, so such a
                // word is a 0x00 command or, read as a load size, at most 3 × 3 pixels.
                word &= 0x00030003; // small sizes, so loads fit now and then
            }
        }
        Backend().calls.clear();
        // No calls or log lines are compared; a stream passes when it decodes to completion and
        // returns 0.
        ASSERT_EQ(Tesk_GpuReplayPacket(words.data(), (int)words.size()), 0);
    }
}

} // namespace
