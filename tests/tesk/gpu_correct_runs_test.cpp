// The runs the pixel correction queues behind opaque quads and opaque
// textured rectangles, read back out of the draw batch. No GPU device
// exists in this program, so a flush drops the batch and the GPU counters
// count it, which is how these tests count flushes. Expected runs are worked by
// hand, or taken pixel by pixel from the console reference in tests/support.
#include "tests/support/console_span_reference.h"
#include "tests/tesk/gpu_no_device.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

struct QueuedRun {
    int32_t x, y, width, u, v, r, g, b;
    bool operator<(const QueuedRun &o) const
    {
        return std::tie(y, x, width, u, v, r, g, b) < std::tie(o.y, o.x, o.width, o.u, o.v, o.r, o.g, o.b);
    }
    bool operator==(const QueuedRun &o) const { return !(*this < o) && !(o < *this); }
};

std::ostream &operator<<(std::ostream &out, const QueuedRun &run)
{
    return out << "(" << run.x << "," << run.y << " w" << run.width << " uv " << run.u << "," << run.v << " rgb "
               << run.r << "," << run.g << "," << run.b << ")";
}

constexpr uint32_t At(int32_t x, int32_t y)
{
    return (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF);
}

class GpuCorrectRuns : public zvtest::GpuNoDeviceTest {
protected:
    void TearDown() override
    {
        unsetenv("TESK_REFERENCE_CORRECTION_PIXELS");
        Draw_ResetSwitchesForTests();
        GpuNoDeviceTest::TearDown();
    }

    int Push(std::initializer_list<uint32_t> words)
    {
        m_slots.assign(words.begin(), words.end());
        return Draw_PushPrim(m_slots.data(), (int)m_slots.size());
    }

    // The runs queued from batch vertex `from` on, in video memory.
    static std::vector<QueuedRun> RunsFrom(int32_t from)
    {
        std::vector<QueuedRun> runs;
        const VramPoint &offset = g_drawState.drawOffsetSigned;
        for (int32_t i = from; i + 4 <= g_batch.nVertices; i += 4) {
            const BatchVertex &a = g_batch.vertices[i], &b = g_batch.vertices[i + 1];
            runs.push_back({a.x + offset.x, a.y + offset.y, b.x - a.x, a.u, a.v, a.r, a.g, a.b});
            EXPECT_EQ(b.u, b.x - a.x > 1 ? a.u + (b.x - a.x) : a.u) << "run " << runs.back();
        }
        return runs;
    }

    static void UseReferencePixels()
    {
        setenv("TESK_REFERENCE_CORRECTION_PIXELS", "1", 1);
        Draw_ResetSwitchesForTests();
    }

    // Pretends the batch already counts this many vertices and indices.
    static void Prefill(int32_t quads)
    {
        Draw_ResetBuffer();
        g_batch.nVertices = (uint16_t)(quads * 4);
        g_batch.nIndices = quads * 6;
        g_batch.vertexCur = g_batch.vertices + g_batch.nVertices;
        g_batch.indexCur = g_batch.indices + g_batch.nIndices;
    }

    std::vector<uint64_t> m_slots;
};

TEST_F(GpuCorrectRuns, UntexturedFourByFourQuadGetsTheConsolesSixPixels)
{
    // 16 pixels on the GPU less the vertex at (0, 0); the console draws 21.
    ASSERT_EQ(Push({0x28102030, At(0, 0), At(4, 0), At(0, 4), At(4, 4)}), 5);
    std::vector<QueuedRun> runs = RunsFrom(4);
    std::sort(runs.begin(), runs.end());
    const std::vector<QueuedRun> want = {
        {0, 0, 1, 0, 0, 0x30, 0x20, 0x10}, {4, 0, 1, 0, 0, 0x30, 0x20, 0x10}, {4, 1, 1, 0, 0, 0x30, 0x20, 0x10},
        {4, 2, 1, 0, 0, 0x30, 0x20, 0x10}, {4, 3, 1, 0, 0, 0x30, 0x20, 0x10}, {0, 4, 1, 0, 0, 0x30, 0x20, 0x10},
    };
    EXPECT_EQ(runs, want);
    EXPECT_EQ(g_batch.savedVertices, 0);

    // Semi-transparent quads and triangles are never corrected.
    Draw_ResetBuffer();
    ASSERT_EQ(Push({0x2A102030, At(0, 0), At(4, 0), At(0, 4), At(4, 4)}), 5);
    ASSERT_EQ(Push({0x20102030, At(0, 0), At(4, 0), At(0, 4)}), 4);
    EXPECT_EQ(g_batch.nVertices, 7);
}

TEST_F(GpuCorrectRuns, GouraudUntexturedQuadPixelsTakeTheSteppedColour)
{
    // Black on the left, 128 on the right: the right column and the corners
    // take the colour the console steps to there, not vertex 0's black.
    ASSERT_EQ(Push({0x38000000, At(8, 0), 0x00808080, At(12, 0), 0x00000000, At(8, 2), 0x00808080, At(12, 2)}), 8);
    std::vector<QueuedRun> runs = RunsFrom(4);
    std::sort(runs.begin(), runs.end());
    const std::vector<QueuedRun> want = {
        {8, 0, 1, 0, 0, 0, 0, 0},
        {12, 0, 1, 0, 0, 128, 128, 128},
        {12, 1, 1, 0, 0, 128, 128, 128},
        {8, 2, 1, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(runs, want);
}

TEST_F(GpuCorrectRuns, TexturedRectangleRowsBecomeRunsOrSinglePixelsInsideTheArea)
{
    struct Case {
        bool reference;
        int32_t areaLeft;
        int32_t runs, width, firstU;
    };
    const Case cases[] = {
        {false, 0, 16, 16, 0x10},  // one run a row
        {false, 14, 16, 12, 0x14}, // 4 columns outside the drawing area
        {true, 0, 256, 1, 0x10},   // the reference: single pixels
        {true, 14, 192, 1, 0x14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "reference " << c.reference << " area left " << c.areaLeft);
        if (c.reference) {
            UseReferencePixels();
        }
        Draw_ResetBuffer();
        // As the area's words set it, scissor too.
        g_drawState.drawAreaStart = {c.areaLeft, 0};
        g_drawState.scissorRect = {c.areaLeft, 0, kVramWidth - c.areaLeft, kVramHeight};
        // A 16 x 16 sprite at (10, 20), texels from (16, 32): the runs cover
        // all its quad would draw, so the quad is not queued.
        ASSERT_EQ(Push({0x7C406080, At(10, 20), 0x00002010}), 3);
        const std::vector<QueuedRun> runs = RunsFrom(0);
        ASSERT_EQ((int32_t)runs.size(), c.runs);
        int32_t pixels = 0;
        for (size_t i = 0; i < runs.size(); i++) {
            const QueuedRun &run = runs[i];
            EXPECT_EQ(run.width, c.width);
            const int32_t column = c.reference ? (int32_t)i % (16 - (c.areaLeft - 10 > 0 ? c.areaLeft - 10 : 0)) : 0;
            EXPECT_EQ(run.u, c.firstU + column) << run;
            EXPECT_EQ(run.v, 0x20 + run.y - 20) << run;
            EXPECT_EQ(run.x - run.u, 10 - 0x10) << run;
            EXPECT_EQ(run.r, 0x80);
            EXPECT_EQ(run.b, 0x40);
            pixels += run.width;
        }
        EXPECT_EQ(pixels, c.runs * c.width);
        // The quad left out is counted as if queued.
        EXPECT_EQ(g_batch.savedVertices, 4 + 4 * (pixels - c.runs));
        EXPECT_EQ(g_batch.savedIndices, 6 + 6 * (pixels - c.runs));
    }
    // A negative height (as a signed half) queues nothing.
    Draw_ResetBuffer();
    ASSERT_EQ(Push({0x64406080, At(10, 20), 0x00002010, 0xFFFF0010}), 4);
    EXPECT_EQ(g_batch.nVertices, 4);
}

TEST_F(GpuCorrectRuns, ASpritesQuadIsLeftOutOnlyWhereItsRunsCoverIt)
{
    // A sprite from texel (0, 0), 16 x 4 unless given. Its runs cover the
    // pixels inside the drawing area and video memory; its quad would draw
    // those inside the scissor. Either way the batch counts the quad and a
    // single-pixel quad for every pixel of the runs.
    struct Case {
        const char *name;
        uint32_t position, size;
        VramPoint areaStart, areaEnd;
        VramRect scissor;
        bool reference;
        int32_t runs;
        bool quad;
    };
    const VramPoint kStart = {0, 0}, kEnd = {1023, 511};
    const VramRect kWhole = {0, 0, 1024, 512};
    const Case cases[] = {
        {"inside", At(10, 20), 0x00040010, kStart, kEnd, kWhole, false, 4, false},
        {"single pixels inside", At(10, 20), 0x00040010, kStart, kEnd, kWhole, true, 64, false},
        {"area cuts the left", At(10, 20), 0x00040010, {14, 0}, kEnd, {14, 0, 1010, 512}, false, 4, false},
        {"area cuts the right", At(10, 20), 0x00040010, kStart, {19, 511}, {0, 0, 20, 512}, false, 4, false},
        {"area cuts top and bottom", At(10, 20), 0x00040010, {0, 21}, {1023, 22}, {0, 21, 1024, 2}, false, 2, false},
        {"video memory cuts the left", At(-6, 20), 0x00040010, kStart, kEnd, kWhole, false, 4, false},
        {"area's start moved, its end word not yet sent", At(10, 20), 0x00040010, {14, 0}, kEnd, kWhole, false, 4,
         true},
        {"far corner wraps in 16 bits", At(1000, 20), 0x00047FFF, kStart, kEnd, kWhole, false, 4, true},
        {"outside the area", At(10, 20), 0x00040010, {100, 0}, kEnd, {100, 0, 924, 512}, false, 0, true},
        {"zero width", At(10, 20), 0x00040000, kStart, kEnd, kWhole, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reference) {
            UseReferencePixels();
        }
        Draw_ResetBuffer();
        g_drawState.drawAreaStart = c.areaStart;
        g_drawState.drawAreaEnd = c.areaEnd;
        g_drawState.scissorRect = c.scissor;
        ASSERT_EQ(Push({0x64808080, c.position, 0x00000000, c.size}), 4);
        const int32_t own = c.quad ? 4 : 0;
        ASSERT_EQ(g_batch.nVertices, own + 4 * c.runs);
        if (c.quad) {
            EXPECT_EQ(g_batch.vertices[0].x, (int16_t)PrimCoord(c.position & 0xFFFF));
            EXPECT_EQ(g_batch.vertices[0].u, 0);
        }
        int32_t pixels = 0;
        for (const QueuedRun &run : RunsFrom(own)) {
            pixels += run.width;
        }
        EXPECT_EQ(g_batch.nVertices + g_batch.savedVertices, 4 + 4 * pixels);
        EXPECT_EQ(g_batch.nIndices + g_batch.savedIndices, 6 + 6 * pixels);
        unsetenv("TESK_REFERENCE_CORRECTION_PIXELS");
        Draw_ResetSwitchesForTests();
    }
}

// The console's texel and colour of every pixel the runs cover, checked to
// be covered once.
std::map<std::pair<int32_t, int32_t>, zvgpu::RefTexelColour> RunPixels(const std::vector<QueuedRun> &runs)
{
    std::map<std::pair<int32_t, int32_t>, zvgpu::RefTexelColour> pixels;
    for (const QueuedRun &run : runs) {
        for (int32_t j = 0; j < run.width; j++) {
            const bool fresh =
                pixels.insert({{run.x + j, run.y}, {run.u + j, run.v, run.r, run.g, run.b}}).second;
            EXPECT_TRUE(fresh) << "pixel " << run.x + j << "," << run.y << " drawn twice";
        }
    }
    return pixels;
}

TEST_F(GpuCorrectRuns, TexturedQuadRunsTakeTheConsolesTexelsAndColours)
{
    const uint32_t page = 0x0100u << 16;
    struct Case {
        const char *name;
        std::vector<uint32_t> words;
        std::vector<QueuedRun> runs; // the first runs, worked by hand
        bool wholeQuad;              // the runs cover every pixel the console draws
        size_t mostRuns;
    };
    const Case cases[] = {
        // u steps 1.01 a pixel (66191 in 16.16) and v one a row: integral
        // through v. Row 0 of triangle A is 0..99 before B's span at 100,
        // and u stays x there (66191 x 99 >> 16 = 99), so it is one run of
        // 100.
        {"flat, integral",
         {0x2C808080, At(0, 0), 0x00000000, At(100, 0), page | 0x0065, At(0, 4), 0x00000400, At(100, 4), 0x00000465},
         {{0, 0, 100, 0, 0, 128, 128, 128}, {100, 0, 1, 101, 0, 128, 128, 128}},
         true,
         16},
        // Gouraud, folded: vertex 3 (19, 20) lies in triangle A one pixel
        // left of vertex 0 (20, 20), texels 7 and 8 a step apart. The
        // console shows (19, 20) from B in vertex 3's red 192 and (20, 20)
        // from A in vertex 0's 128: two runs, though the texel goes on. The
        // others are vertices 1 and 2 alone and (18, 21), halfway from
        // vertex 2 to vertex 3: red 160, texel (6, 9).
        {"Gouraud, the colour changes along the row",
         {0x3C808080, At(20, 20), 0x00000808, 0x00808080, At(21, 17), page | 0x0509, 0x00808080, At(17, 22),
          0x00000A05, 0x008080C0, At(19, 20), 0x00000807},
         {{21, 17, 1, 9, 5, 128, 128, 128},
          {19, 20, 1, 7, 8, 192, 128, 128},
          {20, 20, 1, 8, 8, 128, 128, 128},
          {18, 21, 1, 6, 9, 160, 128, 128},
          {17, 22, 1, 5, 10, 128, 128, 128}},
         false,
         5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draw_ResetBuffer();
        m_slots.assign(c.words.begin(), c.words.end());
        ASSERT_EQ(Draw_PushPrim(m_slots.data(), (int)m_slots.size()), (int)c.words.size());
        const std::vector<QueuedRun> runs = RunsFrom(4);
        ASSERT_GE(runs.size(), c.runs.size());
        EXPECT_EQ(std::vector<QueuedRun>(runs.begin(), runs.begin() + (ptrdiff_t)c.runs.size()), c.runs);
        EXPECT_LE(runs.size(), c.mostRuns);
        // Every pixel of the runs, once, with the console's texel and
        // colour; for an integral quad every pixel the console draws.
        const auto pixels = RunPixels(runs);
        const BatchVertex *q = g_batch.vertices;
        int32_t console = 0;
        for (int32_t y = -1; y <= 30; y++) {
            for (int32_t x = -1; x <= 102; x++) {
                zvgpu::RefTexelColour a, b;
                const bool inA = zvgpu::RefConsolePixel(&q[0], &q[1], &q[2], 0, 0, x, y, &a);
                const bool inB = zvgpu::RefConsolePixel(&q[1], &q[2], &q[3], 0, 0, x, y, &b);
                const auto found = pixels.find({x, y});
                if (c.wholeQuad) {
                    ASSERT_EQ(found != pixels.end(), inA || inB) << "pixel " << x << "," << y;
                }
                if (found == pixels.end()) {
                    continue;
                }
                ASSERT_TRUE(inA || inB) << "pixel " << x << "," << y;
                const zvgpu::RefTexelColour &want = inB ? b : a;
                const zvgpu::RefTexelColour &got = found->second;
                EXPECT_EQ(std::tie(got.u, got.v, got.r, got.g, got.b), std::tie(want.u, want.v, want.r, want.g, want.b))
                    << "pixel " << x << "," << y;
                console++;
            }
        }
        EXPECT_EQ((int32_t)pixels.size(), console);
    }
}

TEST_F(GpuCorrectRuns, ReferencePixelsDrawTheSamePixelsAndFlushAtTheSamePoints)
{
    struct Outcome {
        std::map<std::pair<int32_t, int32_t>, std::tuple<int32_t, int32_t, int32_t>> pixels;
        int flushes;
        int32_t countedVertices, countedIndices;
        size_t widest;
    };
    auto draw = [&](bool reference, int32_t prefill) {
        if (reference) {
            UseReferencePixels();
        }
        const int dropped = DroppedBatches();
        Prefill(prefill);
        Outcome out = {};
        std::vector<QueuedRun> all;
        // own: the vertices the primitive queues before its runs.
        auto collect = [&](int32_t own, std::initializer_list<uint32_t> words) {
            const int32_t before = g_batch.nVertices;
            const int flushesBefore = DroppedBatches();
            Push(words);
            // After a flush the batch holds only what followed it.
            const int32_t from = DroppedBatches() != flushesBefore ? 0 : before + own;
            for (const QueuedRun &run : RunsFrom(from)) {
                if (run.y >= 0) {
                    all.push_back(run);
                }
            }
        };
        // An integral quad and a 16 x 16 sprite, whose runs stand alone.
        collect(4, {0x2C808080, At(0, 0), 0x00000000, At(100, 0), 0x01000065, At(0, 4), 0x00000400, At(100, 4),
                    0x00000465});
        collect(0, {0x7C406080, At(200, 20), 0x00002010});
        for (const QueuedRun &run : all) {
            out.widest = std::max(out.widest, (size_t)run.width);
            for (int32_t j = 0; j < run.width; j++) {
                out.pixels[{run.x + j, run.y}] = {run.u + j, run.v, run.r};
            }
        }
        out.flushes = DroppedBatches() - dropped;
        out.countedVertices = g_batch.nVertices + g_batch.savedVertices;
        out.countedIndices = g_batch.nIndices + g_batch.savedIndices;
        return out;
    };
    for (int32_t prefill : {0, 1000, 1020}) {
        SCOPED_TRACE(::testing::Message() << "batch starting with " << prefill << " quads");
        unsetenv("TESK_REFERENCE_CORRECTION_PIXELS");
        Draw_ResetSwitchesForTests();
        const Outcome merged = draw(false, prefill);
        const Outcome single = draw(true, prefill);
        EXPECT_EQ(single.widest, 1u);
        EXPECT_GT(merged.widest, 1u);
        EXPECT_EQ(merged.flushes, single.flushes);
        EXPECT_EQ(merged.countedVertices, single.countedVertices);
        EXPECT_EQ(merged.countedIndices, single.countedIndices);
        EXPECT_EQ(merged.pixels.size(), single.pixels.size());
        EXPECT_TRUE(merged.pixels == single.pixels);
    }
}

TEST_F(GpuCorrectRuns, WholeScreenSpriteIsCountedPixelByPixel)
{
    // 256 x 240 from u 0: 240 runs of 256, standing for 61,440 single-pixel
    // quads, so the batch (1,024 quads) is flushed 60 times on the way.
    const int dropped = DroppedBatches();
    const uint64_t runsBefore = g_correctionCounters.runs;
    const uint64_t pixelsBefore = g_correctionCounters.pixels;
    ASSERT_EQ(Push({0x64808080, At(0, 0), 0x00000000, 0x00F00100}), 4);
    EXPECT_EQ(g_correctionCounters.pixels - pixelsBefore, 61440u);
    EXPECT_EQ(DroppedBatches() - dropped, 60);
    EXPECT_LE(g_correctionCounters.runs - runsBefore, 240u + 60u);
    EXPECT_LE(g_batch.nVertices + g_batch.savedVertices, kBatchMaxVertices);
    EXPECT_LE(g_batch.nIndices + g_batch.savedIndices, kBatchMaxIndices);
}

TEST_F(GpuCorrectRuns, MirroredAndTurnedSpriteQuadsMergeTheirPixelsIntoAFewRunsARow)
{
    // Raw 1:1 sprite quads at (0, 0), worked by hand: rows 0..h-1 hold
    // columns 0..w (both edges are the console's), row h the bottom-left
    // vertex alone; fewer than 1,024 pixels, so the batch is not flushed.
    // Each row's pixels become runs whose texel steps by (du, dv) a pixel:
    // the run's right vertices carry its first texel plus width x step. A
    // run stepping down stops before texel 0.
    struct Run {
        int32_t x, width, u, v, du, dv;
    };
    struct Case {
        const char *name;
        uint32_t uv[4]; // texture words of the four vertices
        int32_t w, h;
        std::vector<Run> row0; // the runs of row 0
        int32_t runs;          // in all
    };
    const Case cases[] = {
        // 32 x 16 mirrored: u 32 down to 1, then 0 alone.
        {"mirrored", {0x0020, 0x0000, 0x1020, 0x1000}, 32, 16, {{0, 32, 32, 0, -1, 0}, {32, 1, 0, 0, 0, 0}}, 33},
        // 32 x 16 turned: v 20 up to 52 along the row.
        {"turned", {0x140A, 0x340A, 0x141A, 0x341A}, 32, 16, {{0, 33, 10, 20, 0, 1}}, 17},
        // 40 x 8 from one texel column: u stays 5.
        {"one column", {0x0005, 0x0005, 0x0805, 0x0805}, 40, 8, {{0, 41, 5, 0, 0, 0}}, 9},
        // 30 x 4, two texels a pixel: single pixels.
        {"two texels a pixel", {0x0000, 0x003C, 0x0400, 0x043C}, 30, 4, {{0, 1, 0, 0, 0, 0}, {1, 1, 2, 0, 0, 0}},
         125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Draw_ResetBuffer();
        const uint32_t page = 0x0100u << 16;
        ASSERT_EQ(Push({0x2D000000, At(0, 0), c.uv[0], At(c.w, 0), page | c.uv[1], At(0, c.h), c.uv[2],
                        At(c.w, c.h), c.uv[3]}),
                  9);
        ASSERT_EQ(g_batch.nVertices, 4 + 4 * c.runs);
        EXPECT_EQ(g_batch.savedVertices, 4 * ((c.w + 1) * c.h + 1) - 4 * c.runs) << "counted pixel by pixel";
        for (size_t i = 0; i < c.row0.size(); i++) {
            const Run &want = c.row0[i];
            const BatchVertex *q = &g_batch.vertices[4 + 4 * i];
            EXPECT_EQ(q[0].x, want.x) << "run " << i;
            EXPECT_EQ(q[1].x - q[0].x, want.width) << "run " << i;
            EXPECT_EQ(q[0].y, 0);
            EXPECT_EQ(q[2].y, 1);
            const int32_t du = want.width > 1 ? want.du * want.width : 0;
            const int32_t dv = want.width > 1 ? want.dv * want.width : 0;
            for (int32_t k = 0; k < 4; k++) {
                EXPECT_EQ(q[k].u, (k & 1) ? want.u + du : want.u) << "run " << i << " vertex " << k;
                EXPECT_EQ(q[k].v, (k & 1) ? want.v + dv : want.v) << "run " << i << " vertex " << k;
            }
        }
    }
}

TEST_F(GpuCorrectRuns, DispatchTraceTimesTexturedQuadCorrections)
{
    setenv("TESK_GPU_DISPATCH_TRACE", "1", 1);
    Draw_ResetSwitchesForTests();
    g_dispatchProfile = DispatchProfile{};
    // A flat and a Gouraud textured quad are timed; an untextured quad and
    // a sprite are corrected but not timed.
    Push({0x2C808080, At(0, 0), 0x00000000, At(8, 0), 0x01000008, At(0, 8), 0x00000800, At(8, 8), 0x00000808});
    Push({0x3C808080, At(0, 0), 0x00000000, 0x00404040, At(8, 0), 0x01000008, 0x00202020, At(0, 8), 0x00000800,
          0x00101010, At(8, 8), 0x00000808});
    Push({0x28808080, At(0, 0), At(8, 0), At(0, 8), At(8, 8)});
    Push({0x74808080, At(20, 20), 0x00000000});
    unsetenv("TESK_GPU_DISPATCH_TRACE");
    EXPECT_EQ(g_dispatchProfile.correctionCalls, 2u);
    EXPECT_EQ(g_dispatchProfile.gouraudCalls, 1u);
    EXPECT_GE(g_dispatchProfile.correctionNs, g_dispatchProfile.gouraudNs);
    g_dispatchProfile = DispatchProfile{};
}

} // namespace
