// Semi-transparency against the console's integer rules on 5-bit channels,
// for every (background, source) pair of levels in every mode, and for the
// same primitive drawn eight times over its own result.
#include "tests/gpu/console_reference.h"
#include "tests/gpu/gpu_test_kit.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

using namespace zvgpu;

// The console's rules: B and F are 5-bit levels.
int ConsoleBlend(int b, int f, int mode)
{
    int value = mode == 0 ? (b + f) >> 1 : mode == 1 ? b + f : mode == 2 ? b - f : b + (f >> 2);
    return value < 0 ? 0 : value > 31 ? 31 : value;
}

// Pixel (f, b) of the 32 x 32 test block: each channel takes the pair
// through a different permutation, so every channel sees all 1,024 pairs.
int Background(int channel, int f, int b)
{
    (void)f;
    return channel == 0 ? b : channel == 1 ? 31 - b : (b + 11) % 32;
}
int Source(int channel, int f, int b)
{
    (void)b;
    return channel == 0 ? f : channel == 1 ? 31 - f : (f + 7) % 32;
}
uint16_t Levels(int r, int g, int b)
{
    return (uint16_t)(r | g << 5 | b << 10);
}

struct BlendCheck {
    int differing = 0;
    int worst = 0;
    std::string first;
};

// Compares the block with the console's result after `draws` draws.
BlendCheck CheckBlock(const std::vector<uint16_t> &actual, int mode, int draws)
{
    BlendCheck check;
    for (int b = 0; b < 32; b++) {
        for (int f = 0; f < 32; f++) {
            uint16_t got = actual[(size_t)b * 32 + f];
            bool bad = (got & 0x8000) != (mode == 0 ? 0x8000 : 0);
            for (int c = 0; c < 3; c++) {
                int expected = Background(c, f, b);
                for (int n = 0; n < draws; n++) {
                    expected = ConsoleBlend(expected, Source(c, f, b), mode);
                }
                int diff = abs(((got >> (5 * c)) & 31) - expected);
                check.worst = diff > check.worst ? diff : check.worst;
                bad = bad || diff != 0;
            }
            if (bad && check.differing++ == 0) {
                char text[64];
                snprintf(text, sizeof(text), "B row %d, F column %d: got 0x%04X", b, f, got);
                check.first = text;
            }
        }
    }
    return check;
}

void LoadBackground(int32_t x, int32_t y)
{
    std::vector<uint16_t> block(32 * 32);
    for (int b = 0; b < 32; b++) {
        for (int f = 0; f < 32; f++) {
            block[(size_t)b * 32 + f] = Levels(Background(0, f, b), Background(1, f, b), Background(2, f, b));
        }
    }
    UploadVram(x, y, 32, 32, block);
}

// The source as semi-transparent texels of a 15-bit page at (512, 256),
// drawn at colour 128 so the texel level is the source level.
void LoadSourceTexture(void)
{
    std::vector<uint16_t> texels(32 * 32);
    for (int b = 0; b < 32; b++) {
        for (int f = 0; f < 32; f++) {
            texels[(size_t)b * 32 + f] =
                (uint16_t)(0x8000 | Levels(Source(0, f, b), Source(1, f, b), Source(2, f, b)));
        }
    }
    UploadVram(512, 256, 32, 32, texels);
}

void DrawTextured(int16_t x, int16_t y, int mode)
{
    PushRect(Semi(TexturedVertex(x, y, 0, 0, 0, PageWord(8, 1, 2, mode))), 32, 32);
}

// Untextured: one column per source level, its 8-bit colour with low bits
// set that the console drops.
void DrawUntextured(int16_t x, int16_t y, int mode)
{
    for (int f = 0; f < 32; f++) {
        Colour colour = {(uint8_t)(Source(0, f, 0) * 8 + f % 8), (uint8_t)(Source(1, f, 0) * 8 + 7),
                         (uint8_t)(Source(2, f, 0) * 8 + 3)};
        PushRect(Semi(Untextured(Vertex((int16_t)(x + f), y, colour), PageWord(0, 0, 0, mode))), 1, 32);
    }
}

TEST_F(GpuTest, EverySemiTransparencyPairGivesTheConsolesResult)
{
    LoadSourceTexture();
    for (int mode = 0; mode < 4; mode++) {
        int16_t x = (int16_t)(mode * 64);
        LoadBackground(x, 0);
        LoadBackground(x + 32, 0);
        DrawTextured(x, 0, mode);
        DrawUntextured((int16_t)(x + 32), 0, mode);
        for (int16_t column : {x, (int16_t)(x + 32)}) {
            BlendCheck check = CheckBlock(ReadVram(column, 0, 32, 32), mode, 1);
            EXPECT_EQ(check.differing, 0) << "mode " << mode << (column == x ? " textured" : " untextured")
                                          << ", first " << check.first;
        }
    }
}

TEST_F(GpuTest, SemiTransparencyExamplesFromTheConsole)
{
    struct Case {
        const char *what;
        int mode;
        uint16_t background, source;
        int draws;
        uint16_t expected;
    };
    const Case cases[] = {
        {"average of 0 and 5 is 2", 0, 0x0000, Levels(5, 5, 5), 1, (uint16_t)(0x8000 | Levels(2, 2, 2))},
        {"quarter of 3 adds nothing, eight times", 3, 0x0000, Levels(3, 3, 3), 8, 0x0000},
        {"quarter of 7 adds 1 per draw", 3, 0x0000, Levels(7, 7, 7), 8, Levels(8, 8, 8)},
        {"subtraction stops at 0", 2, Levels(9, 20, 31), Levels(10, 10, 10), 1, Levels(0, 10, 21)},
        {"addition stops at 31", 1, Levels(30, 1, 16), Levels(2, 2, 15), 1, Levels(31, 3, 31)},
    };
    for (const Case &c : cases) {
        FillVram(0, 0, 8, 8, c.background);
        FillVram(512, 256, 8, 8, (uint16_t)(0x8000 | c.source));
        for (int n = 0; n < c.draws; n++) {
            DrawTextured(0, 0, c.mode);
            Draw_FlushBuffer();
        }
        EXPECT_EQ(ReadVram(3, 3, 1, 1)[0], c.expected) << c.what;
    }
}

// Repeated draws: the blend works on the stored 8-bit value, which it
// leaves off the exact level by a fraction, so errors could build up. Modes
// 1 to 3 add whole stored levels and stay exact for eight draws. The average
// mode converges to one level, where the console keeps F or F - 1 depending
// on the side it comes from: there the result may be one level off, never
// more.
TEST_F(GpuTest, EightRepeatedSemiTransparentDrawsStayWithinTheirBound)
{
    LoadSourceTexture();
    for (int mode = 0; mode < 4; mode++) {
        int16_t x = (int16_t)(mode * 32);
        LoadBackground(x, 0);
        for (int draws = 1; draws <= 8; draws++) {
            DrawTextured(x, 0, mode);
            BlendCheck check = CheckBlock(ReadVram(x, 0, 32, 32), mode, draws);
            if (mode == 0 && draws > 1) {
                EXPECT_LE(check.worst, 1) << "mode 0 after " << draws << " draws, first " << check.first;
            } else {
                EXPECT_EQ(check.differing, 0) << "mode " << mode << " after " << draws << " draws, first "
                                              << check.first;
            }
        }
    }
}

// Backgrounds that hold an 8-bit colour (fills, opaque untextured colours)
// lie off the stored levels, so the blend may cross into the neighbouring
// level: the result is then one level off the console's, never more.
TEST_F(GpuTest, SemiTransparencyOverEightBitBackgroundsIsAtMostOneLevelOff)
{
    std::vector<uint16_t> texels(256 * 32);
    for (int f = 0; f < 32; f++) {
        for (int x = 0; x < 256; x++) {
            texels[(size_t)f * 256 + x] = (uint16_t)(0x8000 | Levels(f, f, f));
        }
    }
    UploadVram(512, 256, 256, 32, texels);
    for (int mode = 0; mode < 4; mode++) {
        for (int16_t v = 0; v < 256; v++) {
            PushRect(Vertex(v, 0, {(uint8_t)v, (uint8_t)v, (uint8_t)v}), 1, 32);
        }
        std::vector<uint16_t> background = ReadVram(0, 0, 256, 32);
        PushRect(Semi(TexturedVertex(0, 0, 0, 0, 0, PageWord(8, 1, 2, mode))), 256, 32);
        std::vector<uint16_t> blended = ReadVram(0, 0, 256, 32);
        int worst = 0;
        for (size_t i = 0; i < blended.size(); i++) {
            int f = (int)(i / 256);
            for (int c = 0; c < 3; c++) {
                int expected = ConsoleBlend((background[i] >> (5 * c)) & 31, f, mode);
                int diff = abs(((blended[i] >> (5 * c)) & 31) - expected);
                worst = diff > worst ? diff : worst;
            }
        }
        EXPECT_LE(worst, 1) << "mode " << mode;
    }
}

// Textured subtractive quads with opaque and semi-transparent texels share
// one run of two draws however they overlap, and come out as if drawn one by
// one: an opaque texel replaces what the quads before it left, a
// semi-transparent one subtracts from it. Other primitives between them end
// the run. The same holds at a scale factor of 2.
TEST_F(GpuTest, OverlappingSubtractiveQuadsDrawAsQueued)
{
    std::vector<uint16_t> texture(16 * 16);
    for (size_t i = 0; i < texture.size(); i++) {
        texture[i] = (i + i / 16) % 3 == 0 ? (uint16_t)(0x8000 | Levels(3, 5, 7))
                                           : (uint16_t)Levels((int)(i % 32), (int)(i / 8 % 32), 16);
    }
    const uint16_t subtract = PageWord(8, 0, 2, kSemiModeSubtract);
    auto draw = [&](RefVram *ref) {
        FillVram(0, 0, 96, 64, Levels(20, 25, 30));
        UploadVram(512, 0, 16, 16, texture);
        if (ref != nullptr) {
            *ref = RefVram();
            LoadBoth(*ref, 0, 0, 96, 64, std::vector<uint16_t>(96 * 64, Levels(20, 25, 30)));
            LoadBoth(*ref, 512, 0, 16, 16, texture);
        }
        uint32_t state = 99;
        for (int q = 0; q < 40; q++) {
            state = state * 1664525u + 1013904223u;
            int16_t x = (int16_t)(state >> 8 & 63), y = (int16_t)(state >> 16 & 47);
            Colour colour = {(uint8_t)(64 + (state >> 24)), 128, (uint8_t)(255 - (state >> 24))};
            BatchVertex corner = Semi(TexturedVertex(x, y, (uint16_t)(q % 3), 0, 0, subtract, colour));
            if (q % 13 == 12) {
                // An additive quad between subtractive ones.
                corner.tpage = PageWord(8, 0, 2, 1);
            }
            PushRect(corner, 16, 16);
            if (ref != nullptr) {
                RefRect(*ref, corner, 16, 16);
            }
        }
        static DrawStep steps[kMaxDrawSteps];
        EXPECT_EQ(PlanBatchRuns(g_batch.vertices, g_batch.nVertices, g_batch.indices, g_batch.nIndices, steps), 11)
            << "four subtractive runs of two draws, three additive draws between them";
        return ReadVram(0, 0, 96, 64);
    };
    RefVram ref;
    std::vector<uint16_t> native = draw(&ref);
    EXPECT_TRUE(PixelsEqual(ref.rect(0, 0, 96, 64), native, 96, 64));
    g_gpu.setInternalRes = 2;
    ApplyPendingInternalRes();
    ASSERT_EQ(g_gpu.internalRes, 2);
    EXPECT_TRUE(PixelsEqual(native, draw(nullptr), 96, 64)) << "scale factor 2";
}

} // namespace
