// The GP0 state words and the GP1 display commands on the real backend:
// the state they set, where they flush, and what the drawing under them
// looks like when read back.
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/test_environment.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using namespace zvgpu;

// A drawn pixel reads back with the mask bit: opaque primitives write
// alpha 1.
constexpr uint16_t Drawn(uint16_t r, uint16_t g, uint16_t b)
{
    // Packs 5-bit channels as red in bits 0 to 4, green in 5 to 9 and blue in 10 to 14, with bit
    // 15 set; Drawn(0, 0, 31) is 0x8000 | 31 << 10 = 0xFC00, and kWhite is 0xFFFF.
    return (uint16_t)(0x8000 | r | g << 5 | b << 10);
}
constexpr uint16_t kWhite = Drawn(31, 31, 31);
constexpr uint16_t kBlue = Drawn(0, 0, 31);

// An untextured variable tile: colour word, corner, size.
int Tile(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The first word is GP0 0x60 with a 24-bit colour whose low byte is red, so 0xFF0000 reads
    // back as kBlue; x and y are cut to 11 bits so a negative corner keeps its two's-complement
    // field. The tests expect 3 for this three-word packet.
    return PushWords({0x60000000u | colour, (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF),
                      (uint32_t)h << 16 | (uint32_t)w});
}

// Bits 0 to 8 become the page, bit 9 the dither flag, bit 10 is dropped unnoted, and each of bits
// 11 to 13 logs its own note; 0xE100FFFF therefore gives page 0x1FF, dither 1 and all three notes.
TEST_F(GpuTest, TexturePageWordSetsPageAndDitherAndReportsWhatItIgnores)
{
    Tesk_ResetNoticesForTests();
    // The notes are logged at debug level, so the level is raised and the once-only notice record
    // cleared before counting lines.
    tesk_logLevel = kTeskLogDebug;
    struct Case {
        uint32_t word;
        uint16_t tpage;
        int32_t dither;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {0xE10001FF, 0x1FF, 0, {}},
        {0xE1000200, 0x000, 1, {}},
        {0xE1000400, 0x000, 0, {}}, // drawing to the displayed area: ignored
        {0xE1000800, 0x000, 0, {"tex_y_extra_vram not implemented"}},
        {0xE1001000, 0x000, 0, {"tex_flip_x not implemented"}},
        {0xE1002000, 0x000, 0, {"tex_flip_y not implemented"}},
        {0xE100FFFF, 0x1FF, 1,
         {"tex_y_extra_vram not implemented", "tex_flip_x not implemented", "tex_flip_y not implemented"}},
    };
    for (int round = 0; round < 2; round++) { // the notes come on every word
        for (const Case &c : cases) {
            zvtest::SdkLogCapture log;
            Draw_SetTexpageMode(c.word);
            EXPECT_EQ(g_drawState.curTpage, c.tpage) << std::hex << c.word;
            EXPECT_EQ(g_drawState.dither, c.dither) << std::hex << c.word;
            // An assert rather than an expect, because the loop below indexes log lines by the
            // expected count.
            ASSERT_EQ(log.lines().size(), c.notes.size()) << std::hex << c.word;
            for (size_t i = 0; i < c.notes.size(); i++) {
                EXPECT_NE(log.lines()[i].text.find(c.notes[i]), std::string::npos) << log.lines()[i].text;
                EXPECT_NE(log.lines()[i].text.find("sdl3_common"), std::string::npos) << log.lines()[i].text;
            }
        }
    }
}

// The four bytes are the inverted X mask, the inverted Y mask, then the X and Y offsets ANDed with
// their masks, each field in units of 8: mask 2 gives 16 = 0x10, stored as 0xEF, and offset 3
// under mask 2 keeps only 2, giving 0x10.
TEST_F(GpuTest, TextureWindowWordsBecomeMasksAndValues)
{
    struct Case {
        uint32_t maskX, maskY, offsetX, offsetY;
        uint8_t bytes[4];
    };
    const Case cases[] = {
        {2, 0, 2, 0, {0xEF, 0xFF, 0x10, 0x00}},
        {0, 0, 0, 0, {0xFF, 0xFF, 0x00, 0x00}},
        {31, 31, 31, 31, {0x07, 0x07, 0xF8, 0xF8}},
        {1, 2, 0, 3, {0xF7, 0xEF, 0x00, 0x10}},
        {0, 0, 31, 31, {0xFF, 0xFF, 0x00, 0x00}}, // an offset outside the mask does nothing
    };
    for (const Case &c : cases) {
        Draw_SetTextureWindow(c.maskX, c.maskY, c.offsetX, c.offsetY);
        uint8_t bytes[4];
        // Copied as raw bytes so the check sees the stored byte order whatever type curTwin has.
        memcpy(bytes, &g_drawState.curTwin, sizeof(bytes));
        EXPECT_EQ(memcmp(bytes, c.bytes, sizeof(bytes)), 0)
            << c.maskX << "," << c.maskY << "," << c.offsetX << "," << c.offsetY << ": " << std::hex << (int)bytes[0]
            << " " << (int)bytes[1] << " " << (int)bytes[2] << " " << (int)bytes[3];
    }
}

// The stored offset keeps the low 10 bits of x and the low 9 of y, while the signed one
// sign-extends all 11 bits: 0x7F0 stores 0x1F0 = 496 but draws at -16.
TEST_F(GpuTest, OffsetWordKeepsItsFieldsAndDrawsTheSignedValue)
{
    struct Case {
        int x, y;
        int32_t storedX, storedY, signedX, signedY;
    };
    const Case cases[] = {
        {0x7FF, 0x7F0, 1023, 496, -1, -16},
        {0x400, 0x000, 0, 0, -1024, 0},
        {0x7FB, 0x7FB, 1019, 507, -5, -5},
        {0x3FF, 0x1FF, 1023, 511, 1023, 511},
        {5, 7, 5, 7, 5, 7},
    };
    for (const Case &c : cases) {
        Draw_SetOffset(c.x, c.y);
        EXPECT_EQ(g_drawState.drawOffset.x, c.storedX) << std::hex << c.x;
        EXPECT_EQ(g_drawState.drawOffset.y, c.storedY) << std::hex << c.y;
        EXPECT_EQ(g_drawState.drawOffsetSigned.x, c.signedX) << std::hex << c.x;
        EXPECT_EQ(g_drawState.drawOffsetSigned.y, c.signedY) << std::hex << c.y;
    }

    // A tile queued under offset (10, 0) is flushed by the next offset word
    // and keeps its place; one at (10, 3) under (-5, -1) lands at (5, 2).
    Draw_SetOffset(10, 0);
    ASSERT_EQ(Tile(0xFFFFFF, 0, 0, 2, 1), 3);
    // 0x7FB and 0x7FF sign-extend to -5 and -1.
    Draw_SetOffset(0x7FB, 0x7FF);
    EXPECT_EQ(g_batch.nVertices, 0) << "the offset word flushes first";
    ASSERT_EQ(Tile(0xFF0000, 10, 3, 1, 1), 3);
    // Row 0 holds the first tile at x 10 and 11; the second tile's corner (10, 3) moves by (-5,
    // -1) to (5, 2).
    std::vector<uint16_t> expected(16 * 4, 0);
    expected[10] = expected[11] = kWhite;
    expected[2 * 16 + 5] = kBlue;
    EXPECT_TRUE(PixelsEqual(expected, ReadVram(0, 0, 16, 4), 16, 4));
}

// Only the end word applies a new scissor, and before doing so it flushes what was queued, so the
// first 16 by 16 tile is cut to the old 8 by 8 area.
TEST_F(GpuTest, AreaEndWordFlushesUnderTheOldScissorAndTracesBothCorners)
{
    // Setting this variable makes each area word write one trace line to stderr.
    setenv("ZORV_GPU_TRACE_AREA", "1", 1);
    zvtest::StderrCapture trace;
    Draw_SetAreaStart(0, 0);
    Draw_SetAreaEnd(7, 7);
    ASSERT_EQ(Tile(0xFFFFFF, 0, 0, 16, 16), 3);

    // The start word alone changes neither the scissor nor the batch.
    Draw_SetAreaStart(8, 0);
    EXPECT_EQ(g_drawState.drawAreaStart.x, 8);
    EXPECT_EQ(g_drawState.scissorRect.x, 0);
    EXPECT_EQ(g_drawState.scissorRect.w, 8);
    // The first tile's four vertices are still queued, since the start word did not flush.
    EXPECT_EQ(g_batch.nVertices, 4);
    Draw_SetAreaEnd(15, 7);
    EXPECT_EQ(g_batch.nVertices, 0);
    // The scissor runs from the start corner to the end corner inclusive: 15 - 8 + 1 = 8 wide.
    EXPECT_EQ(g_drawState.scissorRect.x, 8);
    EXPECT_EQ(g_drawState.scissorRect.y, 0);
    EXPECT_EQ(g_drawState.scissorRect.w, 8);
    EXPECT_EQ(g_drawState.scissorRect.h, 8);
    // Each line shows the new corner, the scissor then active and the number of queued vertices;
    // the end lines also show the stored start.
    EXPECT_EQ(trace.take(), "gpu-area-start next=0,0 active=0,0,1024,512 pending=0\n"
                            "gpu-area-end next=7,7 start=0,0 active=0,0,1024,512 pending=0\n"
                            "gpu-area-start next=8,0 active=0,0,8,8 pending=4\n"
                            "gpu-area-end next=15,7 start=8,0 active=0,0,8,8 pending=4\n");

    ASSERT_EQ(Tile(0xFF0000, 0, 0, 16, 16), 3);
    std::vector<uint16_t> expected(16 * 16, 0);
    for (int32_t y = 0; y < 8; y++) {
        for (int32_t x = 0; x < 16; x++) {
            // Rows 0 to 7 only: left half from the first tile under the old scissor, right half
            // from the second under the new one.
            expected[(size_t)y * 16 + x] = x < 8 ? kWhite : kBlue;
        }
    }
    EXPECT_TRUE(PixelsEqual(expected, ReadVram(0, 0, 16, 16), 16, 16));

    // The switch is read at every word.
    unsetenv("ZORV_GPU_TRACE_AREA");
    zvtest::StderrCapture quiet;
    Draw_SetAreaStart(0, 0);
    Draw_SetAreaEnd(15, 15);
    EXPECT_EQ(quiet.take(), "");
}

// An end corner before the start corner gives a zero-sized scissor rather than a negative one, and
// a flush under it empties the batch without drawing or logging.
TEST_F(GpuTest, AnInvertedAreaDropsTheBatchDrawnUnderIt)
{
    zvtest::SdkLogCapture log;
    Draw_SetAreaStart(200, 0);
    Draw_SetAreaEnd(100, 100);
    EXPECT_EQ(g_drawState.scissorRect.x, 200);
    EXPECT_EQ(g_drawState.scissorRect.y, 0);
    EXPECT_EQ(g_drawState.scissorRect.w, 0);
    EXPECT_EQ(g_drawState.scissorRect.h, 0);
    ASSERT_EQ(Tile(0xFFFFFF, 0, 0, 320, 10), 3);
    Draw_FlushBuffer();
    EXPECT_EQ(g_batch.nVertices, 0);
    EXPECT_EQ(log.count("dropped"), 0) << "dropped silently";
    // Nothing is drawn anywhere around the 200 to 300 column range.
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(120 * 12, 0), ReadVram(190, 0, 120, 12), 120, 12, 190, 0));

    // A proper end word brings drawing back, inside the area only.
    Draw_SetAreaEnd(299, 9);
    ASSERT_EQ(Tile(0xFFFFFF, 0, 0, 320, 12), 3);
    std::vector<uint16_t> expected(120 * 12, 0);
    for (int32_t y = 0; y < 10; y++) {
        for (int32_t x = 200; x < 300; x++) {
            expected[(size_t)y * 120 + (x - 190)] = kWhite;
        }
    }
    // Only columns 200 to 299 and rows 0 to 9 are white; the tile's rows 10 and 11 fall outside
    // the new area.
    EXPECT_TRUE(PixelsEqual(expected, ReadVram(190, 0, 120, 12), 120, 12, 190, 0));
}

// A mask word with either bit set logs one note naming Draw_SetMask, once in all; Draw_Reset logs
// once too and leaves the drawing state as it was, while the display stays off at width 256.
TEST_F(GpuTest, MaskAndResetOnlyNoteThemselvesOnce)
{
    Tesk_ResetNoticesForTests();
    tesk_logLevel = kTeskLogDebug;
    zvtest::SdkLogCapture log;
    // 0x2A5 sets bit 9, so dither becomes 1 and the page is 0xA5.
    Draw_SetTexpageMode(0x2A5);
    Draw_SetOffset(3, 4);
    const uint16_t tpage = g_drawState.curTpage;
    Draw_SetMask(0, 0);
    EXPECT_EQ(log.count("not implemented"), 0);
    Draw_SetMask(1, 0);
    Draw_SetMask(0, 1);
    Draw_SetMask(1, 1);
    EXPECT_EQ(log.count("not implemented"), 1);
    EXPECT_EQ(log.count("Draw_SetMask"), 1);
    Draw_Reset();
    Draw_Reset();
    EXPECT_EQ(log.count("not implemented"), 2);
    EXPECT_EQ(log.count("Draw_Reset"), 1);
    EXPECT_EQ(g_drawState.curTpage, tpage);
    EXPECT_EQ(g_drawState.dither, 1);
    EXPECT_EQ(g_drawState.drawOffset.x, 3);
    EXPECT_EQ(g_displayState.dispOn, 0);
    EXPECT_EQ(g_displayState.displaySize.x, 256);
}

// Enabling the display also applies the requested horizontal and vertical ranges to the current
// ones.
TEST_F(GpuTest, DisplayCommandsSetTheDisplayStateAndApplyTheRanges)
{
    Draw_DisplayEnable(1);
    EXPECT_EQ(g_displayState.dispOn, 1);
    EXPECT_EQ(g_displayState.curDispHoriz, 256) << "the display change applies the requested ranges";
    EXPECT_EQ(g_displayState.curDispVert, 240);
    EXPECT_EQ(g_displayState.curDisplaySize.x, 256);
    Draw_DisplayEnable(0);
    EXPECT_EQ(g_displayState.dispOn, 0);

    struct Range {
        int first, last;
        int32_t value;
    };
    // The horizontal value is (last - first) / 10 with truncation and no clamping: 2559 / 10 = 255
    // and (0 - 100) / 10 = -10.
    const Range horizontal[] = {{608, 3168, 256}, {608, 3167, 255}, {0, 9, 0}, {100, 0, -10}, {0, 4095, 409}};
    for (const Range &r : horizontal) {
        Draw_DisplayHorizontalRange(r.first, r.last);
        EXPECT_EQ(g_displayState.setDispHoriz, r.value) << r.first << ".." << r.last;
        EXPECT_EQ(g_displayState.curDispHoriz, r.value) << r.first << ".." << r.last;
    }
    // The vertical value is last - first: 307 - 19 = 288.
    const Range vertical[] = {{16, 256, 240}, {19, 307, 288}, {5, 5, 0}};
    for (const Range &r : vertical) {
        Draw_DisplayVerticalRange(r.first, r.last);
        EXPECT_EQ(g_displayState.setDispVert, r.value) << r.first << ".." << r.last;
        EXPECT_EQ(g_displayState.curDispVert, r.value) << r.first << ".." << r.last;
    }

    // The display area flushes what is queued first.
    ASSERT_EQ(Tile(0xFFFFFF, 0, 0, 2, 2), 3);
    Draw_DisplayArea(320, 256);
    EXPECT_EQ(g_batch.nVertices, 0);
    EXPECT_EQ(g_displayState.displayArea.x, 320);
    EXPECT_EQ(g_displayState.displayArea.y, 256);
    EXPECT_TRUE(PixelsEqual(std::vector<uint16_t>(4, kWhite), ReadVram(0, 0, 2, 2), 2, 2));
}

// Bits 0 to 1 pick the width 256, 320, 512 or 640 unless bit 6 forces 368; bit 2 gives height 480,
// bit 3 PAL, bit 7 only logs the reverse note, and bits 4, 5 and 8 up change nothing.
TEST_F(GpuTest, DisplayModeSetsSizeAndStandard)
{
    zvtest::SdkLogCapture log;
    struct Case {
        uint32_t word;
        int32_t w, h;
        uint8_t pal;
        bool reverse;
    };
    const Case cases[] = {
        {0x00, 256, 240, 0, false}, {0x01, 320, 240, 0, false}, {0x02, 512, 240, 0, false},
        {0x03, 640, 240, 0, false}, {0x09, 320, 240, 1, false}, {0x47, 368, 480, 0, false},
        {0x30, 256, 240, 0, false}, {0x04, 256, 480, 0, false}, {0x80, 256, 240, 0, true},
        {0xFFFF41, 368, 240, 0, false},
    };
    for (const Case &c : cases) {
        // Cleared per word so the reverse note is counted for that word alone.
        log.clear();
        Draw_SetDisplayMode(c.word);
        EXPECT_EQ(g_displayState.displaySize.x, c.w) << std::hex << c.word;
        EXPECT_EQ(g_displayState.displaySize.y, c.h) << std::hex << c.word;
        EXPECT_EQ(g_displayState.isPal, c.pal) << std::hex << c.word;
        EXPECT_EQ(g_displayState.curDisplaySize.x, c.w) << "applied by the display change";
        EXPECT_EQ(log.count("reverse mode not supported"), c.reverse ? 1 : 0) << std::hex << c.word;
    }
}

// A PAL mode word moves pacing to 50 fps, restarts the schedule, clears drift and counts one
// choice; a repeated word does nothing, and once the port has set a rate itself, mode words no
// longer change it.
TEST_F(GpuTest, DisplayModeMovesThePacingToItsStandardUnlessThePortChoseARate)
{
    const VideoPacing saved = g_videoPacing;
    g_videoPacing = {59.94, 1000000.0 / 59.94, false, 123.0, 0, 0};
    Draw_SetDisplayMode(0x09);
    EXPECT_EQ(g_videoPacing.targetFps, 50.0);
    EXPECT_EQ(g_videoPacing.targetFrameMicroseconds, 20000.0);
    EXPECT_EQ(g_videoPacing.driftMicroseconds, 0.0);
    EXPECT_NE(g_videoPacing.scheduleStart, 0u);
    EXPECT_EQ(g_videoPacing.choices, 1u);

    // The same word again changes no pacing.
    const uint64_t start = g_videoPacing.scheduleStart;
    g_videoPacing.driftMicroseconds = 7.0;
    Draw_SetDisplayMode(0x09);
    EXPECT_EQ(g_videoPacing.choices, 1u);
    EXPECT_EQ(g_videoPacing.scheduleStart, start);
    EXPECT_EQ(g_videoPacing.driftMicroseconds, 7.0);

    Draw_SetDisplayMode(0x01);
    EXPECT_EQ(g_videoPacing.targetFps, 59.94);
    // 1000000 / 59.94 microseconds per frame for the NTSC standard.
    EXPECT_DOUBLE_EQ(g_videoPacing.targetFrameMicroseconds, 16683.35001668335);
    EXPECT_EQ(g_videoPacing.choices, 2u);

    // A rate set by the port counts as a choice as well.
    ASSERT_EQ(Tesk_VideoSetTargetFramerate(30.0), 0);
    EXPECT_EQ(g_videoPacing.choices, 3u);
    Draw_SetDisplayMode(0x09);
    EXPECT_EQ(g_videoPacing.targetFps, 30.0) << "a rate the port chose stays";
    EXPECT_EQ(g_videoPacing.choices, 3u);
    // The pacing is global, so it is put back for later tests.
    g_videoPacing = saved;
}

} // namespace
