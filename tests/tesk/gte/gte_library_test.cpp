// The geometry library: set-up, matrix building and products, projection,
// back-face tests, Z means, lighting and depth cueing, worked by hand.
#include "tesk/src/tesk/libgte.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Fixture for the library tests; GteLightingTest below extends it, and SetUpCamera is the shared
// set-up for the projection and back-face tests.
class GteLibraryTest : public zvtest::SdkTest {
protected:
    // InitGeom, the screen centre at (160, 120), identity rotation and the
    // camera 1000 units behind the origin.
    void SetUpCamera(void)
    {
        // InitGeom comes first because it zeroes the offset registers 24 and 25, so a
        // SetGeomOffset made before it would be lost; it also sets H to 1000, which the camera
        // depth matches.
        InitGeom();
        SetGeomOffset(160, 120);
        // 4096 is 1.0 in these matrices. One matrix serves both setters, since SetRotMatrix takes
        // only m and SetTransMatrix only t, so a vertex with z = 0 lands at depth 1000 = H and
        // projects with factor 1.
        const GteMatrix camera = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 1000}};
        SetRotMatrix(&camera);
        SetTransMatrix(&camera);
    }
};

// Builds an SXY word with x in the low half and y in the high half. Casting through uint16_t first
// keeps a negative x from sign-extending into y's half: Packed(-1, 2) = 0x0002FFFF.
int32_t Packed(int16_t x, int16_t y)
{
    return (int32_t)((uint32_t)(uint16_t)x | (uint32_t)(uint16_t)y << 16);
}

// Compares all four bytes, so a wrong code byte fails the check as surely as a wrong channel.
bool SameColor(const GteColor &c, uint8_t r, uint8_t g, uint8_t b, uint8_t code)
{
    return c.r == r && c.g == g && c.b == b && c.code == code;
}

TEST_F(GteLibraryTest, InitGeomSetsItsDefaultsAndNothingElse)
{
    for (int32_t index = 0; index < 32; index++) {
        // A multiplier of 1 to 7 gives words up to 0x77777777, which fit in int32_t, and
        // neighbouring registers differ, so a stray write shows up.
        Tesk_GteCtrlWrite(index, 0x11111111 * ((index % 7) + 1));
    }
    int32_t before[32];
    // The snapshot is read back rather than recomputed, so each register is compared with what it
    // actually holds.
    for (int32_t index = 0; index < 32; index++) {
        before[index] = Tesk_GteCtrlRead(index);
    }
    InitGeom();
    for (int32_t index = 0; index < 32; index++) {
        switch (index) {
        // Only 24 to 30 change: the offset is cleared, H becomes 1000, the depth-cue pair is set,
        // and the Z-mean scales become 341 (about 4096/12) and 256 (4096/16).
        case 24:
        case 25:
            EXPECT_EQ(Tesk_GteCtrlRead(index), 0);
            break;
        case 26:
            EXPECT_EQ(Tesk_GteCtrlRead(index), 1000);
            break;
        case 27:
            EXPECT_EQ(Tesk_GteCtrlRead(index), -4194); // 0xEF9E
            break;
        case 28:
            EXPECT_EQ(Tesk_GteCtrlRead(index), 320); // not 0x1400000
            break;
        case 29:
            EXPECT_EQ(Tesk_GteCtrlRead(index), 341);
            break;
        case 30:
            EXPECT_EQ(Tesk_GteCtrlRead(index), 256);
            break;
        default:
            EXPECT_EQ(Tesk_GteCtrlRead(index), before[index]) << "control register " << index;
        }
    }
}

TEST_F(GteLibraryTest, ProjectionAndDepthCueSetters)
{
    SetGeomOffset(-5, 70000); // 70000 keeps its low 16 bits: 4464
    int32_t x = 0, y = 0;
    ReadGeomOffset(&x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 4464);
    // The offset is stored in 16.16 form: -5 << 16 = 0xFFFB0000.
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(24), 0xFFFB0000u);
    y = 9;
    ReadGeomOffset(nullptr, &y); // a null pointer is skipped
    EXPECT_EQ(y, 4464);
    ReadGeomOffset(&x, nullptr);
    EXPECT_EQ(x, -5);

    // Only the low 16 bits of H are kept and are read back unsigned, so -1 returns 0xFFFF.
    SetGeomScreen(0x12345);
    EXPECT_EQ(ReadGeomScreen(), 0x2345);
    SetGeomScreen(-1);
    EXPECT_EQ(ReadGeomScreen(), 0xFFFF);

    SetFogNear(2, 10); // -(2·320 / 10)
    EXPECT_EQ(Tesk_GteCtrlRead(27), -64);
    // DQB is fixed at 0x1400000 = 320 << 16, whatever the arguments.
    EXPECT_EQ(Tesk_GteCtrlRead(28), 0x1400000);
    // A zero scale leaves both registers untouched rather than dividing by zero.
    SetFogNear(5, 0);
    EXPECT_EQ(Tesk_GteCtrlRead(27), -64);
    EXPECT_EQ(Tesk_GteCtrlRead(28), 0x1400000);
    SetFogNear(-7, 3); // -(-2240 / 3) = -(-746), truncated towards zero
    EXPECT_EQ(Tesk_GteCtrlRead(27), 746);
    SetFogNear(1000000, 1); // -320000000 = -4883·65536 + 12288
    EXPECT_EQ(Tesk_GteCtrlRead(27), 12288);
}

TEST_F(GteLibraryTest, MatrixAndColourSetters)
{
    // Translation, back-colour and far-colour registers are seeded first so the checks below can
    // show that each setter leaves its neighbours alone.
    Tesk_GteLdTr(1, 2, 3);
    Tesk_GteCtrlWrite(13, 99);
    Tesk_GteCtrlWrite(21, 98);
    const GteMatrix m = {{{1, -2, 3}, {-4, 5, -6}, {7, -8, 9}}, {70, 80, 90}};
    SetRotMatrix(&m);
    // Elements are packed two to a word, the first in the low half: (1, -2) gives 0xFFFE0001. The
    // ninth element sits alone in register 4.
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(0), 0xFFFE0001u);
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(1), 0xFFFC0003u);
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(2), 0xFFFA0005u);
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(3), 0xFFF80007u);
    EXPECT_EQ(Tesk_GteCtrlRead(4), 9);
    EXPECT_EQ(Tesk_GteCtrlRead(5), 1); // the translation is kept
    SetTransMatrix(&m);
    EXPECT_EQ(Tesk_GteCtrlRead(5), 70);
    EXPECT_EQ(Tesk_GteCtrlRead(7), 90);
    const GteVector v = {-1, -2, -3, 77};
    // Writes registers 5 to 7 only; register 4, which holds the rotation's last element, keeps 9.
    SetTransVector(&v);
    EXPECT_EQ(Tesk_GteCtrlRead(6), -2);
    EXPECT_EQ(Tesk_GteCtrlRead(4), 9);

    // The light matrix uses the same packing in registers 8 to 12, and the colour matrix in 16 to
    // 20.
    SetLightMatrix(&m);
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(8), 0xFFFE0001u);
    EXPECT_EQ(Tesk_GteCtrlRead(12), 9);
    EXPECT_EQ(Tesk_GteCtrlRead(13), 99); // the back colour is kept
    SetColorMatrix(&m);
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(19), 0xFFF80007u);
    EXPECT_EQ(Tesk_GteCtrlRead(21), 98);

    // Each channel is stored times 16: 255 gives 4080, 1 gives 16. SetFarColor does the same in
    // registers 21 to 23.
    SetBackColor(255, 0, 1);
    EXPECT_EQ(Tesk_GteCtrlRead(13), 4080);
    EXPECT_EQ(Tesk_GteCtrlRead(14), 0);
    EXPECT_EQ(Tesk_GteCtrlRead(15), 16);
    SetFarColor(1, 2, 3);
    EXPECT_EQ(Tesk_GteCtrlRead(21), 16);
    EXPECT_EQ(Tesk_GteCtrlRead(22), 32);
    EXPECT_EQ(Tesk_GteCtrlRead(23), 48);
}

TEST_F(GteLibraryTest, MatrixBuilders)
{
    GteMatrix m = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {1, 2, 3}};
    // A quarter turn: c = 0, s = 4096.
    EXPECT_EQ(RotMatrixX(1024, &m), &m);
    const int16_t aboutX[3][3] = {{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}};
    EXPECT_EQ(memcmp(m.m, aboutX, sizeof(aboutX)), 0);
    EXPECT_EQ(m.t[0], 1);

    GteMatrix y = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    RotMatrixY(1024, &y); // row 0 = row 2, row 2 = -row 0
    const int16_t aboutY[3][3] = {{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}};
    EXPECT_EQ(memcmp(y.m, aboutY, sizeof(aboutY)), 0);

    GteMatrix z = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    RotMatrixZ(1024, &z); // row 0 = -row 1, row 1 = row 0
    const int16_t aboutZ[3][3] = {{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}};
    EXPECT_EQ(memcmp(z.m, aboutZ, sizeof(aboutZ)), 0);

    // A sixth of a turn about Z from the identity: c = rcos(683) = sin(341) = round(2046.19),
    // s = rsin(683) = round(3548.29); row 0 = (2046, -3548, 0), row 1 = (3548, 2046, 0).
    GteMatrix sixth = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    RotMatrixZ(683, &sixth);
    EXPECT_EQ(sixth.m[0][0], 2046);
    EXPECT_EQ(sixth.m[0][1], -3548);
    EXPECT_EQ(sixth.m[1][0], 3548);
    EXPECT_EQ(sixth.m[1][1], 2046);

    GteMatrix s = {{{4096, 100, 0}, {0, 4096, 0}, {0, 0, 4096}}, {5, 6, 7}};
    const GteVector scale = {8192, 2048, -4096, 0};
    // Each column is scaled by the matching component: column 1 by 2048/4096, which halves m[0][1]
    // from 100 to 50.
    EXPECT_EQ(ScaleMatrix(&s, &scale), &s);
    EXPECT_EQ(s.m[0][0], 8192); // 4096·8192 >> 12
    EXPECT_EQ(s.m[0][1], 50);   // 100·2048 >> 12
    EXPECT_EQ(s.m[1][1], 2048);
    EXPECT_EQ(s.m[2][2], -4096);
    EXPECT_EQ(s.t[2], 7);
    GteMatrix big = {{{32767, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
    ScaleMatrix(&big, &scale); // 32767·8192 >> 12 = 65534, kept to 16 bits: -2
    EXPECT_EQ(big.m[0][0], -2);

    GteMatrix t = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {10, 11, 12}};
    // Source and destination are the same matrix here, so the transpose must work in place; the
    // translation is not moved.
    EXPECT_EQ(TransposeMatrix(&t, &t), &t);
    const int16_t transposed[3][3] = {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
    EXPECT_EQ(memcmp(t.m, transposed, sizeof(transposed)), 0);
    EXPECT_EQ(t.t[0], 10);

    const GteVector move = {-1, 2, -3, 4};
    // The vector replaces the translation; only x, y and z are taken.
    EXPECT_EQ(TransMatrix(&t, &move), &t);
    EXPECT_EQ(t.t[0], -1);
    EXPECT_EQ(t.t[2], -3);

    GteShortVector angles = {0, 0, 0, 0};
    GteMatrix yxz = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {9, 9, 9}};
    // All-zero angles give the identity and also clear the translation, which was 9.
    EXPECT_EQ(RotMatrixYXZ(&angles, &yxz), &yxz);
    const int16_t identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
    EXPECT_EQ(memcmp(yxz.m, identity, sizeof(identity)), 0);
    EXPECT_EQ(yxz.t[1], 0);
}

TEST_F(GteLibraryTest, MatrixProductsSaturateThroughTheCoprocessorAndWrapWithout)
{
    const GteMatrix rotation = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {5, 6, 7}};
    SetRotMatrix(&rotation);
    SetTransMatrix(&rotation);
    // Element (0,0) = (32767·4096 + 32767·4096) >> 12 = 65534; (0,1) = 32767·4096 >> 12.
    GteMatrix m0 = {{{32767, 32767, 0}, {4096, 0, 0}, {0, 0, 4096}}, {1, 2, 3}};
    const GteMatrix m1 = {{{4096, 0, 0}, {4096, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    GteMatrix wrapped = {};
    wrapped.t[0] = 44;
    // MulMatrix0 works in software: products wrap to 16 bits, and the output's translation, seeded
    // to 44, is left as it was.
    EXPECT_EQ(MulMatrix0(&m0, &m1, &wrapped), &wrapped);
    EXPECT_EQ(wrapped.m[0][0], -2); // 65534 kept to 16 bits
    EXPECT_EQ(wrapped.m[0][1], 32767);
    EXPECT_EQ(wrapped.m[1][0], 4096);
    EXPECT_EQ(wrapped.m[2][2], 4096);
    EXPECT_EQ(wrapped.t[0], 44);

    // MulMatrix writes the product into its first argument through the coprocessor, one column at
    // a time, so each element saturates at 32767 instead of wrapping; m0's translation stays.
    EXPECT_EQ(MulMatrix(&m0, &m1), &m0);
    const int16_t saturated[3][3] = {{32767, 32767, 0}, {4096, 0, 0}, {0, 0, 4096}};
    EXPECT_EQ(memcmp(m0.m, saturated, sizeof(saturated)), 0);
    EXPECT_EQ(m0.t[1], 2);
    // The unit's rotation and translation are as they were.
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(0), 0x00020001u);
    EXPECT_EQ(Tesk_GteCtrlRead(4), 9);
    EXPECT_EQ(Tesk_GteCtrlRead(7), 7);
    // V0, IR and FLAG are the last column's: (0, 0, 4096), no saturation.
    EXPECT_EQ(Tesk_GteDataRead(1), 4096u);
    EXPECT_EQ(Tesk_GteDataRead(11), 4096u);
    EXPECT_EQ(Tesk_GteCtrlRead(31), 0);

    // The first column saturates: its FLAG has bit 24 and the summary.
    GteMatrix m2 = {{{32767, 32767, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
    const GteMatrix firstColumnOnly = {{{4096, 0, 0}, {4096, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
    // Column 0 saturates at 32767, but that column's FLAG is overwritten by the later ones.
    MulMatrix(&m2, &firstColumnOnly);
    EXPECT_EQ(m2.m[0][0], 32767);
    EXPECT_EQ(Tesk_GteCtrlRead(31), 0); // the last column (all zero) cleared it
}

TEST_F(GteLibraryTest, VectorTransformsWithoutTheCoprocessor)
{
    const GteMatrix m = {{{4096, 0, 0}, {0, 2048, 0}, {0, 0, -4096}}, {100, 100, 100}};
    const GteShortVector v = {100, -7, 3, 0};
    GteVector out = {0, 0, 0, 55};
    // Software only, with no translation added: x is 4096·100 >> 12 = 100, not 200. The pad word
    // of the output keeps 55.
    ApplyMatrix(&m, &v, &out);
    EXPECT_EQ(out.x, 100);
    EXPECT_EQ(out.y, -4); // -14336 >> 12 = -3.5, rounded down
    EXPECT_EQ(out.z, -3);
    EXPECT_EQ(out.pad, 55);

    // 3·32767² = 3221028867 needs 64 bits; >> 12 = 786384.
    const GteMatrix full = {{{32767, 32767, 32767}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
    const GteShortVector most = {32767, 32767, 32767, 0};
    ApplyMatrix(&full, &most, &out);
    EXPECT_EQ(out.x, 786384);

    SetRotMatrix(&m);
    Tesk_GteDataWrite(25, 1234);
    // The matrix is taken from the rotation registers, but the product is worked out without a
    // command.
    ApplyRotMatrix(&v, &out);
    EXPECT_EQ(out.y, -4);
    EXPECT_EQ(out.z, -3);
    EXPECT_EQ(Tesk_GteDataRead(25), 1234u); // no register changes
}

TEST_F(GteLibraryTest, RotTransGivesTheViewPositionAndTheFlag)
{
    const GteMatrix m = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {1, 2, 3}};
    SetRotMatrix(&m);
    SetTransMatrix(&m);
    const GteShortVector v = {100, -200, 300, 0};
    GteVector out = {};
    int32_t flag = -1;
    // The result is R·v + T, so x = 100 + 1, y = -200 + 2 and z = 300 + 3. *flag is overwritten,
    // not ORed, so the -1 it held is gone.
    RotTrans(&v, &out, &flag);
    EXPECT_EQ(out.x, 101);
    EXPECT_EQ(out.y, -198);
    EXPECT_EQ(out.z, 303);
    EXPECT_EQ(flag, 0);

    // (2^31 - 1)·4096 + 4096·2 passes 2^43 - 1 (bit 30) and wraps to -2^43 + 4096:
    // MAC1 = -2^31 + 1, IR1 saturates (bit 24).
    Tesk_GteLdTx(0x7FFFFFFF);
    const GteShortVector two = {2, 0, 0, 0};
    RotTrans(&two, &out, &flag);
    EXPECT_EQ(out.x, -2147483647);
    // 0xC1000000 is the summary bit 31 together with bits 30 and 24.
    EXPECT_EQ((uint32_t)flag, 0xC1000000u);
}

TEST_F(GteLibraryTest, ProjectionsAfterInitGeom)
{
    SetUpCamera();
    // At the projection distance SXY = the vertex plus the offset. InitGeom's depth-cue pair
    // gives P = 65536·-4194 + 320 < 0: p = 0 with bit 12, which raises no summary.
    const GteShortVector near = {-8, 4, 0, 0};
    int32_t sxy = 0, p = -1, flag = -1;
    // The screen position is the vertex plus the offset: (-8 + 160, 4 + 120).
    EXPECT_EQ(RotTransPers(&near, &sxy, &p, &flag), 250); // 1000 >> 2
    EXPECT_EQ(sxy, Packed(152, 124));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(flag, 0x1000);

    // With SetFogNear(1000, 1000): DQA = -320, DQB = 0x1400000. At depth 2000 q = 0x8000:
    // P = 32768·-320 + 20971520 = 10485760 → p = 2560.
    SetFogNear(1000, 1000);
    const GteShortVector far = {0, 0, 1000, 0};
    // 2000 >> 2 = 500. The vertex lies on the axis, so it lands on the offset itself.
    EXPECT_EQ(RotTransPers(&far, &sxy, &p, &flag), 500);
    EXPECT_EQ(sxy, Packed(160, 120));
    EXPECT_EQ(p, 2560);
    EXPECT_EQ(flag, 0);

    // The origin at depth 0 with no translation: division overflow.
    const GteMatrix still = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    SetTransMatrix(&still);
    const GteShortVector origin = {0, 0, 0, 0};
    // The return is 0, and FLAG carries bit 17 with the summary bit.
    EXPECT_EQ(RotTransPers(&origin, &sxy, &p, &flag), 0);
    EXPECT_EQ((uint32_t)flag & 0x80020000u, 0x80020000u);
}

TEST_F(GteLibraryTest, ThreeAndFourVertexProjections)
{
    SetUpCamera();
    // Depths 1000, 2000, 1000 and 4000: q = 1, 0.5, 1 and 0.25.
    const GteShortVector v[4] = {{-8, 4, 0, 0}, {0, 0, 1000, 0}, {10, 10, 0, 0}, {400, -400, 3000, 0}};
    int32_t sxy[4] = {}, p = -1, flag = -1;
    // 250 is 1000 >> 2, the depth shared by the first and third vertices. p and flag are as for
    // the single-vertex case at that depth.
    EXPECT_EQ(RotTransPers3(&v[0], &v[1], &v[2], &sxy[0], &sxy[1], &sxy[2], &p, &flag), 250);
    EXPECT_EQ(sxy[0], Packed(152, 124));
    EXPECT_EQ(sxy[1], Packed(160, 120));
    EXPECT_EQ(sxy[2], Packed(170, 130));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(flag, 0x1000);

    // The fourth: X = 16384·400 + 160·65536 → 260; Y = 16384·-400 + 120·65536 → 20.
    EXPECT_EQ(RotTransPers4(&v[0], &v[1], &v[2], &v[3], &sxy[0], &sxy[1], &sxy[2], &sxy[3], &p, &flag), 1000);
    EXPECT_EQ(sxy[2], Packed(170, 130));
    EXPECT_EQ(sxy[3], Packed(260, 20));

    // A first vertex at depth 0 flags RTPT; *flag is that FLAG ORed with the fourth's.
    const GteShortVector atEye = {0, 0, -1000, 0};
    // The return still comes from the fourth vertex: 4000 >> 2.
    EXPECT_EQ(RotTransPers4(&atEye, &v[1], &v[2], &v[3], &sxy[0], &sxy[1], &sxy[2], &sxy[3], &p, &flag), 1000);
    EXPECT_EQ((uint32_t)flag, 0x80021000u);
    EXPECT_EQ(Tesk_GteCtrlRead(31), 0x1000); // the fourth's own

    // Z means: 341·(1000 + 2000 + 1000) >> 12 = 333; 256·(1000 + 2000 + 1000 + 4000) >> 12 = 500.
    EXPECT_EQ(RotAverage3(&v[0], &v[1], &v[2], &sxy[0], &sxy[1], &sxy[2], &p, &flag), 333);
    EXPECT_EQ(flag, 0x1000);
    // RotAverage4 projects all four vertices too, so sxy[3] matches the RotTransPers4 result.
    EXPECT_EQ(RotAverage4(&v[0], &v[1], &v[2], &v[3], &sxy[0], &sxy[1], &sxy[2], &sxy[3], &p, &flag), 500);
    EXPECT_EQ(sxy[3], Packed(260, 20));
}

TEST_F(GteLibraryTest, BackFacesReturnEarlyAndWriteOnlyTheFlag)
{
    SetUpCamera();
    // On screen (152,124), (160,120), (170,130): 152·-10 + 160·6 + 170·4 = 120 > 0.
    const GteShortVector a = {-8, 4, 0, 0}, b = {0, 0, 1000, 0}, c = {10, 10, 0, 0}, d = {400, -400, 3000, 0};
    int32_t sxy[4] = {7, 7, 7, 7}, p = 7, otz = 7, flag = 7;
    // Positive NCLIP means front-facing, so everything is written. The return is the unshifted
    // Z-mean product 341·4000, and otz is that value >> 12 = 333.
    EXPECT_EQ(RotAverageNclip3(&a, &b, &c, &sxy[0], &sxy[1], &sxy[2], &p, &otz, &flag), 1364000); // 341·4000
    EXPECT_EQ(sxy[0], Packed(152, 124));
    EXPECT_EQ(sxy[2], Packed(170, 130));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(otz, 333);
    EXPECT_EQ(flag, 0x1000);

    int32_t back[4] = {7, 7, 7, 7};
    p = otz = flag = 7;
    // Swapping b and c reverses the winding, so NCLIP is -120. The call returns that value, and of
    // all its outputs writes only the flag.
    EXPECT_EQ(RotAverageNclip3(&a, &c, &b, &back[0], &back[1], &back[2], &p, &otz, &flag), -120);
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[2], 7);
    EXPECT_EQ(p, 7);
    EXPECT_EQ(otz, 7);
    EXPECT_EQ(flag, 0x1000);

    // Quads: 256·(1000 + 2000 + 1000 + 4000) = 2048000 → otz 500.
    EXPECT_EQ(RotAverageNclip4(&a, &b, &c, &d, &sxy[0], &sxy[1], &sxy[2], &sxy[3], &p, &otz, &flag), 2048000);
    EXPECT_EQ(sxy[3], Packed(260, 20));
    EXPECT_EQ(otz, 500);
    EXPECT_EQ(flag, 0x1000);
    p = otz = 7;
    EXPECT_EQ(RotAverageNclip4(&a, &c, &b, &d, &back[0], &back[1], &back[2], &back[3], &p, &otz, &flag), -120);
    EXPECT_EQ(back[3], 7);
    EXPECT_EQ(otz, 7);

    // A line seen edge-on is culled too (NCLIP 0).
    const GteShortVector e = {-16, 8, 0, 0};
    // e projects to (144, 128) and the third vertex repeats a, so the area is 0. Zero counts as
    // culled, and the outputs keep 7.
    EXPECT_EQ(RotAverageNclip3(&a, &e, &a, &back[0], &back[1], &back[2], &p, &otz, &flag), 0);
    EXPECT_EQ(back[0], 7);
}

TEST_F(GteLibraryTest, NormalClipAndZMeans)
{
    // The sign gives the winding: this order is +1, the swapped order -1, and three collinear
    // points give 0.
    EXPECT_EQ(NormalClip(Packed(0, 0), Packed(1, 0), Packed(0, 1)), 1);
    EXPECT_EQ(NormalClip(Packed(0, 0), Packed(0, 1), Packed(1, 0)), -1);
    EXPECT_EQ(NormalClip(Packed(0, 0), Packed(5, 5), Packed(10, 10)), 0);
    // 1000·(0 - 0) + 0·(0 - -1000) + -1000·(-1000 - 0) = 1000000.
    EXPECT_EQ(NormalClip(Packed(1000, -1000), Packed(0, 0), Packed(-1000, 0)), 1000000);

    // InitGeom restores the Z-mean scales 341 and 256 used below.
    InitGeom();
    EXPECT_EQ(AverageZ3(1000, 2000, 3000), 499);          // 341·6000 >> 12
    EXPECT_EQ(AverageZ3(0x10000 + 1000, 2000, 3000), 499); // low 16 bits
    EXPECT_EQ(AverageZ4(100, 200, 300, 400), 62);          // 256·1000 >> 12
    EXPECT_EQ(AverageZ3(0xFFFF, 0xFFFF, 0xFFFF), 16367);   // 341·196605 = 67042305
    // 32767·196605 = 6442156035, 32 bits: 2147188739 >> 12 = 524216, OTZ limited.
    Tesk_GteCtrlWrite(29, 0x7FFF);
    EXPECT_EQ(AverageZ3(0xFFFF, 0xFFFF, 0xFFFF), 524216);
    // The return is MAC0 >> 12 without a limit, while OTZ (data register 7) saturates at 0xFFFF
    // and raises bit 18 with the summary bit.
    EXPECT_EQ(Tesk_GteDataRead(7), 0xFFFFu);
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(31), 0x80040000u);
}

// The base SetUp runs first so the shared test state is in place before the lighting registers are
// written.
class GteLightingTest : public GteLibraryTest {
protected:
    // One light along +z, coloured (1.0, 0.5, 0); back colour (16, 32, 48); far colour
    // (10, 20, 30).
    void SetUp() override
    {
        GteLibraryTest::SetUp();
        // Only the first light row is non-zero, so IR1 equals the normal's z. The colour matrix
        // gives that light red 1.0 and green 0.5.
        const GteMatrix light = {{{0, 0, 4096}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
        const GteMatrix colour = {{{4096, 0, 0}, {2048, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
        SetLightMatrix(&light);
        SetColorMatrix(&colour);
        // The back colour is stored times 16, as (256, 512, 768), and the far colour as (160, 320,
        // 480).
        SetBackColor(16, 32, 48);
        SetFarColor(10, 20, 30);
    }
    // Normals use 4096 as 1.0: facing is +1, half is +0.5 and away is -1 along z.
    const GteShortVector facing = {0, 0, 4096, 0};
    const GteShortVector half = {0, 0, 2048, 0};
    const GteShortVector away = {0, 0, -4096, 0};
    // The code byte 0x34 is there to check that the calls which read the input colour copy its
    // code to the result.
    const GteColor input = {128, 255, 64, 0x34};
};

TEST_F(GteLightingTest, NormalColorLightsOverTheBackColour)
{
    // Facing: IR1 = 4096; (256 + 4096, 512 + 2048, 768) = (4352 → 255, 2560 → 160, 48).
    // Half: (256 + 2048, 512 + 1024, 768) → (144, 96, 48). Away: IR1 clamps at 0 → (16, 32, 48).
    GteColor out = {};
    NormalColor(&facing, &out);
    EXPECT_TRUE(SameColor(out, 255, 160, 48, 0));
    // Bit 21 shows the red channel saturating (4352 >> 4 is above 255).
    EXPECT_NE(Tesk_GteCtrlRead(31) & (1 << 21), 0); // red saturated
    NormalColor(&half, &out);
    EXPECT_TRUE(SameColor(out, 144, 96, 48, 0));
    GteColor ignored = {1, 2, 3, 4};
    NormalColor(&away, &ignored, &out); // the game's form: the colour is not read
    EXPECT_TRUE(SameColor(out, 16, 32, 48, 0));

    GteColor three[3] = {};
    // Each normal is lit on its own and written to its own output, in argument order.
    NormalColor3(&facing, &half, &away, &three[0], &three[1], &three[2]);
    EXPECT_TRUE(SameColor(three[0], 255, 160, 48, 0));
    EXPECT_TRUE(SameColor(three[1], 144, 96, 48, 0));
    EXPECT_TRUE(SameColor(three[2], 16, 32, 48, 0));
    GteColor again[3] = {};
    NormalColor3(&away, &facing, &half, &ignored, &again[0], &again[1], &again[2]);
    EXPECT_TRUE(SameColor(again[0], 16, 32, 48, 0));
    EXPECT_TRUE(SameColor(again[2], 144, 96, 48, 0));
}

TEST_F(GteLightingTest, NormalColorColModulatesByTheInput)
{
    // Half: IR (2304, 1536, 768) times (128, 255, 64)·16 >> 12 = (1152, 1530, 192)
    // → (72, 95, 12), code 0x34.
    GteColor out = {};
    // The input channels times 16 act as 1.12 factors: 255·16 = 4080 is nearly 1.0, so green
    // barely drops.
    NormalColorCol(&half, &input, &out);
    EXPECT_TRUE(SameColor(out, 72, 95, 12, 0x34));

    // Facing: (4352, 2560, 768) → (2048·4352, 4080·2560, 1024·768) >> 12 = (2176, 2550, 192)
    // → (136, 159, 12); away: (256, 512, 768) → (128, 510, 192) → (8, 31, 12).
    GteColor three[3] = {};
    // All three outputs share the input colour's code.
    NormalColorCol3(&facing, &half, &away, &input, &three[0], &three[1], &three[2]);
    EXPECT_TRUE(SameColor(three[0], 136, 159, 12, 0x34));
    EXPECT_TRUE(SameColor(three[1], 72, 95, 12, 0x34));
    EXPECT_TRUE(SameColor(three[2], 8, 31, 12, 0x34));
}

TEST_F(GteLightingTest, NormalColorDpqCuesTheLitColour)
{
    GteColor out = {};
    // With p = 0 there is no depth cue, so the result equals NormalColorCol's for the same normal.
    NormalColorDpq(&half, &input, 0, &out);
    EXPECT_TRUE(SameColor(out, 72, 95, 12, 0x34));
    // p = 4096: A = (1152, 1530, 192)·4096, t = FC - A / 4096, MAC = FC = (160, 320, 480).
    NormalColorDpq(&half, &input, 4096, &out);
    EXPECT_TRUE(SameColor(out, 10, 20, 30, 0x34));
}

TEST_F(GteLightingTest, DpqColorRunsFromTheInputToTheFarColour)
{
    const GteColor in = {200, 100, 50, 0x2C};
    GteColor out = {};
    // p = 0 returns the input unchanged, and p = 4096 lands exactly on the far colour; the code
    // byte is kept both times.
    DpqColor(&in, 0, &out);
    EXPECT_TRUE(SameColor(out, 200, 100, 50, 0x2C));
    DpqColor(&in, 4096, &out);
    EXPECT_TRUE(SameColor(out, 10, 20, 30, 0x2C));
    // p = 2048: R t = (160·4096 - 200·65536) >> 12 = -3040, (13107200 - 3040·2048) >> 12 = 1680
    // → 105; G (6553600 - 1280·2048) >> 12 = 960 → 60; B (3276800 - 320·2048) >> 12 = 640 → 40.
    DpqColor(&in, 2048, &out);
    EXPECT_TRUE(SameColor(out, 105, 60, 40, 0x2C));
}

TEST_F(GteLibraryTest, VectorNormalCallsAreNotImplemented)
{
    // The capture gathers log lines so the number of warnings can be counted.
    zvtest::SdkLogCapture log;
    const GteVector v = {100, 0, 0, 0};
    const GteShortVector s = {100, 0, 0, 0};
    GteVector out = {1, 2, 3, 4};
    GteShortVector outS = {5, 6, 7, 8};
    for (int call = 0; call < 2; call++) {
        // Each call returns 0 and leaves its output as it was, as the checks after the loop show.
        EXPECT_EQ(VectorNormal(&v, &out), 0);
        EXPECT_EQ(VectorNormalS(&v, &outS), 0);
        EXPECT_EQ(VectorNormalSS(&s, &outS), 0);
    }
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.z, 3);
    EXPECT_EQ(outS.x, 5);
    // Six calls give three messages, so each function logs only on its first call.
    EXPECT_EQ(log.count("not implemented"), 3);
    EXPECT_EQ(log.count("[VectorNormal]"), 1);
    EXPECT_EQ(log.count("[VectorNormalSS]"), 1);
}

} // namespace
