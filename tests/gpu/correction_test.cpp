// Opaque quads and textured rectangles on the software GPU driver, with the
// pixel correction: every pixel of the console's spans holds the console's
// colour or texel, and nothing outside them changes except what the GPU's
// own rule draws. The console's spans and stepping come from the reference
// in tests/support, written from the console's rules.
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"
#include "tests/support/console_span_reference.h"

#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace zvgpu;

constexpr uint32_t At(int32_t x, int32_t y)
{
    // Packs a vertex word as the commands take it: y in the high half and x in the low half, each
    // cut to 11 bits, so At(-1, 0) gives 0x7FF.
    return (uint32_t)(y & 0x7FF) << 16 | (uint32_t)(x & 0x7FF);
}

// A 15-bit texture of distinct texels, none 0x0000 and none with the top
// bit, at page (12, 1): video memory (768, 256), texels 0..127 both ways.
constexpr int32_t kPageX = 12, kPageY = 1, kTextureSize = 128;
constexpr int32_t kTextureLeft = kPageX * 64, kTextureTop = kPageY * 256;

std::vector<uint16_t> Texels(void)
{
    std::vector<uint16_t> texels((size_t)kTextureSize * kTextureSize);
    for (int32_t v = 0; v < kTextureSize; v++) {
        for (int32_t u = 0; u < kTextureSize; u++) {
            // Red is u & 31 and green is v & 31. Blue is 16 plus the 32 x 32 tile index (u >> 5) +
            // 4 * (v >> 5), so it is never 0 and never reaches the top bit. For example, texel
            // (33, 70) is 1 | 6 << 5 | 25 << 10.
            texels[(size_t)v * kTextureSize + u] =
                (uint16_t)((u & 31) | (v & 31) << 5 | ((u >> 5) + (v >> 5) * 4 + 16) << 10);
        }
    }
    return texels;
}

// kClasses sizes kClassNames, and the test cycles through the kinds by cell index modulo kClasses.
enum QuadClass { kFlat, kGouraud, kTexturedFlat, kTexturedIntegral, kTexturedGouraud, kSprite, kClasses };
const char *const kClassNames[kClasses] = {"flat",          "Gouraud",          "textured flat",
                                           "textured integral", "textured Gouraud", "sprite"};

struct Corner {
    int32_t x, y, u, v;
    // A 24-bit colour with red in the lowest byte, the layout of a command's colour word.
    uint32_t colour;
};

// One cell's primitive: its words and its vertices as the batch holds them.
struct CellPrimitive {
    QuadClass kind;
    std::vector<uint64_t> words;
    BatchVertex vertex[4];
    // Set only for sprites; quads leave them 0 from p = {}.
    int32_t width, height; // sprites
};

// Textured levels stay within 96..160 around the neutral 128. Untextured levels start at 24, so
// each 5-bit channel is at least 3.
uint32_t RandomColour(std::mt19937 &random, bool textured)
{
    if (textured) {
        std::uniform_int_distribution<uint32_t> level(96, 160);
        return level(random) | level(random) << 8 | level(random) << 16;
    }
    std::uniform_int_distribution<uint32_t> level(24, 255);
    return level(random) | level(random) << 8 | level(random) << 16;
}

CellPrimitive MakePrimitive(QuadClass kind, std::mt19937 &random, int32_t cellX, int32_t cellY)
{
    // Sprites are 1..36 pixels each way. Other quads are 10..45 with corners pulled in by 0..4.
    // The offset 2 keeps every shape inside its 48-pixel cell, since 2 + 45 = 47.
    std::uniform_int_distribution<int32_t> jitter(0, 4), size(1, 36), texel(0, kTextureSize - 1);
    CellPrimitive p = {};
    p.kind = kind;
    const bool textured = kind >= kTexturedFlat;
    const bool gouraud = kind == kGouraud || kind == kTexturedGouraud;
    const uint16_t page = PageWord(kPageX, kPageY, 2);
    Corner c[4];
    if (kind == kSprite) {
        p.width = size(random);
        p.height = size(random);
        // The texel origin is picked so the whole sprite stays within the 128 texels.
        const int32_t u = std::uniform_int_distribution<int32_t>(0, kTextureSize - p.width)(random);
        const int32_t v = std::uniform_int_distribution<int32_t>(0, kTextureSize - p.height)(random);
        const uint32_t colour = RandomColour(random, true);
        // Command 0x64 carries the colour, then the position, then v << 8 | u with the CLUT half
        // left 0, then height << 16 | width. The page is not among these words; the tests set it
        // beforehand with Draw_SetTexpageMode.
        p.words = {0x64000000u | colour, At(cellX + 2, cellY + 2), (uint32_t)(v << 8 | u),
                   (uint32_t)(p.height << 16 | p.width)};
        BatchVertex &corner = p.vertex[0];
        corner = TexturedVertex((int16_t)(cellX + 2), (int16_t)(cellY + 2), (uint16_t)u, (uint16_t)v, 0, page,
                                {(uint8_t)colour, (uint8_t)(colour >> 8), (uint8_t)(colour >> 16)});
        return p;
    }
    if (kind == kTexturedIntegral) {
        // An axis-aligned quad whose texels step by one, either way, along
        // x or along y.
        const int32_t w = size(random), h = size(random);
        const int32_t span = w > h ? w : h;
        // The texel run is the larger side, so a swapped or flipped corner still ends inside the
        // texture: u0 + span is at most 127.
        const int32_t u0 = std::uniform_int_distribution<int32_t>(0, kTextureSize - 1 - span)(random);
        const int32_t v0 = std::uniform_int_distribution<int32_t>(0, kTextureSize - 1 - span)(random);
        const bool flipU = random() & 1, flipV = random() & 1, swap = random() & 1;
        for (int i = 0; i < 4; i++) {
            // Bit 0 of i picks the right edge and bit 1 the bottom, giving the order top-left,
            // top-right, bottom-left, bottom-right that triangles (0,1,2) and (1,2,3) split.
            const int32_t dx = (i & 1) ? w : 0, dy = (i & 2) ? h : 0;
            int32_t du = swap ? dy : dx, dv = swap ? dx : dy;
            du = flipU ? span - du : du;
            dv = flipV ? span - dv : dv;
            c[i] = {cellX + 2 + dx, cellY + 2 + dy, u0 + du, v0 + dv, 0};
        }
    } else {
        // A rectangle of 10 to 45 pixels with each corner moved inward by up
        // to 4: a convex quad, as the game's are.
        const int32_t w = size(random) + 9, h = size(random) + 9;
        for (int i = 0; i < 4; i++) {
            c[i] = {cellX + 2 + ((i & 1) ? w - jitter(random) : jitter(random)),
                    cellY + 2 + ((i & 2) ? h - jitter(random) : jitter(random)), texel(random), texel(random), 0};
        }
    }
    for (int i = 0; i < 4; i++) {
        // Flat quads repeat corner 0's colour at every corner; Gouraud quads draw a colour for
        // each.
        c[i].colour = (i == 0 || gouraud) ? RandomColour(random, textured) : c[0].colour;
    }
    // 0x28 is an opaque four-corner polygon, 0x04 adds texel words and 0x10 adds per-corner
    // colours, so textured Gouraud is 0x3C.
    const uint32_t code = 0x28u | (textured ? 0x04u : 0u) | (gouraud ? 0x10u : 0u);
    p.words.push_back(code << 24 | c[0].colour);
    for (int i = 0; i < 4; i++) {
        if (i > 0 && gouraud) {
            p.words.push_back(c[i].colour);
        }
        p.words.push_back(At(c[i].x, c[i].y));
        if (textured) {
            // Only the second corner's texel word carries the page in its top half. The first
            // corner's top half, the CLUT, stays 0 for 15-bit texels.
            const uint32_t high = i == 1 ? page : 0;
            p.words.push_back(high << 16 | (uint32_t)(c[i].v << 8 | c[i].u));
        }
        const Colour colour = {(uint8_t)c[i].colour, (uint8_t)(c[i].colour >> 8), (uint8_t)(c[i].colour >> 16)};
        p.vertex[i] = textured ? TexturedVertex((int16_t)c[i].x, (int16_t)c[i].y, (uint16_t)c[i].u,
                                                (uint16_t)c[i].v, 0, page, colour)
                               : Untextured(Vertex((int16_t)c[i].x, (int16_t)c[i].y, colour));
    }
    return p;
}

bool Close(uint16_t a, uint16_t b)
{
    // Lets each channel differ from the reference by one 5-bit step, which only Gouraud cells use;
    // the mask bit must match exactly.
    for (int c = 0; c < 3; c++) {
        const int d = (int)((a >> (5 * c)) & 31) - (int)((b >> (5 * c)) & 31);
        if (d < -1 || d > 1) {
            return false;
        }
    }
    return (a & 0x8000) == (b & 0x8000);
}

// Checks one cell; returns a description of the first faults.
std::string CheckCell(const CellPrimitive &p, const RefVram &ref, const std::vector<uint16_t> &pixels,
                      int32_t cellX, int32_t cellY, int32_t cell)
{
    std::string faults;
    int count = 0;
    const BatchVertex *q = p.vertex;
    for (int32_t y = cellY; y < cellY + cell; y++) {
        for (int32_t x = cellX; x < cellX + cell; x++) {
            const uint16_t got = pixels[(size_t)(y - cellY) * cell + (x - cellX)];
            RefTexelColour console = {};
            bool inside;
            bool gpuCovers = false;
            if (p.kind == kSprite) {
                const int32_t left = q[0].x, top = q[0].y;
                inside = x >= left && x < left + p.width && y >= top && y < top + p.height;
                // A sprite's texel steps by one per pixel from its corner, in the corner's colour.
                console = {q[0].u + x - left, q[0].v + y - top, q[0].r, q[0].g, q[0].b};
            } else {
                RefTexelColour a, b;
                // The quad is split as the batch holds it. Where both triangles claim a pixel, the
                // second one's texel and colour are taken.
                const bool inA = RefConsolePixel(&q[0], &q[1], &q[2], 0, 0, x, y, &a);
                const bool inB = RefConsolePixel(&q[1], &q[2], &q[3], 0, 0, x, y, &b);
                inside = inA || inB;
                console = inB ? b : a;
                const int32_t xa[3] = {q[0].x, q[1].x, q[2].x}, ya[3] = {q[0].y, q[1].y, q[2].y};
                const int32_t xb[3] = {q[1].x, q[2].x, q[3].x}, yb[3] = {q[1].y, q[2].y, q[3].y};
                // A pixel outside the console's span may still be drawn if the GPU's own top-left
                // rule covers it, so only pixels that neither rule covers count as faults.
                gpuCovers = RefCovers(xa, ya, x, y) || RefCovers(xb, yb, x, y);
            }
            std::string fault;
            if (inside) {
                // The wanted pixel is corner 0 shaded over 0, with the console's interpolated
                // colour and the texel the console samples.
                BatchVertex shade = q[0];
                shade.r = (uint8_t)console.r;
                shade.g = (uint8_t)console.g;
                shade.b = (uint8_t)console.b;
                const bool textured = !(shade.tpage & kTexWordUntextured);
                const uint16_t want =
                    RefShade(0, shade, textured ? RefTexel(ref, shade, console.u, console.v) : 0, x, y);
                if (p.kind == kTexturedGouraud) {
                    // The GPU's own interpolated texels stand inside.
                    if (got == 0) {
                        fault = "console pixel not drawn";
                    }
                } else if (p.kind == kGouraud ? !Close(got, want) : got != want) {
                    char text[64];
                    snprintf(text, sizeof(text), "want %04X got %04X", want, got);
                    fault = text;
                }
            } else if (got != 0 && !gpuCovers) {
                fault = "drawn outside the console's span and the GPU's rule";
            }
            // Every fault is counted, but only the first four are described.
            if (!fault.empty() && ++count <= 4) {
                faults += "\n  " + std::string(kClassNames[p.kind]) + " pixel (" + std::to_string(x) + "," +
                          std::to_string(y) + "): " + fault;
            }
        }
    }
    if (count > 0) {
        char vertices[200];
        snprintf(vertices, sizeof(vertices), " [quad (%d,%d %u,%u) (%d,%d %u,%u) (%d,%d %u,%u) (%d,%d %u,%u)]", q[0].x,
                 q[0].y, q[0].u, q[0].v, q[1].x, q[1].y, q[1].u, q[1].v, q[2].x, q[2].y, q[2].u, q[2].v, q[3].x,
                 q[3].y, q[3].u, q[3].v);
        faults += vertices + std::string(" ") + std::to_string(count) + " faults";
    }
    return faults;
}

TEST_F(GpuTest, RandomOpaqueQuadsCoverTheConsolesPixels)
{
    RefVram ref;
    LoadBoth(ref, kTextureLeft, kTextureTop, kTextureSize, kTextureSize, Texels());
    Draw_SetTexpageMode(PageWord(kPageX, kPageY, 2)); // the sprites' page
    // 16 x 5 = 80 cells of 48 pixels fill a 768 x 240 area, so each class appears about 13 times a
    // round.
    constexpr int32_t kCell = 48, kColumns = 16, kRows = 5;
    std::mt19937 random(4242);
    int failures = 0;
    std::string report;
    for (int round = 0; round < 5; round++) {
        // Cleared to 0 each round, because CheckCell takes any nonzero pixel as drawn.
        FillVram(0, 0, kColumns * kCell, kRows * kCell, 0);
        std::vector<CellPrimitive> cells;
        for (int32_t i = 0; i < kColumns * kRows; i++) {
            const QuadClass kind = (QuadClass)(i % kClasses);
            cells.push_back(MakePrimitive(kind, random, (i % kColumns) * kCell, (i / kColumns) * kCell));
            const std::vector<uint64_t> &words = cells.back().words;
            ASSERT_EQ(Draw_PushPrim(words.data(), (int)words.size()), (int)words.size());
        }
        // Read back once, then each cell is copied out of the 768-wide picture.
        const std::vector<uint16_t> all = ReadVram(0, 0, kColumns * kCell, kRows * kCell);
        for (int32_t i = 0; i < kColumns * kRows; i++) {
            const int32_t cellX = (i % kColumns) * kCell, cellY = (i / kColumns) * kCell;
            std::vector<uint16_t> pixels((size_t)kCell * kCell);
            for (int32_t y = 0; y < kCell; y++) {
                for (int32_t x = 0; x < kCell; x++) {
                    pixels[(size_t)y * kCell + x] = all[(size_t)(cellY + y) * (kColumns * kCell) + cellX + x];
                }
            }
            const std::string faults = CheckCell(cells[(size_t)i], ref, pixels, cellX, cellY, kCell);
            if (!faults.empty()) {
                failures++;
                // Every failing cell is counted, but only the first six are reported.
                if (failures <= 6) {
                    report += faults;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << report;
}

TEST_F(GpuTest, FourByFourFlatQuadDrawsTheConsolesTwentyOnePixels)
{
    // The corners are (0,0), (4,0), (0,4) and (4,4). The GPU fills the 16 pixels 0..3 each way,
    // and the console's spans add five more, including (0, 4).
    ASSERT_EQ(PushWords({0x28FFFFFF, At(0, 0), At(4, 0), At(0, 4), At(4, 4)}), 5);
    const std::vector<uint16_t> pixels = ReadVram(0, 0, 8, 8);
    int drawn = 0;
    for (uint16_t pixel : pixels) {
        drawn += pixel != 0;
    }
    EXPECT_EQ(drawn, 21) << "the GPU alone draws 16";
    EXPECT_NE(pixels[4 * 8 + 0], 0) << "(0, 4), the bottom vertex of triangle A";
    EXPECT_EQ(pixels[4 * 8 + 1], 0);

    // A semi-transparent quad is not corrected: the GPU's 4 x 4 alone.
    FillVram(0, 0, 8, 8, 0);
    // 0x2A is the same quad with the semi-transparent bit set.
    ASSERT_EQ(PushWords({0x2AFFFFFF, At(0, 0), At(4, 0), At(0, 4), At(4, 4)}), 5);
    drawn = 0;
    for (uint16_t pixel : ReadVram(0, 0, 8, 8)) {
        drawn += pixel != 0;
    }
    EXPECT_EQ(drawn, 16);
}

TEST_F(GpuTest, ReferencePixelsLeaveTheSameVideoMemory)
{
    RefVram ref;
    LoadBoth(ref, kTextureLeft, kTextureTop, kTextureSize, kTextureSize, Texels());
    // Each call redraws the same 20 cells from seed 77, alternating textured integral quads and
    // sprites.
    auto drawAll = [&]() {
        Draw_SetTexpageMode(PageWord(kPageX, kPageY, 2));
        FillVram(0, 0, 512, 128, 0);
        std::mt19937 random(77);
        for (int32_t i = 0; i < 20; i++) {
            const QuadClass kind = i % 2 ? kSprite : kTexturedIntegral;
            const CellPrimitive p = MakePrimitive(kind, random, (i % 10) * 48, (i / 10) * 48);
            EXPECT_EQ(Draw_PushPrim(p.words.data(), (int)p.words.size()), (int)p.words.size());
        }
        // A sprite across u 255: its texels go on from 0 both ways.
        EXPECT_EQ(PushWords({0x64808080, At(0, 100), 0x000000F0, 0x00040030}), 4);
        return ReadVram(0, 0, 512, 128);
    };
    const uint64_t runsBefore = g_correctionCounters.runs;
    const std::vector<uint16_t> merged = drawAll();
    const uint64_t mergedRuns = g_correctionCounters.runs - runsBefore;
    // The same drawing is repeated with the reference per-pixel correction switched on. Resetting
    // the switches makes the variable take effect, and unsetting it with a second reset restores
    // the default for later tests.
    setenv("TESK_REFERENCE_CORRECTION_PIXELS", "1", 1);
    Draw_ResetSwitchesForTests();
    const std::vector<uint16_t> single = drawAll();
    // Counts only the second run's corrections, by taking away the first run's from the running
    // total.
    const uint64_t singleRuns = g_correctionCounters.runs - runsBefore - mergedRuns;
    unsetenv("TESK_REFERENCE_CORRECTION_PIXELS");
    Draw_ResetSwitchesForTests();
    EXPECT_TRUE(PixelsEqual(single, merged, 512, 128));
    EXPECT_GT(singleRuns, 2 * mergedRuns) << "merged runs stand for many pixels";
}

} // namespace
