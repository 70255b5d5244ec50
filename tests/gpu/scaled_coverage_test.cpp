// Coverage in the scaled render target on the software GPU driver. Console
// pixel (X, Y) is target block (f X .. f X + f - 1, f Y .. f Y + f - 1),
// whose first pixel samples the console pixel's centre, and faces that
// share an edge leave no target pixel between them uncovered. Pictures at
// scale 1 are worked by hand from the top-left fill rule on pixel centres.
#include "tests/gpu/gpu_test_kit.h"

#include <vector>

namespace {

using namespace zvgpu;

// Opaque untextured drawing reads back with the mask bit (alpha 1).
constexpr uint16_t kSky = 0x7D4B;
constexpr uint16_t kRed = 0x801F, kGreen = 0x83E0, kBlue = 0xFC00;
constexpr Colour kRedColour = {255, 0, 0}, kGreenColour = {0, 255, 0}, kBlueColour = {0, 0, 255};

// The area drawn in, in console pixels, at the origin of video memory.
constexpr int32_t kWidth = 48, kHeight = 16;

struct Tri {
    int16_t x[3], y[3];
    Colour colour;
};

// Sets the scale factor and puts 1 back after the test.
class ScaledCoverageTest : public GpuTest {
protected:
    void UseScale(int32_t factor)
    {
        g_gpu.setInternalRes = factor;
        ApplyPendingInternalRes();
        ASSERT_EQ(g_gpu.internalRes, factor);
        ASSERT_TRUE(factor == 1 || g_gpu.scaledVramRender != nullptr);
    }
    void TearDown() override
    {
        g_gpu.setInternalRes = 1;
        ApplyPendingInternalRes();
        GpuTest::TearDown();
    }
};

// Draws the faces over sky and reads the target pixels back (the native
// ones at factor 1).
std::vector<uint16_t> DrawOverSky(const std::vector<Tri> &tris, int32_t f)
{
    FillVram(0, 0, kWidth, kHeight, kSky);
    for (const Tri &t : tris) {
        PushTriangle(Vertex(t.x[0], t.y[0], t.colour), Vertex(t.x[1], t.y[1], t.colour),
                     Vertex(t.x[2], t.y[2], t.colour));
    }
    return f == 1 ? ReadVram(0, 0, kWidth, kHeight) : ReadScaledVram(0, 0, kWidth * f, kHeight * f);
}

// A console picture: sky, with rows of 'r', 'g', 'b' and '.' (sky) placed
// from (x, y) on.
std::vector<uint16_t> Picture(int32_t x, int32_t y, const std::vector<const char *> &rows)
{
    std::vector<uint16_t> pixels((size_t)kWidth * kHeight, kSky);
    for (size_t r = 0; r < rows.size(); r++) {
        for (int32_t i = 0; rows[r][i] != '\0'; i++) {
            const char c = rows[r][i];
            pixels[(y + r) * kWidth + x + i] = c == 'r' ? kRed : c == 'g' ? kGreen : c == 'b' ? kBlue : kSky;
        }
    }
    return pixels;
}

// Target pixels at factor f where the block's first pixel is not the
// console's pixel (the block is shifted or the console's rule is not kept).
int32_t ShiftedBlocks(const std::vector<uint16_t> &console, const std::vector<uint16_t> &target, int32_t f)
{
    int32_t count = 0;
    for (int32_t y = 0; y < kHeight; y++) {
        for (int32_t x = 0; x < kWidth; x++) {
            count += target[(size_t)(y * f) * kWidth * f + x * f] != console[(size_t)y * kWidth + x];
        }
    }
    return count;
}

// Target pixels at factor f whose sky-or-not differs from their console
// pixel's, anywhere in the block.
int32_t BlockMismatches(const std::vector<uint16_t> &console, const std::vector<uint16_t> &target, int32_t f)
{
    int32_t count = 0;
    for (int32_t y = 0; y < kHeight * f; y++) {
        for (int32_t x = 0; x < kWidth * f; x++) {
            const bool consoleSky = console[(size_t)(y / f) * kWidth + x / f] == kSky;
            count += consoleSky != (target[(size_t)y * kWidth * f + x] == kSky);
        }
    }
    return count;
}

// Sky target pixels between the first and the last drawn one of a row, for
// faces whose union is convex: a gap along a shared edge.
int32_t SkyInsideRows(const std::vector<uint16_t> &target, int32_t f)
{
    int32_t count = 0;
    for (int32_t y = 0; y < kHeight * f; y++) {
        const uint16_t *row = &target[(size_t)y * kWidth * f];
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < kWidth * f; x++) {
            if (row[x] != kSky) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        for (int32_t x = first + 1; first >= 0 && x < last; x++) {
            count += row[x] == kSky;
        }
    }
    return count;
}

struct PairCase {
    const char *name;
    std::vector<Tri> tris;
    int32_t x, y;                   // where the picture starts
    std::vector<const char *> rows; // the console's pixels, by hand
    bool rectangle;                 // the union is whole console pixels
};

// Two faces sharing an edge at factors 1 to 4. Along a shared edge a pixel
// centre on it goes to the face whose left or top edge it is.
TEST_F(ScaledCoverageTest, TwoFacesSharingAnEdgeCoverTheConsolesPixelsAtEveryScale)
{
    const PairCase cases[] = {
        // (4, 2) to (10, 7) drawn as a quad: (0, 1, 2) and (1, 3, 2),
        // split from (10, 2) to (4, 7), x = 10 - 1.2 (y - 2).
        {"quad split from top right",
         {{{4, 10, 4}, {2, 2, 7}, kRedColour}, {{10, 10, 4}, {2, 7, 7}, kGreenColour}},
         4,
         2,
         {"rrrrrr", "rrrrrg", "rrrrgg", "rrrggg", "rrgggg"},
         true},
        // (20, 3) to (23, 9) split from (20, 3) to (23, 9), x = 20 + (y - 3) / 2.
        {"quad split from top left",
         {{{20, 23, 23}, {3, 3, 9}, kBlueColour}, {{20, 23, 20}, {3, 9, 9}, kRedColour}},
         20,
         3,
         {"bbb", "rbb", "rbb", "rrb", "rrb", "rrr"},
         true},
        // A parallelogram (30, 4), (36, 4), (38, 8), (32, 8) split along
        // x = 36 - (y - 4); its left edge x = 30 + (y - 4) / 2, right edge
        // x = 36 + (y - 4) / 2; the bottom row is on an exclusive edge.
        {"parallelogram",
         {{{30, 36, 32}, {4, 4, 8}, kRedColour}, {{36, 38, 32}, {4, 8, 8}, kGreenColour}},
         30,
         4,
         {"rrrrrr..", ".rrrrgg.", ".rrrggg.", "..rggggg"},
         false},
    };
    for (const PairCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> console = Picture(c.x, c.y, c.rows);
        for (int32_t f : {1, 2, 3, 4}) {
            SCOPED_TRACE(f);
            UseScale(f);
            const std::vector<uint16_t> target = DrawOverSky(c.tris, f);
            if (f == 1) {
                EXPECT_TRUE(PixelsEqual(console, target, kWidth, kHeight));
                continue;
            }
            EXPECT_EQ(ShiftedBlocks(console, target, f), 0);
            EXPECT_EQ(SkyInsideRows(target, f), 0);
            if (c.rectangle) {
                EXPECT_EQ(BlockMismatches(console, target, f), 0);
            }
        }
    }
}

// Terrain towards the horizon: two rows of long thin faces whose corners
// step up and down by a pixel, sharing every edge. At factor 4 the band
// between the top corners' lowest row (6) and the bottom corners' highest
// (11) is drawn without a gap from the left edge at x = 0 up to the right
// edge at x = 47, exclusive.
TEST_F(ScaledCoverageTest, ThinFacesTowardsTheHorizonLeaveNoSkyAlongTheirSeams)
{
    const int16_t topX[] = {0, 11, 24, 35, 47}, topY[] = {5, 6, 5, 6, 5};
    const int16_t midX[] = {0, 14, 22, 39, 47}, midY[] = {8, 9, 8, 9, 8};
    const int16_t lowX[] = {0, 9, 27, 33, 47}, lowY[] = {12, 11, 12, 11, 12};
    const Colour kColours[] = {kRedColour, kGreenColour, kBlueColour};
    std::vector<Tri> tris;
    for (int32_t i = 0; i < 4; i++) {
        const int32_t n = i + 1;
        tris.push_back({{topX[i], topX[n], midX[i]}, {topY[i], topY[n], midY[i]}, kColours[tris.size() % 3]});
        tris.push_back({{topX[n], midX[n], midX[i]}, {topY[n], midY[n], midY[i]}, kColours[tris.size() % 3]});
        tris.push_back({{midX[i], midX[n], lowX[i]}, {midY[i], midY[n], lowY[i]}, kColours[tris.size() % 3]});
        tris.push_back({{midX[n], lowX[n], lowX[i]}, {midY[n], lowY[n], lowY[i]}, kColours[tris.size() % 3]});
    }
    UseScale(1);
    const std::vector<uint16_t> console = DrawOverSky(tris, 1);
    constexpr int32_t f = 4;
    UseScale(f);
    const std::vector<uint16_t> target = DrawOverSky(tris, f);
    int32_t sky = 0, outside = 0;
    for (int32_t y = 6 * f + 1; y < 11 * f; y++) {
        for (int32_t x = 0; x < kWidth * f; x++) {
            const bool drawn = target[(size_t)y * kWidth * f + x] != kSky;
            sky += x < 47 * f && !drawn;
            outside += x >= 47 * f && drawn;
        }
    }
    EXPECT_EQ(sky, 0) << "sky target pixels inside the band";
    EXPECT_EQ(outside, 0) << "drawn target pixels right of the faces";
    EXPECT_EQ(ShiftedBlocks(console, target, f), 0);
}

} // namespace
