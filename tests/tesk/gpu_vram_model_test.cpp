// The CPU side of emulated video memory: pixel conversions, dirty tiles,
// the tile test of a flush, run planning, compatibility runs and the
// scale-factor rules. No GPU device exists in this program.
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/test_environment.h"
#include "tests/tesk/gpu_no_device.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace {

// Every 16-bit value must survive the trip to RGBA8 and back. The fixed pixel shows the layout the
// expectations imply: red in bits 0-4, green in 5-9, blue in 10-14 and bit 15 as alpha. Green 16
// widens to (16 * 255 + 15) / 31 = 132, and blue 1 widens to 8.
TEST(GpuVramModel, PixelConversionRoundTripsEveryValue)
{
    for (uint32_t value = 0; value < 65536; value++) {
        uint8_t rgba[4];
        VramPixelToRgba8((uint16_t)value, rgba);
        ASSERT_EQ(VramRgba8ToPixel(rgba), value) << value;
    }
    uint8_t rgba[4];
    VramPixelToRgba8(0x8000 | 31 | (16 << 5) | (1 << 10), rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], (16 * 255 + 15) / 31);
    EXPECT_EQ(rgba[2], 8);
    EXPECT_EQ(rgba[3], 255);
    // Narrowing the fill 100, 50, 25 gives the fields 12, 6 and 3 (0x0CCC). Alpha 0 leaves bit 15
    // clear.
    const uint8_t fill[4] = {100, 50, 25, 0};
    EXPECT_EQ(VramRgba8ToPixel(fill), 0x0CCC) << "an 8-bit fill colour reads back rounded";
}

// Each test begins with no dirty tiles and a read cache that knows every pixel. Tests with several
// cases call SetUp() again before each one, because marks pile up otherwise.
class GpuVramDirty : public ::testing::Test {
protected:
    void SetUp() override
    {
        memset(g_gpu.sampleDirty, 0, sizeof(g_gpu.sampleDirty));
        memset(g_vramReadCache.valid, 1, sizeof(g_vramReadCache.valid));
        memset(g_vramReadCache.staleTiles, 0, sizeof(g_vramReadCache.staleTiles));
        memset(g_vramReadCache.knownTiles, 0xFF, sizeof(g_vramReadCache.knownTiles));
    }
    // Pixels of the row the cache still knows.
    static int ValidInRow(int32_t y)
    {
        int count = 0;
        for (int32_t x = 0; x < kVramWidth; x++) {
            const VramRect pixel = {x, y, 1, 1};
            count += VramReadCacheCovers(pixel) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(GpuVramDirty, MarkingSetsTilesAndClearsCachedPixels)
{
    struct Case {
        int32_t x, y, w, h;
        uint32_t tiles[kVramTileRows];
        int validInRow0;
    };
    // The tile masks imply 32 x 32 tiles. {1020, 0, 10, 10} clips to columns 1020-1023 and sets
    // bit 31 of tile row 0. {-50, -50, 83, 51} clips to columns 0-32 of row 0, which touches tiles
    // 0 and 1 (0x3) and leaves 1024 - 33 = 991 known. 320 x 240 covers tile columns 0-9 (0x3FF) in
    // tile rows 0-7. Zero width, a start at 1024 and a start far beyond it mark nothing.
    const Case cases[] = {
        {1020, 0, 10, 10, {0x80000000u}, 1020},
        {0, 0, 0, 10, {}, 1024},
        {0, 0, 320, 240, {0x3FF, 0x3FF, 0x3FF, 0x3FF, 0x3FF, 0x3FF, 0x3FF, 0x3FF}, 704},
        {-50, -50, 83, 51, {0x3}, 991},
        {1024, 0, 10, 10, {}, 1024},
        {2000000000, 0, 2000000000, 1, {}, 1024},
        {31, 33, 2, 1, {0, 0x3}, 1024},
    };
    for (const Case &c : cases) {
        SetUp();
        MarkVramDirty(c.x, c.y, c.w, c.h);
        for (int row = 0; row < kVramTileRows; row++) {
            EXPECT_EQ(g_gpu.sampleDirty[row], c.tiles[row]) << c.x << "," << c.y << " tile row " << row;
        }
        EXPECT_EQ(ValidInRow(0), c.validInRow0) << c.x << "," << c.y;
    }
    // The clipped 4 x 10 mark clears rows 0-9 of columns 1020-1023 only. It covers no whole tile,
    // so every stale-tile word stays 0.
    SetUp();
    MarkVramDirty(1020, 0, 10, 10);
    EXPECT_EQ(g_vramReadCache.valid[1019], 1);
    EXPECT_EQ(g_vramReadCache.valid[9 * kVramWidth + 1023], 0);
    EXPECT_EQ(g_vramReadCache.valid[10 * kVramWidth + 1023], 1);
    for (uint32_t word : g_vramReadCache.staleTiles) {
        EXPECT_EQ(word, 0u) << "no tile lies wholly inside";
    }
}

// An opaque vertex that samples the given page and CLUT. Its position, texel and colour stay zero.
BatchVertex TexturedAt(uint16_t clut, uint16_t tpage)
{
    BatchVertex vertex = {};
    vertex.clut = clut;
    vertex.tpage = tpage;
    vertex.marker = kMarkerOpaque;
    return vertex;
}

// The cases imply page x = (tpage & 0xF) * 64 and page y = 256 for bit 4. The width is 64 for
// 4-bit pages, 128 for 8-bit and 256 for 15-bit, and any page wraps past column 1023. CLUT x is in
// units of 16, its row is taken modulo 512, and it is 16 or 256 wide. Example: CLUT x 63 starts at
// column 1008, so an 8-bit CLUT wraps to columns 0-239. Drawing at 224 overlaps it; drawing at 256
// does not.
TEST_F(GpuVramDirty, TileTestFindsSampledDirtyPagesAndCluts)
{
    struct Case {
        const char *what;
        VramRect drawn;
        uint16_t clut, tpage;
        bool due;
    };
    const uint16_t k4Bit = 0, k8Bit = 1 << 7, k15Bit = 2 << 7;
    const Case cases[] = {
        {"4-bit page beside the drawing", {0, 0, 320, 240}, 0xFFFF, (uint16_t)(5 | k4Bit), false},
        {"15-bit page over the drawing", {0, 0, 320, 240}, 0, (uint16_t)(4 | k15Bit), true},
        {"lower page row", {0, 0, 320, 240}, 0xFFFF, (uint16_t)(0x10 | k4Bit), false},
        {"4-bit CLUT at row 480", {0, 480, 32, 1}, (uint16_t)(480 << 6), (uint16_t)(15 | k4Bit), true},
        {"8-bit CLUT reaches column 255", {224, 480, 32, 1}, (uint16_t)(480 << 6), (uint16_t)(15 | k8Bit), true},
        {"4-bit CLUT stops at column 15", {224, 480, 32, 1}, (uint16_t)(480 << 6), (uint16_t)(15 | k4Bit), false},
        {"15-bit pages have no CLUT", {0, 480, 32, 1}, (uint16_t)(480 << 6), (uint16_t)(15 | k15Bit), false},
        {"CLUT rows wrap at line 512 as fetches do", {0, 488, 16, 1}, (uint16_t)(1000 << 6),
         (uint16_t)(1 | k4Bit), true},
        {"CLUT row 520 samples line 8", {0, 8, 16, 1}, (uint16_t)(520 << 6), (uint16_t)(1 | k4Bit), true},
        {"CLUT row 520 does not sample line 40", {0, 40, 16, 1}, (uint16_t)(520 << 6), (uint16_t)(1 | k4Bit),
         false},
        {"8-bit CLUT past column 1023 wraps to column 0", {224, 480, 32, 1}, (uint16_t)(63 | 480 << 6),
         (uint16_t)(1 | k8Bit), true},
        {"8-bit CLUT wraps no further than its width", {256, 480, 32, 1}, (uint16_t)(63 | 480 << 6),
         (uint16_t)(1 | k8Bit), false},
        {"15-bit page past column 1023 wraps to column 0", {128, 256, 64, 1}, 0, (uint16_t)(0x10 | 15 | k15Bit),
         true},
        {"8-bit page past column 1023 wraps to column 0", {32, 0, 32, 1}, 0xFFFF, (uint16_t)(15 | k8Bit), true},
        {"8-bit page wraps no further than its width", {64, 0, 32, 1}, 0xFFFF, (uint16_t)(15 | k8Bit), false},
        {"untextured vertices are skipped", {0, 0, 1024, 512}, 0, (uint16_t)kTexWordUntextured, false},
    };
    for (const Case &c : cases) {
        SetUp();
        MarkVramDirty(c.drawn.x, c.drawn.y, c.drawn.w, c.drawn.h);
        BatchVertex vertex = TexturedAt(c.clut, c.tpage);
        // The vertex count passed bounds the scan, which the pair of calls below relies on.
        EXPECT_EQ(BatchSamplesDirtyTile(g_gpu.sampleDirty, &vertex, 1), c.due) << c.what;
    }
    // A run of vertices from one page costs one test; a later page still counts.
    SetUp();
    // Column 900 lies in page 14 (896-959) and not in page 1 (64-127). So the first five vertices
    // find nothing, and only the sixth makes the batch due.
    MarkVramDirty(900, 0, 1, 1);
    BatchVertex vertices[6];
    for (int i = 0; i < 5; i++) {
        vertices[i] = TexturedAt(0, 1 | k4Bit);
    }
    vertices[5] = TexturedAt(0, 14 | k4Bit);
    EXPECT_FALSE(BatchSamplesDirtyTile(g_gpu.sampleDirty, vertices, 5));
    EXPECT_TRUE(BatchSamplesDirtyTile(g_gpu.sampleDirty, vertices, 6));
}

// The result is the intersection with 1024 x 512 video memory, and false means nothing is left.
// {-10, -20, 30, 40} keeps x 0-19 and y 0-19. The last case starts past column 1023, so it is
// empty whatever its width.
TEST(GpuVramModel, ScissorIsClampedToVideoMemory)
{
    struct Case {
        VramRect scissor;
        bool any;
        VramRect clamped;
    };
    const Case cases[] = {
        {{0, 0, 320, 240}, true, {0, 0, 320, 240}},
        {{0, 0, 65537, 65537}, true, {0, 0, 1024, 512}},
        {{-10, -20, 30, 40}, true, {0, 0, 20, 20}},
        {{1000, 500, 100, 100}, true, {1000, 500, 24, 12}},
        {{0, 0, 0, 10}, false, {}},
        {{1024, 0, 10, 10}, false, {}},
        {{-100, 0, 50, 10}, false, {}},
        {{2147483000, 0, 2147483000, 10}, false, {}},
    };
    for (const Case &c : cases) {
        VramRect out = {};
        EXPECT_EQ(ClampScissorToVram(c.scissor, &out), c.any) << c.scissor.x << "," << c.scissor.y;
        if (c.any) {
            EXPECT_EQ(out.x, c.clamped.x);
            EXPECT_EQ(out.y, c.clamped.y);
            EXPECT_EQ(out.w, c.clamped.w);
            EXPECT_EQ(out.h, c.clamped.h);
        }
    }
}

// Only the marker and page word matter to the planner in these cases.
BatchVertex Planned(uint8_t marker, uint16_t tpage)
{
    BatchVertex vertex = {};
    vertex.marker = marker;
    vertex.tpage = tpage;
    return vertex;
}

// Triangles 0 and 1 share the additive pipeline, although only one is textured, so they merge into
// one 6-index step. The textured subtract triangles 4-5 become two steps over the same indices:
// opaque texels additive, then semi-transparent texels subtractive. An opaque marker ignores the
// subtract bits (triangle 6), the auxiliary bit starts a step of its own, and semi mode 1 is
// additive.
TEST(GpuVramModel, RunPlannerGroupsTrianglesAndSplitsTexturedSubtraction)
{
    const uint16_t kUntextured = kTexWordUntextured;
    const uint16_t kSub = kSemiModeSubtract << kTexWordSemiShift;
    const uint16_t kAux = kTexWordAuxiliary;
    // One vertex per triangle decides; the indices name it first.
    const BatchVertex vertices[] = {
        Planned(kMarkerOpaque, kUntextured),                   // 0 add
        Planned(kMarkerOpaque, 0),                             // 1 add
        Planned(kMarkerSemiTransparent, kUntextured | kSub),   // 2 sub, untextured
        Planned(kMarkerSemiTransparent, kUntextured | kSub),   // 3 sub, untextured
        Planned(kMarkerSemiTransparent, kSub),                 // 4 sub, textured: two draws
        Planned(kMarkerSemiTransparent, kSub),                 // 5 the same run
        Planned(kMarkerOpaque, kSub),                          // 6 opaque: add
        Planned(kMarkerOpaque, kAux),                          // 7 add, auxiliary
        Planned(kMarkerSemiTransparent, 1 << kTexWordSemiShift), // 8 add (mode 1)
    };
    const uint16_t indices[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8};
    static DrawStep steps[kMaxDrawSteps];
    int32_t count = PlanBatchRuns(vertices, 9, indices, 27, steps);
    struct Expected {
        int32_t first, count;
        uint8_t subtract, auxiliary, filter;
    };
    const Expected expected[] = {
        {0, 6, 0, 0, kPassAllTexels},     {6, 6, 1, 0, kPassAllTexels},     {12, 6, 0, 0, kPassOpaqueTexels},
        {12, 6, 1, 0, kPassSemiTexels},   {18, 3, 0, 0, kPassAllTexels},    {21, 3, 0, 1, kPassAllTexels},
        {24, 3, 0, 0, kPassAllTexels},
    };
    ASSERT_EQ(count, (int32_t)(sizeof(expected) / sizeof(expected[0])));
    for (int32_t i = 0; i < count; i++) {
        EXPECT_EQ(steps[i].firstIndex, expected[i].first) << "step " << i;
        EXPECT_EQ(steps[i].indexCount, expected[i].count) << "step " << i;
        EXPECT_EQ(steps[i].subtract, expected[i].subtract) << "step " << i;
        EXPECT_EQ(steps[i].auxiliary, expected[i].auxiliary) << "step " << i;
        EXPECT_EQ(steps[i].filter, expected[i].filter) << "step " << i;
    }

    // Alternating pipelines make one step per triangle; a trailing partial
    // triangle and an index past the vertices are not drawn.
    const uint16_t alternating[] = {0, 0, 0, 2, 2, 2, 0, 0, 0, 2, 2, 2, 9, 0, 0, 0, 0};
    count = PlanBatchRuns(vertices, 9, alternating, 17, steps);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(steps[3].firstIndex, 9);
}

// A template with a non-zero texel, CLUT, page and window. The tests can then see which fields a
// run copies and which it replaces.
class GpuBatchNoDevice : public zvtest::GpuNoDeviceTest {
protected:
    void SetUp() override
    {
        GpuNoDeviceTest::SetUp();
        m_templ = {};
        m_templ.u = 10;
        m_templ.v = 20;
        m_templ.clut = 0x1234;
        m_templ.tpage = 0x0105;
        m_templ.marker = kMarkerOpaque;
        memcpy(m_templ.twin, "\xEF\xFF\x10\x00", 4);
    }
    BatchVertex m_templ;
};

TEST_F(GpuBatchNoDevice, CompatibilityRunsBecomeOneQuadCountedPerPixel)
{
    // The expected corners are the run's position minus the offset: x 100 - 4 = 96 to 96 + 5 =
    // 101, and y 50 - 2 = 48 to 49.
    Draw_SetOffset(4, 2);
    // The textured run steps u from the template's 10 to 10 + 5 and takes v and the colour from
    // the arguments. The untextured single pixel keeps the template's u 10 and v 20. Six pixels
    // drawn one quad each would cost 24 vertices and 36 indices, but the two quads use 8 and 12,
    // hence saved 16 and 24.
    Draw_EnqueueCompatibilityRun(&m_templ, 100, 50, 5, true, 10, 7, 1, 2, 3);
    Draw_EnqueueCompatibilityRun(&m_templ, 200, 60, 1, false, 99, 99, 9, 9, 9);
    ASSERT_EQ(g_batch.nVertices, 8);
    ASSERT_EQ(g_batch.nIndices, 12);
    EXPECT_EQ(g_batch.savedVertices, 16);
    EXPECT_EQ(g_batch.savedIndices, 24);
    EXPECT_EQ(g_batch.hasTexture, 1);
    const int16_t xs[4] = {96, 101, 96, 101}, ys[4] = {48, 48, 49, 49};
    const uint16_t us[4] = {10, 15, 10, 15};
    for (int i = 0; i < 4; i++) {
        const BatchVertex &v = g_batch.vertices[i];
        EXPECT_EQ(v.x, xs[i]);
        EXPECT_EQ(v.y, ys[i]);
        EXPECT_EQ(v.u, us[i]);
        EXPECT_EQ(v.v, 7);
        EXPECT_EQ(v.clut, 0x1234);
        EXPECT_EQ(v.tpage, 0x0105);
        EXPECT_EQ(v.r + v.g + v.b, 6);
        EXPECT_EQ(memcmp(v.twin, m_templ.twin, 4), 0);
    }
    for (int i = 4; i < 8; i++) {
        EXPECT_EQ(g_batch.vertices[i].u, 10) << "a single pixel keeps the template's texel";
        EXPECT_EQ(g_batch.vertices[i].v, 20);
    }
    const uint16_t quad[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    EXPECT_EQ(memcmp(g_batch.indices, quad, sizeof(quad)), 0);
}

// Each case splits its vertex count into whole quads plus a remainder moved into savedVertices, so
// the capacity check sees vertices + saved. With 4092 + 4 the batch just fills 4096 and no flush
// happens. With 4000 + 93 + 4 = 4097, or 4 + 6000 + 4, it flushes first and holds only the new
// quad.
TEST_F(GpuBatchNoDevice, RunsFlushAtTheCapacityLimitAndAFailedFlushDropsTheBatch)
{
    struct Case {
        int32_t vertices, saved;
        bool flushed;
    };
    const Case cases[] = {{4092, 0, false}, {4000, 93, true}, {4, 6000, true}, {0, 0, false}};
    for (const Case &c : cases) {
        Draw_ResetBuffer();
        g_batch.nVertices = (uint16_t)(c.vertices - c.vertices % 4);
        g_batch.vertexCur = g_batch.vertices + g_batch.nVertices;
        g_batch.nIndices = g_batch.nVertices / 4 * 6;
        g_batch.indexCur = g_batch.indices + g_batch.nIndices;
        g_batch.savedVertices = c.saved + c.vertices % 4;
        int32_t before = g_batch.nVertices;
        const int dropped = DroppedBatches();
        Draw_EnqueueCompatibilityRun(&m_templ, 0, 0, 1, false, 0, 0, 0, 0, 0);
        EXPECT_EQ(g_batch.nVertices, c.flushed ? 4 : before + 4) << c.vertices << " + " << c.saved;
        EXPECT_EQ(DroppedBatches() - dropped, c.flushed ? 1 : 0) << "without a device the flush drops";
    }
    // An empty scissor drops the batch without a word, and uncounted.
    zvtest::SdkLogCapture log;
    const int dropped = DroppedBatches();
    g_drawState.scissorRect = {0, 0, 0, 0};
    Draw_FlushBufferInternal();
    EXPECT_EQ(g_batch.nVertices, 0);
    EXPECT_EQ(DroppedBatches(), dropped);
    EXPECT_EQ(log.count("draw batch dropped"), 0);
}

// Without a device every batch of every frame is dropped: the log says so
// once for each reason, the counters count every batch.
TEST_F(GpuBatchNoDevice, DroppedBatchesAreLoggedOncePerReason)
{
    // Setting initializedOk reaches the branch where the platform has started but has no command
    // buffer. The flag is cleared after the loop so later tests see an unstarted platform.
    struct Case {
        const char *name;
        bool pretendStarted; // a started platform without a device has no command buffer
        const char *line;
    };
    const Case cases[] = {
        {"no device", false, "draw batch dropped (4 vertices, 6 indices): no GPU device; "},
        {"no command buffer", true, "draw batch dropped (4 vertices, 6 indices): no command buffer; "},
    };
    zvtest::SdkLogCapture log;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_platform.initializedOk = c.pretendStarted;
        // The log is cleared per case, so each reason must show up exactly once across its 500
        // flushes while the counter counts all 500.
        log.clear();
        const int dropped = DroppedBatches();
        for (int frame = 0; frame < 500; frame++) {
            Draw_EnqueueCompatibilityRun(&m_templ, frame % 300, 0, 1, false, 0, 0, 0, 0, 0);
            Draw_FlushBuffer();
        }
        EXPECT_EQ(g_batch.nVertices, 0);
        EXPECT_EQ(DroppedBatches() - dropped, 500);
        EXPECT_EQ(log.count("draw batch dropped"), 1);
        EXPECT_EQ(log.count(c.line), 1);
    }
    g_platform.initializedOk = false;
}

TEST_F(GpuBatchNoDevice, DispatchReportPrintsAndResetsTheProfile)
{
    // The first three fields are nanoseconds and print as milliseconds, so 2500000 becomes
    // correction_ms=2.500.
    g_dispatchProfile = {2500000, 1000000, 3000000, 4, 2, 3};
    {
        zvtest::StderrCapture capture;
        Draw_ExequeSync();
        EXPECT_EQ(capture.take(), "") << "silent without the switch";
    }
    setenv("TESK_GPU_DISPATCH_TRACE", "1", 1);
    // The switch is read when switches are reset, so the environment variable only takes effect
    // after this call.
    Draw_ResetSwitchesForTests();
    zvtest::StderrCapture capture;
    Draw_ExequeSync();
    std::string line = capture.take();
    EXPECT_NE(line.find("gpu-dispatch end_ns="), std::string::npos) << line;
    EXPECT_NE(line.find(" correction_ms=2.500 correction_calls=4 gouraud_ms=1.000 gouraud_calls=2 "
                        "flush_ms=3.000 flush_calls=3\n"),
              std::string::npos)
        << line;
    // Printing also zeroes the profile, which is why the third sync has nothing to say.
    EXPECT_EQ(g_dispatchProfile.flushCalls, 0u);
    EXPECT_EQ(g_dispatchProfile.correctionNs, 0u);
    zvtest::StderrCapture again;
    Draw_ExequeSync();
    EXPECT_EQ(again.take(), "") << "nothing to report after the reset";
}

TEST_F(GpuBatchNoDevice, EmptyDrawingAreaEmptiesTheScissor)
{
    // An end column (99) before the start column (100) leaves the scissor at the start position
    // with zero width. Its height also reads 0 here.
    g_drawState.drawAreaStart = {100, 50};
    g_drawState.drawAreaEnd = {99, 200};
    UpdateScissor();
    EXPECT_EQ(g_drawState.scissorRect.x, 100);
    EXPECT_EQ(g_drawState.scissorRect.y, 50);
    EXPECT_EQ(g_drawState.scissorRect.w, 0);
    EXPECT_EQ(g_drawState.scissorRect.h, 0);
}

TEST(GpuVramModel, ScaleFactorFallsBackBelowTheTextureLimit)
{
    zvtest::SdkLogCapture log;
    // Factors that fit are returned unchanged and silently. The check for 20 expects a fallback to
    // 16 and exactly one log line naming both factors.
    EXPECT_EQ(AdjustInternalRes(8), 8);
    EXPECT_EQ(AdjustInternalRes(2), 2);
    EXPECT_EQ(log.count("exceeds max texture size"), 0);
    EXPECT_EQ(AdjustInternalRes(20), 16);
    EXPECT_EQ(log.count("internal resolution 20x exceeds max texture size, fallback to internal resolution 16x"), 1);
}

} // namespace
