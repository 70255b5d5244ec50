// The movie decoder: VLC codes worked by hand from MPEG-1's coefficient
// table, the frame end and output limit, DC-only macroblocks whose colours
// follow from the conversion formulas, the transform against a plain 2-D
// sum, and the pixel drain with its callbacks.
#include "tesk/src/tesk/libpress.h"
#include "tesk/src/tesk/libpress_local.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Bits written top bit first into 16-bit little-endian words, behind the
// 8-byte frame header.
struct FrameBits {
    std::vector<uint8_t> data;
    int bit = 0;
    uint16_t word = 0;

    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; i--) {
            word = (uint16_t)(word | ((value >> i) & 1) << (15 - bit));
            if (++bit == 16) {
                data.push_back((uint8_t)word);
                data.push_back((uint8_t)(word >> 8));
                word = 0;
                bit = 0;
            }
        }
    }
    void PutText(const std::string &bits)
    {
        for (char c : bits) {
            if (c == '0' || c == '1') {
                Put((uint32_t)(c - '0'), 1);
            }
        }
    }
    // The frame: header, these bits, the end marker and padding to 32 bits.
    std::vector<uint8_t> Frame(uint32_t scale, bool endMarker = true)
    {
        if (endMarker) {
            Put(0x1FF, 10);
        }
        while (bit != 0 || data.size() % 4 != 0) {
            Put(0, 1);
        }
        std::vector<uint8_t> frame(8 + data.size());
        uint32_t words = (uint32_t)(data.size() / 4);
        frame[0] = (uint8_t)words;
        frame[1] = (uint8_t)(words >> 8);
        frame[2] = 0x00;
        frame[3] = 0x38;
        frame[4] = (uint8_t)scale;
        frame[6] = 2;
        memcpy(frame.data() + 8, data.data(), data.size());
        return frame;
    }
};

int g_inCalls;
int g_outCalls;
void CountIn(void)
{
    g_inCalls++;
}
void CountOut(void)
{
    g_outCalls++;
}

class MovieDecoder : public testing::Test {
protected:
    DecDctEnv saved;
    void SetUp() override
    {
        DecDCTGetEnv(&saved);
        DecDCTReset(0);
        g_inCalls = 0;
        g_outCalls = 0;
    }
    void TearDown() override
    {
        DecDCTPutEnv(&saved);
        DecDCTvlcSize(0);
        DecDCTinCallback(nullptr);
        DecDCToutCallback(nullptr);
    }
};

std::vector<uint16_t> Decode(const std::vector<uint8_t> &frame, int *result)
{
    std::vector<uint16_t> codes(2 + 0x20000, 0xAAAA);
    *result = DecDCTvlc(frame.data(), codes.data());
    codes.resize(2 + (size_t)codes[0] * 2);
    return codes;
}

TEST_F(MovieDecoder, EachAcCodeOfTheTableDecodesToItsRunAndLevel)
{
    struct Case {
        const char *bits; // after the first block's DC
        uint16_t code;
    } cases[] = {
        {"110", 0x0001},                    // '11s' (0, 1)
        {"111", 0x03FF},                    // (0, -1)
        {"0110", 0x0401},                   // '011s' (1, 1)
        {"010 0 0", 0x0002},                // (0, 2)
        {"010 1 1", 0x0BFF},                // (2, -1)
        {"001010", 0x0003},                 // '00101s' (0, 3)
        {"0011 0 0", 0x1001},               // (4, 1)
        {"0011 1 0", 0x0C01},               // (3, 1)
        {"00100 001 0", 0x0006},            // (0, 6)
        {"00100 100 1", 0x0FFE},            // (3, -2)
        {"0001 10 0", 0x0402},              // (1, 2)
        {"00001 11 0", 0x2001},             // (8, 1)
        {"0000001 111 1", 0x13FE},          // (4, -2)
        {"00000001 1101 0", 0x0008},        // (0, 8)
        {"00000001 0000 0", 0x000B},        // (0, 11)
        {"000000001 1111 0", 0x5801},       // (22, 1)
        {"000000001 0111 1", 0x03F1},       // (0, -15)
        {"0000000001 0000 0", 0x001F},      // (0, 31)
        {"00000000001 1001 1", 0x07F2},     // (1, -14)
        {"00000000001 0000 0", 0x0028},     // (0, 40)
        {"000000000001 0100 0", 0x1803},    // (6, 3)
        {"000000000001 1111 0", 0x6C01},    // (27, 1)
        {"000001 0000110000000101", 0x0C05} // escape: the 16 bits whole
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        FrameBits bits;
        bits.Put(5, 10);
        bits.PutText(c.bits);
        bits.PutText("10");
        for (int b = 1; b < 6; b++) {
            bits.Put(0x3F0 + (uint32_t)b, 10);
            bits.PutText("10");
        }
        int result = 0;
        std::vector<uint16_t> codes = Decode(bits.Frame(7), &result);
        ASSERT_EQ(result, 0);
        // 6 DCs, 6 ends and the code: 13, padded with one end to 14.
        ASSERT_EQ(codes[0], 7);
        EXPECT_EQ(codes[1], 0x3800);
        const uint16_t expected[14] = {7 << 10 | 5, c.code, 0xFE00, 7 << 10 | 0x3F1, 0xFE00, 7 << 10 | 0x3F2, 0xFE00,
                                       7 << 10 | 0x3F3, 0xFE00, 7 << 10 | 0x3F4, 0xFE00, 7 << 10 | 0x3F5, 0xFE00,
                                       0xFE00};
        for (int i = 0; i < 14; i++) {
            EXPECT_EQ(codes[2 + (size_t)i], expected[i]) << "code " << i;
        }
    }
}

TEST_F(MovieDecoder, FrameEndsAndFailuresReportWhatWasWritten)
{
    int result = 0;
    // The end marker first: no codes at all.
    FrameBits empty;
    std::vector<uint16_t> codes = Decode(empty.Frame(1), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(codes[0], 0);
    DecDCTinCallback(CountIn);
    DecDCTin(codes.data(), 3);
    EXPECT_EQ(g_inCalls, 0) << "an empty code stream decodes nothing and calls nothing";

    // Zero bits after a DC: more than eleven leading zeros.
    FrameBits zeros;
    zeros.Put(1, 10);
    zeros.Put(0, 32);
    codes = Decode(zeros.Frame(1, false), &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(codes[0], 0) << "one DC written: no whole word";

    // Bytes past the readable length read as zeros, whatever they hold.
    FrameBits cut;
    cut.Put(1, 10);
    cut.PutText("10");
    std::vector<uint8_t> frame = cut.Frame(1, false);
    frame.insert(frame.end(), 64, 0xFF);
    codes = Decode(frame, &result);
    EXPECT_EQ(result, -1);

    // A long frame against a limit of ten words.
    FrameBits longFrame;
    for (int mb = 0; mb < 8; mb++) {
        for (int b = 0; b < 6; b++) {
            longFrame.Put((uint32_t)b, 10);
            longFrame.PutText("110 10");
        }
    }
    frame = longFrame.Frame(1);
    codes = Decode(frame, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(codes[0], 8 * 6 * 3 / 2);
    EXPECT_EQ(DecDCTvlcSize(10), 0);
    codes = Decode(frame, &result);
    EXPECT_EQ(result, -1);
    // Blocks start while i + 8 stays below 20: DC, code, end written for
    // four blocks (12 codes), then the fifth block's turn fails.
    EXPECT_EQ(codes[0], 6);
    EXPECT_EQ(DecDCTvlcSize(0), 10);

    EXPECT_EQ(DecDCTvlc(nullptr, codes.data()), 0);
    EXPECT_EQ(DecDCTvlc(frame.data(), nullptr), 0);
    EXPECT_EQ(DecDCTBufSize(frame.data()), (int32_t)((frame.size() - 8) / 4));
    EXPECT_EQ(DecDCTBufSize(nullptr), 0);
}

// A code stream of DC-only macroblocks: levels per block in the order Cr,
// Cb, Y top-left, Y top-right, Y bottom-left, Y bottom-right.
std::vector<uint16_t> DcCodes(const std::vector<std::vector<int>> &macroblocks, int scale)
{
    std::vector<uint16_t> codes = {0, 0x3800};
    for (const std::vector<int> &levels : macroblocks) {
        for (int level : levels) {
            codes.push_back((uint16_t)(scale << 10 | (level & 0x3FF)));
            codes.push_back(0xFE00);
        }
    }
    codes[0] = (uint16_t)((codes.size() - 2) / 2);
    return codes;
}

TEST_F(MovieDecoder, DcOnlyMacroblocksComeOutInBlockOrderAndClip)
{
    // With scale q != 0 the DC coefficient is level × 2 and the transform
    // gives a flat block of coefficient / 8.
    std::vector<uint16_t> codes = DcCodes({{0, 0, 40, -80, 200, -200}, // Y 10, -20, 50, -50
                                           {40, -20, 0, 0, 0, 0},      // Cr 10, Cb -5
                                           {200, 0, 511, 511, 511, -512}},
                                          3);
    DecDCTinCallback(CountIn);
    DecDCTin(codes.data(), 3);
    EXPECT_EQ(g_inCalls, 1);
    std::vector<uint8_t> pixels(3 * 768);
    DecDCTout((uint32_t *)pixels.data(), 3 * 192);
    struct Expect {
        int macroblock, x, y;
        uint8_t r, g, b;
    } expects[] = {
        {0, 0, 0, 138, 138, 138},  {0, 15, 0, 108, 108, 108}, {0, 0, 15, 178, 178, 178},
        {0, 15, 15, 78, 78, 78},   {0, 7, 8, 178, 178, 178},  {0, 8, 7, 108, 108, 108},
        // R = 14.02, G = 1.7185 - 7.143, B = -8.86
        {1, 5, 9, 142, 123, 119},
        // Y 127.75 with Cr 50: R and B clip at 255, G = 127.75 - 35.715
        {2, 3, 3, 255, 220, 255},
        // Y -128 with Cr 50: R = -57.9, G = -163.715 clips, B = -128
        {2, 12, 12, 70, 0, 0},
    };
    for (const Expect &e : expects) {
        SCOPED_TRACE(testing::Message() << "macroblock " << e.macroblock << " at " << e.x << "," << e.y);
        const uint8_t *p = pixels.data() + e.macroblock * 768 + (e.y * 16 + e.x) * 3;
        EXPECT_EQ(p[0], e.r);
        EXPECT_EQ(p[1], e.g);
        EXPECT_EQ(p[2], e.b);
    }

    // Gray in 16 bits, with and without the mask bit.
    codes = DcCodes({{0, 0, 0, 0, 0, 0}}, 1);
    for (int mode : {0, 2}) {
        DecDCTin(codes.data(), mode);
        std::vector<uint16_t> out(256);
        DecDCTout((uint32_t *)out.data(), 128);
        for (uint16_t v : out) {
            ASSERT_EQ(v, mode ? 0xC210 : 0x4210);
        }
    }

    // Y = 100 × 2 / 8 = 25; with the environment's DC entry doubled, 50.
    codes = DcCodes({{0, 0, 100, 100, 100, 100}}, 9);
    DecDCTin(codes.data(), 3);
    uint8_t mb[768];
    DecDCTout((uint32_t *)mb, 192);
    EXPECT_EQ(mb[0], 128 + 25);
    DecDctEnv env;
    EXPECT_EQ(DecDCTGetEnv(&env), &env);
    // The default matrix in zig-zag order: raster 0, 1, 8, 16, 9, 2.
    const uint8_t zigzagStart[6] = {2, 16, 16, 19, 16, 19};
    EXPECT_EQ(memcmp(env.iq_y, zigzagStart, 6), 0);
    EXPECT_EQ(env.iq_c[63], 83);
    EXPECT_EQ(DecDCTPutEnv(nullptr), nullptr);
    env.iq_y[0] = 4;
    DecDCTPutEnv(&env);
    DecDCTin(codes.data(), 3);
    DecDCTout((uint32_t *)mb, 192);
    EXPECT_EQ(mb[0], 128 + 50);
    DecDCTReset(0);
    DecDCTin(codes.data(), 3);
    DecDCTout((uint32_t *)mb, 192);
    EXPECT_EQ(mb[0], 128 + 50) << "a reset keeps the environment";
}

TEST_F(MovieDecoder, TransformMatchesThePlainTwoDimensionalSum)
{
    // Scale 0: coefficients are level × 2 in raster order, unquantised.
    uint64_t state = 12345;
    for (int round = 0; round < 20; round++) {
        int coefficients[64] = {};
        std::vector<uint16_t> codes = {0, 0, 0, 0xFE00, 0, 0xFE00};
        int last = 0;
        codes.push_back(0); // DC of Y top-left, filled below
        for (int p = 0; p < 64; p++) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            if ((state >> 60) > (p < 10 ? 4u : 12u)) {
                continue;
            }
            int level = (int)((state >> 33) % 161) - 80;
            if (level == 0) {
                continue;
            }
            coefficients[p] = level * 2;
            if (p == 0) {
                codes[6] = (uint16_t)(level & 0x3FF);
            } else {
                codes.push_back((uint16_t)((p - last - 1) << 10 | (level & 0x3FF)));
            }
            last = p;
        }
        codes.push_back(0xFE00);
        for (int b = 0; b < 3; b++) {
            codes.push_back(0);
            codes.push_back(0xFE00);
        }
        if (codes.size() % 2) {
            codes.push_back(0xFE00);
        }
        codes[0] = (uint16_t)((codes.size() - 2) / 2);
        DecDCTin(codes.data(), 1);
        uint8_t mb[768];
        DecDCTout((uint32_t *)mb, 192);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                long double sum = 0;
                for (int v = 0; v < 8; v++) {
                    for (int u = 0; u < 8; u++) {
                        long double cv = v == 0 ? sqrtl(0.5L) : 1.0L;
                        long double cu = u == 0 ? sqrtl(0.5L) : 1.0L;
                        sum += cv * cu / 4 * cosl((2 * y + 1) * v * M_PI / 16) * cosl((2 * x + 1) * u * M_PI / 16) *
                               coefficients[v * 8 + u];
                    }
                }
                long double frac = sum - floorl(sum);
                if (fabsl(frac - 0.5L) < 1e-6L) {
                    continue; // a tie either way is fine
                }
                int expected = (int)lroundl(sum);
                expected = (expected < -128 ? -128 : expected > 127 ? 127 : expected) + 128;
                ASSERT_EQ(mb[(y * 16 + x) * 3], expected) << "round " << round << " at " << x << "," << y;
                ASSERT_EQ(mb[(y * 16 + x) * 3 + 1], expected);
            }
        }
    }
}

TEST_F(MovieDecoder, TheSparseTransformEqualsThePlainOneSampleForSample)
{
    uint64_t state = 99;
    for (int round = 0; round < 2000; round++) {
        double sparse[64], plain[64];
        const unsigned density = (unsigned)(round % 17); // of 16: 0 empty .. 16 full
        for (int i = 0; i < 64; i++) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            bool set = (state >> 60) < density;
            sparse[i] = set ? (double)((int)((state >> 20) % 2047) - 1023) : 0.0;
            plain[i] = sparse[i];
        }
        PressInverseDct(sparse);
        PressInverseDctPlain(plain);
        for (int i = 0; i < 64; i++) {
            ASSERT_EQ(sparse[i], plain[i]) << "round " << round << " sample " << i;
        }
    }
}

// One sample of a transformed block for the colour paths: the transform's
// own output, the clamp edges and ties, halves, or anything in the range a
// block of coefficients in -1024..1023 can reach (under 64 × 1024 / 4).
double ColourSample(uint64_t *state, int kind)
{
    static const double kEdges[] = {-128.5, -128.49999999999997, -127.5, -0.5, -0.0, 0.0, 0.5, 1.5, 2.5,
                                    126.5, 127.49999999999999, 127.5, 128.5, 1e-300, -1e-300, 16383.5, -16384.0};
    *state = *state * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t bits = *state >> 11;
    switch (kind) {
    case 0:
        return kEdges[bits % (sizeof kEdges / sizeof kEdges[0])];
    case 1:
        return (double)((int)(bits % 1201) - 600) / 2.0;
    default:
        return ((double)bits / 9007199254740992.0 - 0.5) * 32768.0;
    }
}

TEST_F(MovieDecoder, TheVectorColourPathGivesThePlainPathsBytes)
{
    uint8_t probe[kDecDctMacroblockBytes24];
    double flat[6][64] = {};
    if (PressColourMacroblockVector(flat, 1, probe) == 0) {
#if defined(__SSE2__)
        FAIL() << "an SSE2 build has a vector colour path";
#else
        GTEST_SKIP() << "this build has no vector colour path";
#endif
    }
    uint64_t state = 2024;
    for (int round = 0; round < 3000; round++) {
        double blocks[6][64];
        const int source = round % 6;
        for (int b = 0; b < 6; b++) {
            if (source == 4) {
                // The transform of random coefficients, as DecDCTin feeds it.
                uint64_t mask = 0;
                for (int i = 0; i < 64; i++) {
                    state = state * 6364136223846793005ull + 1442695040888963407ull;
                    const bool set = (state >> 60) < (uint64_t)(round % 17);
                    blocks[b][i] = set ? (double)((int)((state >> 20) % 2048) - 1024) : 0.0;
                    mask |= (uint64_t)set << i;
                }
                PressInverseDctMasked(blocks[b], mask);
                continue;
            }
            for (int i = 0; i < 64; i++) {
                // Chroma of 0 in the edge rounds puts the luma's edges on
                // all three channels.
                blocks[b][i] = source == 0 && b < 2 ? 0.0 : ColourSample(&state, source == 3 ? (int)(i % 3) : source);
            }
        }
        if (source == 5) {
            // Luma that puts one channel of each pixel within a few units in
            // the last place of a half, near and past the clamp edges: only
            // the same operations in the same order round alike there.
            for (int i = 0; i < 64; i++) {
                blocks[0][i] /= 64.0;
                blocks[1][i] /= 64.0;
            }
            for (int y = 0; y < 16; y++) {
                for (int x = 0; x < 16; x++) {
                    const double cr = blocks[0][(y >> 1) * 8 + (x >> 1)];
                    const double cb = blocks[1][(y >> 1) * 8 + (x >> 1)];
                    state = state * 6364136223846793005ull + 1442695040888963407ull;
                    const double half = (double)((int)((state >> 33) % 281) - 140) + 0.5;
                    const int channel = (int)((state >> 20) % 3);
                    double luma = channel == 0 ? half - 1.402 * cr
                                  : channel == 1 ? half + 0.3437 * cb + 0.7143 * cr
                                                 : half - 1.772 * cb;
                    for (int step = (int)((state >> 10) % 5); step > 0; step--) {
                        luma = nextafter(luma, (state & 1) ? 1e9 : -1e9);
                    }
                    blocks[2 + 2 * (y >> 3) + (x >> 3)][(y & 7) * 8 + (x & 7)] = luma;
                }
            }
        }
        for (int mode = 0; mode < 4; mode++) {
            uint8_t plain[kDecDctMacroblockBytes24], vector[kDecDctMacroblockBytes24];
            memset(plain, 0xA5, sizeof plain);
            memset(vector, 0x5A, sizeof vector);
            PressColourMacroblockPlain(blocks, mode, plain);
            ASSERT_EQ(PressColourMacroblockVector(blocks, mode, vector), 1);
            const size_t bytes = (mode & 1) ? kDecDctMacroblockBytes24 : kDecDctMacroblockBytes16;
            for (size_t i = 0; i < bytes; i++) {
                ASSERT_EQ(vector[i], plain[i]) << "round " << round << " mode " << mode << " byte " << i;
            }
            for (size_t i = bytes; i < sizeof vector; i++) {
                ASSERT_EQ(vector[i], 0x5A) << "written past the macroblock at byte " << i;
            }
        }
    }
}

TEST_F(MovieDecoder, ChannelRoundingIsLrintsTiesToEvenThenClamped)
{
    const double values[] = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 126.5, 127.5, -127.5, -128.5, 0.49999999999999994,
                             1e-300, -1e-300, 300.25, -300.25, 77.75, -77.75, 0.0, -0.0};
    for (double v : values) {
        long nearest = lrint(v);
        int expected = (int)(nearest < -128 ? -128 : nearest > 127 ? 127 : nearest) + 128;
        EXPECT_EQ(PressChannel(v), expected) << v;
    }
    uint64_t state = 7;
    for (int i = 0; i < 100000; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double v = ((double)(state >> 11) / 9007199254740992.0 - 0.5) * 600.0;
        if (i % 2) {
            v = floor(v) + 0.5; // exact halves
        }
        long nearest = lrint(v);
        ASSERT_EQ(PressChannel(v), (int)(nearest < -128 ? -128 : nearest > 127 ? 127 : nearest) + 128) << v;
    }
}

TEST_F(MovieDecoder, PixelsDrainInWordsWithZerosPastTheEnd)
{
    std::vector<uint16_t> codes = DcCodes({{0, 0, 8, 8, 8, 8}, {0, 0, 16, 16, 16, 16}}, 1);
    DecDCTinCallback(CountIn);
    EXPECT_EQ(DecDCToutCallback(CountOut), nullptr);
    DecDCTin(codes.data(), 3);
    std::vector<uint32_t> out(192, 0xDEADBEEF);
    DecDCTout(out.data(), 100);
    EXPECT_EQ(out[0] & 0xFF, 128u + 2);
    DecDCTout(out.data(), 192);
    // Words 100..191 of the first macroblock, then the second's from word 192.
    EXPECT_EQ(out[91] & 0xFF, 128u + 2);
    EXPECT_EQ(out[92] & 0xFF, 128u + 4);
    DecDCTout(out.data(), 192); // 92 left, then zeros
    EXPECT_EQ(out[91] >> 24, 128u + 4);
    for (int i = 92; i < 192; i++) {
        ASSERT_EQ(out[(size_t)i], 0u);
    }
    std::vector<uint32_t> none(192, 1);
    DecDCTout(none.data(), 192);
    EXPECT_EQ(none, std::vector<uint32_t>(192, 0));
    DecDCTout(nullptr, 192);
    DecDCTout(none.data(), 0);
    EXPECT_EQ(g_outCalls, 4) << "the out-callback runs once per real drain";
    EXPECT_EQ(g_inCalls, 1);
    EXPECT_EQ(DecDCToutCallback(nullptr), CountOut);
    EXPECT_EQ(DecDCTinSync(0), 0);
    EXPECT_EQ(DecDCToutSync(0), 0);

    // Codes that end inside the second macroblock: only the first decodes.
    codes.resize(2 + 6 * 2 + 5);
    codes[0] = (uint16_t)(17 / 2);
    DecDCTin(codes.data(), 3);
    EXPECT_EQ(g_inCalls, 2);
    std::vector<uint32_t> two(384, 7);
    DecDCTout(two.data(), 384);
    EXPECT_EQ(two[191] >> 24, 128u + 2);
    EXPECT_EQ(two[192], 0u);

    // A run that takes the index to 63 and one past it ends the block.
    std::vector<uint16_t> runs = {0, 0, 1 << 10, 62 << 10 | 3, 0 << 10 | 1, 1 << 10, 0xFE00,
                                  1 << 10, 0xFE00, 1 << 10, 0xFE00, 1 << 10, 0xFE00, 1 << 10, 0xFE00};
    runs.push_back(0xFE00);
    runs[0] = (uint16_t)((runs.size() - 2) / 2);
    DecDCTin(runs.data(), 3);
    DecDCTout(two.data(), 384);
    EXPECT_NE(two[191], 0u) << "one whole macroblock";
    EXPECT_EQ(two[192], 0u);
}

} // namespace
