/*
 * Tests the trace output of the GPU layer by capturing stderr or the SDK log while ordering tables
 * are drawn, images are moved and DrawSync runs. Environment switches turn each trace on, and the
 * trace context sets its scene and timer. Lines are filtered by prefix and compared with strings
 * built by Format from the real addresses of the drawn packets. The VRAM dump fixture sends the
 * dump to a file in the work directory and checks how often it is written.
 */
#include "tests/tesk/gpu/draw_backend_recorder.h"

#include "tests/support/sdk_log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

using gputest::Backend;
using gputest::GpuTest;

// Output longer than 511 characters is cut off by vsnprintf, so expected lines must stay short.
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// Splits on '\n' and keeps each line that begins with prefix; a final line without a newline is
// still checked, and empty text gives no lines.
std::vector<std::string> LinesStartingWith(const std::string &text, const std::string &prefix)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(start, prefix.size(), prefix) == 0) {
            lines.push_back(text.substr(start, end - start));
        }
        // Jumps past the newline; at the last line end equals text.size(), so the loop ends.
        start = end + 1;
    }
    return lines;
}

// A reverse table of two entries with one tile hanging from the last.
struct SmallTable {
    // After ClearOTagR the walk from ot[1] visits ot[1], then tile, then ot[0], then the
    // terminator, which is the node order the trace test expects.
    PacketTag ot[2];
    Tile1Packet tile{};

    SmallTable()
    {
        ClearOTagR(ot, 2);
        SetTile1(&tile);
        tile.x0 = 2;
        AddPrim(&ot[1], &tile);
    }
};

TEST_F(GpuTest, OrderingTableTracePrintsEveryNode)
{
    setenv("ZORV_GPU_OT_TRACE", "1", 1);
    SmallTable table;
    // The terminator that ot[0] links to is node 3 of the expected trace.
    const void *end = NextPrim(&table.ot[0]);
    zvtest::StderrCapture capture;
    DrawOTag(&table.ot[1]);
    unsetenv("ZORV_GPU_OT_TRACE");
    // Tracing is already off here, but this second chain is still printed as chain=1.
    DrawOTag(&table.ot[1]);
    const std::vector<std::string> lines = LinesStartingWith(capture.take(), "gp0-node");
    const std::vector<std::string> expected = {
        Format("gp0-node chain=0 node=0 address=%p next=%p words=0", (void *)&table.ot[1], (void *)&table.tile),
        Format("gp0-node chain=0 node=1 address=%p next=%p words=2", (void *)&table.tile, (void *)&table.ot[0]),
        Format("gp0-node chain=0 node=2 address=%p next=%p words=0", (void *)&table.ot[0], end),
        Format("gp0-node chain=0 node=3 address=%p next=end words=4", end),
    };
    ASSERT_EQ(lines.size(), 8u) << "the switch is read once, at the first chain";
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
    EXPECT_EQ(lines[4].rfind("gp0-node chain=1 node=0 ", 0), 0u);
}

TEST_F(GpuTest, TraceFiltersMatchTheTraceContext)
{
    struct Case {
        const char *scene; // filter values, null for unset
        const char *timer;
        const char *frame;
        int statsResult;
        uint64_t vsyncs;
        bool otLines;
        bool gp0Lines;
    };
    // The scene and timer filters parse like C integer literals: "0x10" matches scene 16 and "010"
    // matches timer 8. Frame filters act only on gp0-packet lines.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, -1, 0, true, true},
        {"0x10", nullptr, nullptr, -1, 0, true, true},
        {"17", nullptr, nullptr, -1, 0, false, false},
        {nullptr, "010", nullptr, -1, 0, true, true},
        {nullptr, "9", nullptr, -1, 0, false, false},
        {"16", "8", "020", 0, 16, true, true},
        {nullptr, nullptr, "16", 0, 17, true, false},
        {nullptr, nullptr, "16", -1, 16, true, false},
        {nullptr, nullptr, "0", -1, 16, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.scene ? c.scene : "-") << " " << (c.timer ? c.timer : "-") << " "
                                        << (c.frame ? c.frame : "-") << " vsyncs " << c.vsyncs);
        Tesk_GpuResetForTests();
        // Every case runs under scene 16 and timer 8, so each filter value above either matches or
        // misses that context.
        Tesk_GpuTraceContext(16, 8);
        // The frame is the vsync count only when the stats call returns 0, and is 0 otherwise. So
        // frame "16" with statsResult -1 misses, and frame "0" with statsResult -1 matches.
        Backend().statsResult = c.statsResult;
        Backend().vsyncCount = c.vsyncs;
        setenv("ZORV_GPU_OT_TRACE", "", 1);
        setenv("ZORV_GPU_GP0_TRACE", "1", 1);
        const std::pair<const char *, const char *> filters[] = {
            {"ZORV_GPU_GP0_TRACE_SCENE", c.scene}, {"ZORV_GPU_GP0_TRACE_TIMER", c.timer},
            {"ZORV_GPU_GP0_TRACE_FRAME", c.frame}};
        for (const auto &[name, value] : filters) {
            if (value != nullptr) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        SmallTable table;
        zvtest::StderrCapture capture;
        DrawOTag(&table.ot[1]);
        const std::string text = capture.take();
        EXPECT_EQ(LinesStartingWith(text, "gp0-node").size(), c.otLines ? 4u : 0u);
        const std::vector<std::string> packets = LinesStartingWith(text, "gp0-packet");
        if (!c.gp0Lines) {
            EXPECT_TRUE(packets.empty());
            continue;
        }
        // The two ordering-table entries carry no words, so only the tile and the terminator
        // packet are printed.
        ASSERT_EQ(packets.size(), 2u) << "packets without words are not printed";
        EXPECT_EQ(packets[0], Format("gp0-packet frame=%llu scene=16 timer=8 chain=0 packet=1 address=%p code=68 "
                                     "length=2 words=68000000,00000002",
                                     (unsigned long long)(c.statsResult == 0 ? c.vsyncs : 0), (void *)&table.tile));
        EXPECT_NE(packets[1].find("code=00 length=4 words=00000000,00000000,00000000,00000000"), std::string::npos);
    }
}

uint32_t Fnv1a(const std::vector<uint8_t> &bytes)
{
    // 32-bit FNV-1a: XOR each byte into the hash, then multiply by the FNV prime. With no bytes it
    // returns the offset basis 811c9dc5, which the load outside VRAM expects.
    uint32_t hash = 0x811C9DC5u;
    for (uint8_t byte : bytes) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

TEST_F(GpuTest, TransferTracesAreReadAtEveryTransfer)
{
    Tesk_GpuTraceContext(3, 4);
    RECT rect = {0, 0, 2, 1};
    RECT outside = {1023, 0, 2, 1};
    // The hash takes the pixels low byte first, which gives 01 02 00 00.
    const uint16_t pixels[2] = {0x0201, 0x0000};
    uint16_t stored[2];
    zvtest::StderrCapture capture;
    // Tracing is still off for this load, so it prints nothing; the switch is read again at each
    // later transfer.
    LoadImage(&rect, pixels);
    setenv("ZORV_GPU_VRAM_TRANSFER_TRACE", "1", 1);
    LoadImage(&rect, pixels);
    LoadImage(&outside, pixels);
    StoreImage(&rect, stored);
    MoveImage(&rect, 8, 0);
    DrawSync(0);
    const std::vector<std::string> lines = LinesStartingWith(capture.take(), "vram-transfer");
    const std::vector<std::string> expected = {
        Format("vram-transfer kind=load scene=3 timer=4 rect=0,0,2,1 pixels=2 nonzero=1 hash=%08x",
               Fnv1a({0x01, 0x02, 0x00, 0x00})),
        "vram-transfer kind=load scene=3 timer=4 rect=1023,0,2,1 pixels=2 nonzero=0 hash=811c9dc5",
        "vram-transfer kind=store scene=3 timer=4 rect=0,0,2,1 dst=-1,-1",
        "vram-transfer kind=move scene=3 timer=4 rect=0,0,2,1 dst=8,0",
    };
    EXPECT_EQ(lines, expected);
}

class VramDumpTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        m_path = work() + "/vram.bin";
        // Each test starts with the dump pointed at its own work directory.
        setenv("ZORV_GPU_GP0_TRACE_VRAM", m_path.c_str(), 1);
    }

    bool DumpExists() const
    {
        return zvtest::PathExists(m_path);
    }

    std::string m_path;
};

TEST_F(VramDumpTest, WrittenOnceWithEveryPixelInPlace)
{
    DrawSync(0);
    const std::string bytes = zvtest::ReadFile(m_path);
    // The dump covers the whole of VRAM: 1024 by 512 pixels, 2 bytes each.
    ASSERT_EQ(bytes.size(), 1024u * 512u * 2u);
    uint16_t pixel;
    // Pixel 1025 is row 1, column 1, read at byte offset 2050.
    memcpy(&pixel, bytes.data() + 2 * 1025, sizeof(pixel));
    EXPECT_EQ(pixel, 1025) << "row after row from the top, host byte order";
    remove(m_path.c_str());
    // The file was removed, so if a second DrawSync wrote it again, DumpExists would be true.
    DrawSync(0);
    EXPECT_FALSE(DumpExists());
}

TEST_F(VramDumpTest, FailuresAreReportedAndTriedAgain)
{
    struct Case {
        const char *name;
        void (*prepare)(std::string *path);
        const char *log;
    };
    const Case cases[] = {
        {"no capture", [](std::string *) { Backend().captureAvailable = false; },
         "cannot capture trace VRAM (pixels=(nil) size=0x0)"},
        {"capture of another size", [](std::string *) { Backend().captureWidth = 640; },
         "cannot capture trace VRAM (pixels=0x"},
        {"unopenable path",
         [](std::string *path) {
             *path += ".missing/vram.bin";
             setenv("ZORV_GPU_GP0_TRACE_VRAM", path->c_str(), 1);
         },
         "cannot open trace VRAM dump "},
        {"scene filter not met", [](std::string *) {
             setenv("ZORV_GPU_GP0_TRACE_SCENE", "3", 1);
             // Scene 2 misses the filter "3", so no dump is made and nothing is logged.
             Tesk_GpuTraceContext(2, 0);
         }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the backend change that the previous case's prepare made.
        gputest::ResetBackend();
        Tesk_GpuResetForTests();
        std::string path = m_path;
        c.prepare(&path);
        {
            zvtest::SdkLogCapture log;
            DrawSync(0);
            if (c.log != nullptr) {
                EXPECT_EQ(log.count(c.log), 1);
            } else {
                EXPECT_TRUE(log.lines().empty());
            }
        }
        EXPECT_FALSE(DumpExists());
        gputest::ResetBackend();
        setenv("ZORV_GPU_GP0_TRACE_VRAM", m_path.c_str(), 1);
        // Scene 3 matches the scene filter left in place by the last case, and has no effect on
        // the other cases.
        Tesk_GpuTraceContext(3, 0);
        DrawSync(0);
        EXPECT_TRUE(DumpExists()) << "written at the next execution";
        remove(m_path.c_str());
        // Clears the scene filter so it does not block the dump in the next case.
        unsetenv("ZORV_GPU_GP0_TRACE_SCENE");
    }
}

} // namespace
