// Opaque textured quads whose corrected pixels merge into runs, on the
// software GPU driver: mirrored and turned sprites, whose texel steps by -1
// or +1 in u or in v from pixel to pixel, and quads whose runs must split.
// Every console pixel must show the console's texel exactly, and the
// correction must queue a few quads a row. Expected pictures and counts are
// worked by hand from the console's rules: a quad's two triangles both
// cover their edges, so a W x H sprite quad holds rows 0..H-1 of W + 1
// pixels and its bottom-left vertex alone on row H; along a row the
// console's u starts at the left vertex's and steps by du/dx exactly.
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgpu;

constexpr uint32_t At(int32_t x, int32_t y)
{
    return (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF);
}

constexpr uint16_t kBackground = 0x0421;

// A sprite quad w x h whose texel moves by whole steps: (u0 + ui i + uj j,
// v0 + vi i + vj j) at column i, row j from its top-left vertex, before the
// texture window; its corners carry those of (0, 0), (w, 0), (0, h), (w, h).
struct QuadCase {
    const char *name;
    int32_t w, h;
    int32_t u0, ui, uj, v0, vi, vj;
    int32_t runs; // the correction's quads
};

void TexelOf(const QuadCase &c, int32_t i, int32_t j, int32_t *u, int32_t *v)
{
    *u = c.u0 + c.ui * i + c.uj * j;
    *v = c.v0 + c.vi * i + c.vj * j;
}

// The read-back window: x 0..287, y 300..355; quads at (20, 310).
constexpr int32_t kLeft = 0, kTop = 300, kWidth = 288, kHeight = 56;
constexpr int32_t kX = 20, kY = 310;

struct Window {
    uint32_t maskX, maskY, offsetX, offsetY;
};

// The console's texture window: (t AND NOT (mask x 8)) OR ((offset AND mask) x 8).
int32_t ThroughWindow(int32_t t, uint32_t mask, uint32_t offset)
{
    return (int32_t)(((uint32_t)t & ~(mask * 8)) | ((offset & mask) * 8)) & 255;
}

// What a raw quad shows of texel (u, v), the window applied.
using Shade = uint16_t (*)(int32_t u, int32_t v);

// The picture a sprite quad leaves: the console's pixels of its rows, the
// bottom-left vertex alone on row h, inside the area; the rest untouched.
std::vector<uint16_t> WantPicture(const QuadCase &c, Shade shade, const Window &window, int32_t areaLeft,
                                  int32_t areaRight)
{
    std::vector<uint16_t> want((size_t)kWidth * kHeight, kBackground);
    for (int32_t j = 0; j <= c.h; j++) {
        const int32_t last = j < c.h ? c.w : 0;
        for (int32_t i = 0; i <= last; i++) {
            const int32_t x = kX + i, y = kY + j;
            if (x < areaLeft || x > areaRight) {
                continue;
            }
            int32_t u, v;
            TexelOf(c, i, j, &u, &v);
            want[(size_t)(y - kTop) * kWidth + (x - kLeft)] =
                shade(ThroughWindow(u, window.maskX, window.offsetX), ThroughWindow(v, window.maskY, window.offsetY));
        }
    }
    return want;
}

const QuadCase kCases[] = {
    // u 64 at the left down to 0 at column 64: texels 64..1 are one run
    // stepping down, texel 0 a pixel alone (a run stepping down stops
    // before it): two a row and the vertex on row 32. The batch counts
    // 1,024 quads pixel by pixel, the quad's own first: its pixels 1,024
    // (row 15, column 48) and 2,048 (row 31, column 32) begin new batches
    // inside a run, which splits there.
    {"mirrored 64 x 32", 64, 32, 64, -1, 0, 0, 0, 1, 2 * 32 + 1 + 2},
    // Turned a quarter: v steps by one along the row, u by one a row; one
    // run a row.
    {"turned 32 x 16", 32, 16, 10, 0, 1, 20, 1, 0, 16 + 1},
    // Turned the other way: v steps down along the row from 60 to 28.
    {"turned back 32 x 16", 32, 16, 10, 0, 1, 60, -1, 0, 16 + 1},
    // One texel column stretched: u stays 5 along the row.
    {"one column 40 x 8", 40, 8, 5, 0, 0, 0, 0, 1, 8 + 1},
    // Two texels a pixel: no run holds two pixels.
    {"two texels a pixel 30 x 4", 30, 4, 0, 2, 0, 0, 0, 1, 4 * 31 + 1},
    // The page's width mirrored: texels 250..1 run down, 0 is alone.
    {"mirrored 250 x 2", 250, 2, 250, -1, 0, 0, 0, 1, 2 * 2 + 1},
    // Turned back across the page: v 255 down to 1 along the row, then 0.
    {"turned back 255 x 1", 255, 1, 7, 0, 1, 255, -1, 0, 2 + 1},
    // Mirrored from texel 20 into the left of the page: texels 20..1 run
    // down, 0 is alone.
    {"mirrored to texel 0, 20 x 4", 20, 4, 20, -1, 0, 0, 0, 1, 2 * 4 + 1},
};

class QuadRunsTest : public GpuTest {
protected:
    // Draws a case as a raw opaque quad (code 0x2D) at (kX, kY) on a
    // cleared window, its texels from the page and CLUT words given, and
    // reads it back; the correction's quads (a batch flushed on the way
    // holds only some of them).
    std::vector<uint16_t> Draw(const QuadCase &c, int32_t *runs, uint16_t page = PageWord(8, 0, 2),
                               uint16_t clut = 0)
    {
        uint32_t words[9] = {0x2D000000};
        for (int32_t i = 0; i < 4; i++) {
            const int32_t x = (i & 1) ? c.w : 0, y = (i & 2) ? c.h : 0;
            int32_t u, v;
            TexelOf(c, x, y, &u, &v);
            const uint32_t high = i == 0 ? clut : i == 1 ? page : 0;
            words[1 + 2 * i] = At(kX + x, kY + y);
            words[2 + 2 * i] = high << 16 | (uint32_t)(v << 8 | u);
        }
        FillVram(kLeft, kTop, kWidth, kHeight, kBackground);
        Draw_FlushBuffer();
        const uint64_t before = g_correctionCounters.runs;
        EXPECT_EQ(PushWords({words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7], words[8]}),
                  9);
        *runs = (int32_t)(g_correctionCounters.runs - before);
        return ReadVram(kLeft, kTop, kWidth, kHeight);
    }
};

TEST_F(QuadRunsTest, SpriteQuadsShowTheConsolesTexelsFromAFewRunsARow)
{
    LoadTexelPage();
    for (const QuadCase &c : kCases) {
        SCOPED_TRACE(c.name);
        int32_t runs = 0;
        const std::vector<uint16_t> got = Draw(c, &runs);
        EXPECT_EQ(runs, c.runs);
        EXPECT_TRUE(PixelsEqual(WantPicture(c, PageTexel, {0, 0, 0, 0}, 0, 1023), got, kWidth, kHeight, kLeft, kTop));
    }
}

TEST_F(QuadRunsTest, RunsKeepTheConsolesTexelsThroughATextureWindowAndTheAreasEdges)
{
    LoadTexelPage();
    // The window forces u's bit 5 on and clears v's bit 3, so a run's texels
    // jump back along the row (u 32 shows 32, u 31 shows 63); the area cuts
    // the rows at 30 and at 70.
    const Window window = {0x04, 0x01, 0x04, 0x00};
    Draw_SetTextureWindow(window.maskX, window.maskY, window.offsetX, window.offsetY);
    Draw_SetAreaStart(30, 0);
    Draw_SetAreaEnd(70, 511);
    for (const QuadCase &c : kCases) {
        SCOPED_TRACE(c.name);
        int32_t runs = 0;
        const std::vector<uint16_t> got = Draw(c, &runs);
        EXPECT_TRUE(PixelsEqual(WantPicture(c, PageTexel, window, 30, 70), got, kWidth, kHeight, kLeft, kTop));
    }
    // The mirrored quad's rows hold columns 10..50 inside the area, texels
    // 54 down to 14: one run each, and its pixel 1,024 (row 24, column 49)
    // begins a new batch.
    int32_t runs = 0;
    Draw(kCases[0], &runs);
    EXPECT_EQ(runs, 32 + 1);
    Draw_SetTextureWindow(0, 0, 0, 0);
}

// A 4-bit page at (640, 0) whose texel (u, v) is CLUT index (u + v) & 15,
// four texels a video-memory pixel from the low bits up, and its CLUT at
// (0, 480): a texel one off along a run shows the neighbouring entry.
uint16_t ClutEntry(int32_t index)
{
    return (uint16_t)(0x8000 | (index + 1) * 0x0421);
}

TEST_F(QuadRunsTest, FourBitQuadsRunThroughTheirClut)
{
    std::vector<uint16_t> page(64 * 256), clut(16);
    for (int32_t v = 0; v < 256; v++) {
        for (int32_t w = 0; w < 64; w++) {
            uint16_t word = 0;
            for (int32_t n = 0; n < 4; n++) {
                word = (uint16_t)(word | ((4 * w + n + v) & 15) << (4 * n));
            }
            page[(size_t)v * 64 + w] = word;
        }
    }
    for (int32_t i = 0; i < 16; i++) {
        clut[(size_t)i] = ClutEntry(i);
    }
    UploadVram(640, 0, 64, 256, page);
    UploadVram(0, 480, 16, 1, clut);
    for (const QuadCase &c : kCases) {
        SCOPED_TRACE(c.name);
        int32_t runs = 0;
        const std::vector<uint16_t> got = Draw(c, &runs, PageWord(10, 0, 0), ClutWord(0, 480));
        const Shade shade = [](int32_t u, int32_t v) { return ClutEntry((u + v) & 15); };
        EXPECT_TRUE(PixelsEqual(WantPicture(c, shade, {0, 0, 0, 0}, 0, 1023), got, kWidth, kHeight, kLeft, kTop));
    }
}

// At scale factor 2 console pixel p is target pixels 2p and 2p + 1, the
// second sampled half a pixel on: a run whose texel steps down would show
// the texel below there, so every target pixel must still show its console
// pixel's texel.
TEST_F(QuadRunsTest, AtScaleTwoEveryTargetPixelShowsItsConsolePixelsTexel)
{
    g_gpu.setInternalRes = 2;
    ApplyPendingInternalRes();
    ASSERT_EQ(g_gpu.internalRes, 2);
    ASSERT_NE(g_gpu.scaledVramRender, nullptr);
    LoadTexelPage();
    for (const QuadCase &c : kCases) {
        SCOPED_TRACE(c.name);
        int32_t runs = 0;
        Draw(c, &runs);
        const std::vector<uint16_t> native = WantPicture(c, PageTexel, {0, 0, 0, 0}, 0, 1023);
        const std::vector<uint16_t> got = ReadScaledVram(2 * kLeft, 2 * kTop, 2 * kWidth, 2 * kHeight);
        std::vector<uint16_t> want((size_t)4 * kWidth * kHeight);
        for (int32_t y = 0; y < 2 * kHeight; y++) {
            for (int32_t x = 0; x < 2 * kWidth; x++) {
                want[(size_t)y * 2 * kWidth + x] = native[(size_t)(y / 2) * kWidth + x / 2];
            }
        }
        EXPECT_TRUE(PixelsEqual(want, got, 2 * kWidth, 2 * kHeight, 2 * kLeft, 2 * kTop));
    }
    g_gpu.setInternalRes = 1;
    ApplyPendingInternalRes();
}

} // namespace
