// The coprocessor's register file by index, with each register's width, and
// the SDK's register moves.
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

class GteRegisterTest : public zvtest::SdkTest {};

struct Widening {
    int32_t index;
    uint32_t written;
    uint32_t read;
};

TEST_F(GteRegisterTest, DataRegistersWidenByTheirWidths)
{
    const Widening cases[] = {
        {0, 0x8001FFFF, 0x8001FFFF},  // V0 x, y packed
        {1, 0x1234FFFE, 0xFFFFFFFE},  // V0 z: low half, sign-extended
        {3, 0x00007FFF, 0x00007FFF},  // V1 z
        {4, 0x00010002, 0x00010002},  // V2 x, y
        {5, 0xABCD8000, 0xFFFF8000},  // V2 z
        {6, 0xDEADBEEF, 0xDEADBEEF},  // RGBC whole
        {7, 0x1234FFFF, 0x0000FFFF},  // OTZ zero-extended
        {8, 0x0000F000, 0xFFFFF000},  // IR0 sign-extended
        {9, 0xFFFF0001, 0x00000001},  // IR1
        {11, 0x12347FFF, 0x00007FFF}, // IR3
        {12, 0x8000FFFF, 0x8000FFFF}, // SX0 low, SY0 high
        {14, 0x7FFF8000, 0x7FFF8000}, // SX2, SY2
        {15, 0x00017FFF, 0x00017FFF}, // SXP, SYP
        {16, 0x0001FFFF, 0x0000FFFF}, // SZ0 zero-extended
        {19, 0xFFFF8000, 0x00008000}, // SZ3
        {20, 0x01020304, 0x01020304}, // RGB0
        {22, 0xFFFFFFFF, 0xFFFFFFFF}, // RGB2
        {23, 0xCAFEF00D, 0xCAFEF00D}, // RES1
        {24, 0x80000000, 0x80000000}, // MAC0
        {27, 0x7FFFFFFF, 0x7FFFFFFF}, // MAC3
        {28, 0x12345678, 0},          // out of range
        {-1, 0x12345678, 0},
    };
    for (const Widening &c : cases) {
        Tesk_GteDataWrite(c.index, c.written);
        EXPECT_EQ(Tesk_GteDataRead(c.index), c.read) << "data register " << c.index;
    }
}

TEST_F(GteRegisterTest, ControlRegistersWidenByTheirWidths)
{
    const Widening cases[] = {
        {0, 0x8001F000, 0x8001F000},  // m00 low, m01 high
        {3, 0x00017FFF, 0x00017FFF},  // m20, m21
        {4, 0x1234F000, 0xFFFFF000},  // m22 alone, sign-extended
        {5, 0x80000000, 0x80000000},  // TR x
        {7, 0xFFFFFFFF, 0xFFFFFFFF},  // TR z
        {8, 0x00020001, 0x00020001},  // light matrix
        {12, 0x00017FFF, 0x00007FFF}, // its ninth element
        {13, 0x00000FF0, 0x00000FF0}, // BK red
        {20, 0xFFFF0001, 0x00000001}, // colour matrix ninth element
        {23, 0x12345678, 0x12345678}, // FC blue
        {24, 0x00A00000, 0x00A00000}, // OFX: 160 pixels
        {25, 0xFFF0ABCD, 0xFFF00000}, // OFY: -16, the fraction dropped
        {26, 0x1234FFFF, 0x0000FFFF}, // H zero-extended
        {27, 0x0000EF9E, 0xFFFFEF9E}, // DQA sign-extended
        {28, 0x01400000, 0x01400000}, // DQB whole
        {29, 0x00018000, 0xFFFF8000}, // ZSF3
        {30, 0x00000100, 0x00000100}, // ZSF4
        {31, 0x80040000, 0x80040000}, // FLAG
        {32, 0x12345678, 0},          // out of range
        {-5, 0x12345678, 0},
    };
    for (const Widening &c : cases) {
        Tesk_GteCtrlWrite(c.index, (int32_t)c.written);
        EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(c.index), c.read) << "control register " << c.index;
    }
}

TEST_F(GteRegisterTest, TheOffsetIsWholePixelsShownAs16Dot16)
{
    Tesk_GteCtrlWrite(24, 0x00A00000);
    Tesk_GteCtrlWrite(25, (int32_t)0xFF880000);
    int32_t ofx = 0;
    int32_t ofy = 0;
    ReadGeomOffset(&ofx, &ofy);
    EXPECT_EQ(ofx, 160);
    EXPECT_EQ(ofy, -120);
    EXPECT_EQ(Tesk_GteCtrlRead(24), 0x00A00000);
}

TEST_F(GteRegisterTest, VectorLoadsFillTheInputVectors)
{
    const GteShortVector v[3] = {{1, -2, 3, 99}, {-4, 5, -6, 99}, {7, 8, -9, 99}};
    Tesk_GteLdv0(&v[1]);
    EXPECT_EQ(Tesk_GteDataRead(0), 0x0005FFFCu);
    EXPECT_EQ(Tesk_GteDataRead(1), (uint32_t)-6);

    Tesk_GteLdv3(&v[2], &v[0], &v[1]);
    EXPECT_EQ(Tesk_GteDataRead(0), 0x00080007u);
    EXPECT_EQ(Tesk_GteDataRead(3), 3u);
    EXPECT_EQ(Tesk_GteDataRead(5), (uint32_t)-6);

    Tesk_GteResetForTests();
    Tesk_GteLdv01c(v);
    EXPECT_EQ(Tesk_GteDataRead(2), 0x0005FFFCu);
    EXPECT_EQ(Tesk_GteDataRead(4), 0u); // V2 untouched

    Tesk_GteLdv3c(v);
    EXPECT_EQ(Tesk_GteDataRead(4), 0x00080007u);
    EXPECT_EQ(Tesk_GteDataRead(5), (uint32_t)-9);
}

TEST_F(GteRegisterTest, ColourColumnAndTranslationMoves)
{
    const uint8_t colour[5] = {0, 0x10, 0x20, 0x30, 0x40}; // read unaligned from byte 1
    Tesk_GteLdRgb(colour + 1);
    EXPECT_EQ(Tesk_GteDataRead(6), 0x40302010u);
    Tesk_GteDataWrite(22, 0xA1B2C3D4);
    uint8_t stored[5] = {};
    Tesk_GteStRgb(stored + 1);
    EXPECT_EQ(stored[1], 0xD4);
    EXPECT_EQ(stored[4], 0xA1);

    int16_t matrix[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Tesk_GteLdClmv(matrix + 1); // the middle column: 2, 5, 8
    EXPECT_EQ(Tesk_GteDataRead(9), 2u);
    EXPECT_EQ(Tesk_GteDataRead(10), 5u);
    EXPECT_EQ(Tesk_GteDataRead(11), 8u);
    Tesk_GteDataWrite(10, (uint32_t)-50);
    int16_t column[9] = {};
    Tesk_GteStClmv(column + 2);
    EXPECT_EQ(column[2], 2);
    EXPECT_EQ(column[5], -50);
    EXPECT_EQ(column[8], 8);
    EXPECT_EQ(column[3], 0);

    Tesk_GteLdTr(10, -20, 30);
    Tesk_GteLdTy(-21);
    EXPECT_EQ(Tesk_GteCtrlRead(5), 10);
    EXPECT_EQ(Tesk_GteCtrlRead(6), -21);
    EXPECT_EQ(Tesk_GteCtrlRead(7), 30);
    Tesk_GteLdTx(1);
    Tesk_GteLdTz(3);
    EXPECT_EQ(Tesk_GteCtrlRead(5), 1);
    EXPECT_EQ(Tesk_GteCtrlRead(7), 3);
}

TEST_F(GteRegisterTest, ScreenAndDepthStores)
{
    Tesk_GteDataWrite(12, 0x00010002);
    Tesk_GteDataWrite(13, 0x00030004);
    Tesk_GteDataWrite(14, 0xFFFB0006);
    Tesk_GteDataWrite(15, 0x00070008);
    Tesk_GteDataWrite(19, 4003);
    Tesk_GteDataWrite(7, 0xFFFF);
    Tesk_GteDataWrite(24, 0xFFFFFFFE);

    uint32_t words[4] = {};
    Tesk_GteStsxy(&words[0]);
    EXPECT_EQ(words[0], 0x00070008u);
    Tesk_GteStsxy3(&words[2], &words[1], &words[0]);
    EXPECT_EQ(words[2], 0x00010002u);
    EXPECT_EQ(words[1], 0x00030004u);
    EXPECT_EQ(words[0], 0xFFFB0006u);
    memset(words, 0, sizeof(words));
    Tesk_GteStsxy01c(&words[1]);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0x00010002u);
    EXPECT_EQ(words[2], 0x00030004u);
    EXPECT_EQ(words[3], 0u);

    uint32_t word = 0;
    Tesk_GteStszotz(&word);
    EXPECT_EQ(word, 1000u); // 4003 >> 2
    Tesk_GteStotz(&word);
    EXPECT_EQ(word, 0xFFFFu);
    Tesk_GteStopz(&word);
    EXPECT_EQ(word, 0xFFFFFFFEu);
}

TEST_F(GteRegisterTest, ThreeProjectedPointsLandInATexturedTriangle)
{
    PolyGT3Packet poly;
    memset(&poly, 0x5A, sizeof(poly));
    SetPolyGT3(&poly);
    PolyGT3Packet before = poly;
    Tesk_GteDataWrite(12, 0x00200010);
    Tesk_GteDataWrite(13, 0xFFE0FFF0);
    Tesk_GteDataWrite(14, 0x03FF0400);
    Tesk_GteStsxy3Gt3(&poly);
    EXPECT_EQ(poly.x0, 16);
    EXPECT_EQ(poly.y0, 32);
    EXPECT_EQ(poly.x1, -16);
    EXPECT_EQ(poly.y1, -32);
    EXPECT_EQ(poly.x2, 1024);
    EXPECT_EQ(poly.y2, 1023);
    // Every other byte is as it was: colours, texture coordinates, the tag.
    before.x0 = poly.x0;
    before.y0 = poly.y0;
    before.x1 = poly.x1;
    before.y1 = poly.y1;
    before.x2 = poly.x2;
    before.y2 = poly.y2;
    EXPECT_EQ(memcmp(&poly, &before, sizeof(poly)), 0);
}

// The register-level commands run with sf = 1 and lm = 0.
TEST_F(GteRegisterTest, RegisterLevelCommandsUseTheShiftedForms)
{
    // RTPS at the projection distance: SXY = IR plus the offset.
    SetGeomScreen(1000);
    SetGeomOffset(160, 120);
    Tesk_GteCtrlWrite(0, 0x1000);
    Tesk_GteCtrlWrite(2, 0x1000);
    Tesk_GteCtrlWrite(4, 0x1000);
    Tesk_GteLdTr(0, 0, 1000);
    const GteShortVector v[3] = {{-8, 4, 0, 0}, {0, 0, 1000, 0}, {10, 10, 0, 0}};
    Tesk_GteLdv0(&v[0]);
    Tesk_GteRtps();
    uint32_t word = 0;
    Tesk_GteStsxy(&word);
    EXPECT_EQ(word, (uint32_t)(124 << 16 | 152));
    EXPECT_EQ(Tesk_GteCtrlRead(31), 0);

    // RTPT at depths 1000, 2000 (q = 0.5) and 1000.
    Tesk_GteLdv3c(v);
    Tesk_GteRtpt();
    uint32_t words[3] = {};
    Tesk_GteStsxy3(&words[0], &words[1], &words[2]);
    EXPECT_EQ(words[0], (uint32_t)(124 << 16 | 152));
    EXPECT_EQ(words[1], (uint32_t)(120 << 16 | 160));
    EXPECT_EQ(words[2], (uint32_t)(130 << 16 | 170));

    // NCLIP of those three points: 152·(120 - 130) + 160·(130 - 124) + 170·(124 - 120)
    // = -1520 + 960 + 680 = 120.
    Tesk_GteNclip();
    EXPECT_EQ((int32_t)Tesk_GteDataRead(24), 120);

    // AVSZ3 and AVSZ4 of the Z FIFO (1000, 1000, 2000, 1000 oldest first).
    Tesk_GteCtrlWrite(29, 341);
    Tesk_GteCtrlWrite(30, 256);
    Tesk_GteAvsz3(); // 341·(1000 + 2000 + 1000) = 1364000 >> 12 = 333
    EXPECT_EQ(Tesk_GteDataRead(7), 333u);
    Tesk_GteAvsz4(); // 256·5000 >> 12 = 312
    EXPECT_EQ(Tesk_GteDataRead(7), 312u);

    // DPCS with IR0 0 gives the colour back.
    Tesk_GteDataWrite(8, 0);
    Tesk_GteDataWrite(6, 0x2C804020);
    Tesk_GteDpcs();
    EXPECT_EQ(Tesk_GteDataRead(22), 0x2C804020u);

    // LCIR: light-colour matrix · IR, no translation. IR after DPCS is 16·(0x20, 0x40, 0x80).
    Tesk_GteCtrlWrite(16, 0x10000800); // row 0: 0.5, 1.0
    Tesk_GteCtrlWrite(21, 1000);       // far colour, not used
    Tesk_GteLcir(); // (2048·512 + 4096·1024) >> 12 = 256 + 1024
    EXPECT_EQ(Tesk_GteDataRead(25), 1280u);
    EXPECT_EQ(Tesk_GteDataRead(26), 0u);
}

} // namespace
