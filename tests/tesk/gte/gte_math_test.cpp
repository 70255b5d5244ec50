// Sines, cosines, square roots and rotation matrices against the maths
// library, and projection against exact perspective.
#include "tesk/src/tesk/libgte.h"
#include "tesk/src/tesk/libgte_local.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

namespace {

class GteMathTest : public zvtest::SdkTest {};

constexpr double kTurn = 2.0 * M_PI / 4096.0;

uint32_t NextRandom(uint64_t *state)
{
    *state ^= *state << 13;
    *state ^= *state >> 7;
    *state ^= *state << 17;
    return (uint32_t)*state;
}

TEST_F(GteMathTest, TablesHoldTheirDefinitions)
{
    for (int i = 0; i <= 1024; i++) {
        ASSERT_EQ(kGteSinTable[i], lround(4096.0 * sin(kTurn * i))) << i;
    }
    EXPECT_EQ(kGteSinTable[1025], 0);
    EXPECT_EQ(kGteSinTable[1027], 0);
    // The packed table: sine of i low, the entry 1023 - i (one step past the
    // cosine of i) high.
    EXPECT_EQ(kGteRcossinQuarter[0], 4096u << 16);
    EXPECT_EQ(kGteRcossinQuarter[1023], (uint32_t)lround(4096.0 * sin(kTurn * 1023)));
    EXPECT_EQ((int16_t)(kGteRcossinQuarter[1000] >> 16), lround(4096.0 * cos(kTurn * 1001)));
    for (int i = 0; i < 192; i++) {
        ASSERT_EQ(kGteSqrtTable[i], (uint16_t)floor(4096.0 * sqrt((i + 64) / 64.0))) << i;
    }
    EXPECT_EQ(kGteSqrtTable[0], 4096);
    EXPECT_EQ(kGteSqrtTable[191], 8175);
    // The division's seeds at both ends: (0x40000 / 0x100 + 1) / 2 - 0x101 = 255 and
    // max(0, (0x40000 / 0x200 + 1) / 2 - 0x101) = 0.
    EXPECT_EQ(kGteUnrTable[0], 255);
    EXPECT_EQ(kGteUnrTable[256], 0);
}

TEST_F(GteMathTest, SinesAndCosinesAtTheirAnchors)
{
    struct Anchor {
        int32_t angle;
        int32_t sine;
        int32_t cosine;
    };
    const Anchor anchors[] = {
        {0, 0, 4096},          {1024, 4096, 0},      {-1024, -4096, 0},   {2048, 0, -4096},
        {3072, -4096, 0},      {4097, 6, 4096},      {1, 6, 4096},        {512, 2896, 2896},
        {1000, 4093, 151},     {-3000, 4071, -451}, {INT32_MIN, 0, 4096}, {INT32_MAX, -6, 4096},
    };
    for (const Anchor &a : anchors) {
        EXPECT_EQ(rsin(a.angle), a.sine) << a.angle;
        EXPECT_EQ(rcos(a.angle), a.cosine) << a.angle;
    }
    EXPECT_EQ(sin_1(1024), 4096);
    EXPECT_EQ(sin_1(3072), -4096);
    EXPECT_EQ(sin_1(4096), 0);
}

TEST_F(GteMathTest, SinesAndCosinesFollowTheMathsLibrary)
{
    for (int32_t a = -8192; a <= 8192; a++) {
        ASSERT_EQ(rsin(a), lround(4096.0 * sin(kTurn * a))) << a;
        ASSERT_EQ(rcos(a), lround(4096.0 * cos(kTurn * a))) << a;
        ASSERT_EQ(rcos(-a), rcos(a)) << a;
        ASSERT_EQ(rsin(-a), -rsin(a)) << a;
    }
    uint64_t state = 7;
    for (int round = 0; round < 10000; round++) {
        int32_t a = (int32_t)NextRandom(&state);
        ASSERT_EQ(rcos(a), rcos(a == INT32_MIN ? a : -a)) << a;
        ASSERT_EQ(rsin(a), rsin(a % 4096)) << a;
    }
}

TEST_F(GteMathTest, SquareRootsAtTheirAnchors)
{
    // SquareRoot0(3) is 1: 3 is read as 192 / 64 and sqrt(3) = 1.73 is cut to 1.
    // Small x: n = 30, d = x << 6, so 1, 2, 3 take table[0, 64, 128] = 4096, 5792, 7094;
    // 100: n = 24, d = 100, table[36] = 5120, << 3; 255: table[191] = 8175, << 3.
    struct Root {
        int64_t x;
        int32_t root0;
        int32_t root12;
    };
    const Root roots[] = {
        {0, 0, 0},         {1, 1, 64},        {2, 1, 90},           {3, 1, 110},
        {100, 10, 640},    {4096, 64, 4096},  {16384, 128, 8192},   {255, 15, 1021},
        // 0x7FFFFFFF: n = 0, d = x >> 24 = 127, table[63] = floor(512·sqrt(127)) = 5769;
        // 5769 << 15 = 189038592; >> 12 = 46152 (sqrt 46340.9), >> 6 = 2953728.
        {0x7FFFFFFF, 46152, 2953728},
        // Only the low 32 bits choose the scale, and they are 0.
        {0x100000000, 0, 0},
    };
    for (const Root &r : roots) {
        EXPECT_EQ(SquareRoot0(r.x), r.root0) << r.x;
        EXPECT_EQ(SquareRoot12(r.x), r.root12) << r.x;
    }
}

TEST_F(GteMathTest, SquareRootsNeverExceedTheRootAndStayWithinAStep)
{
    uint64_t state = 99;
    for (int round = 0; round < 100000; round++) {
        int64_t x = round < 70000 ? round : (int64_t)(NextRandom(&state) & 0x7FFFFFFF);
        double root = sqrt((double)x);
        int32_t r0 = SquareRoot0(x);
        ASSERT_LE(r0, root) << x;
        ASSERT_GE(r0, root * (1.0 - 1.0 / 128.0) - 1.0) << x;
        // SquareRoot12 is sqrt(x / 4096) in 4.12: sqrt(x) × 64.
        int32_t r12 = SquareRoot12(x);
        ASSERT_LE(r12, root * 64.0) << x;
        ASSERT_GE(r12, root * 64.0 * (1.0 - 1.0 / 128.0) - 1.0) << x;
    }
}

TEST_F(GteMathTest, NegativeSquareRootsWarnAndWrapTheirIndex)
{
    zvtest::SdkLogCapture log;
    // -5: low word 0xFFFFFFFB, b = 4, 29 leading zeros → n = 28; d = -5 << 4 = -80; index -144,
    // out of bounds → -144 mod 192 = 48; table[48] = floor(512·sqrt(112)) = 5418;
    // (5418 << 1) >> 12 = 2.
    EXPECT_EQ(SquareRoot0(-5), 2);
    EXPECT_EQ(log.count("SquareRoot0(-5) negative value"), 1);
    EXPECT_EQ(log.count("SquareRoot0(-5) out of bounds"), 1);
    EXPECT_EQ(log.count("tesk/src/tesk/libgte_sw_sqrt"), 2);
    // -1: b = 0, which the table reads as 31 leading zeros → n = 30; d = -1 << 6 = -64;
    // index -128 → 64; table[64] = floor(512·sqrt(128)) = 5792; 5792 >> 6 = 90.
    EXPECT_EQ(SquareRoot12(-1), 90);
    EXPECT_EQ(log.count("SquareRoot12(-1) negative value"), 1);
    EXPECT_EQ(log.count("SquareRoot12(-1) out of bounds"), 1);
}

// R · Rᵀ = 4096² · I within the rounding of 4.12 elements, and det R = 1.
void ExpectOrthonormal(const GteMatrix &m, double tolerance, const char *what, int32_t x, int32_t y, int32_t z)
{
    double e[3][3];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            e[i][j] = m.m[i][j] / 4096.0;
        }
    }
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            double dot = e[i][0] * e[j][0] + e[i][1] * e[j][1] + e[i][2] * e[j][2];
            ASSERT_NEAR(dot, i == j ? 1.0 : 0.0, tolerance) << what << " " << x << "," << y << "," << z;
        }
    }
    double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                 e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    ASSERT_NEAR(det, 1.0, 2.0 * tolerance) << what;
}

// The exact rotation about one axis: a the index of the axis.
void AxisRotation(int axis, double angle, double r[3][3])
{
    double c = cos(angle), s = sin(angle);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r[a][a] = c;
    r[a][b] = -s;
    r[b][a] = s;
    r[b][b] = c;
}

void Multiply(const double a[3][3], const double b[3][3], double out[3][3])
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
}

// Every element within units / 4096 of the exact one.
void ExpectNear(const GteMatrix &m, const double exact[3][3], double units, const char *what)
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_NEAR(m.m[i][j] / 4096.0, exact[i][j], units / 4096.0) << what << " element " << i << j;
        }
    }
}

TEST_F(GteMathTest, RotationMatricesAreOrthonormalAndMatchTheExactProduct)
{
    uint64_t state = 12345;
    for (int round = 0; round < 3000; round++) {
        GteShortVector r = {(int16_t)NextRandom(&state), (int16_t)NextRandom(&state), (int16_t)NextRandom(&state), 0};
        double rx[3][3], ry[3][3], rz[3][3], xy[3][3], exact[3][3];
        AxisRotation(0, kTurn * r.x, rx);
        AxisRotation(1, kTurn * r.y, ry);
        AxisRotation(2, kTurn * r.z, rz);

        GteMatrix m = {};
        RotMatrix(&r, &m);
        // Its cosines are one table step (2π / 4096) ahead of its sines, so rows are off
        // unit length and square by up to a few thousandths.
        ExpectOrthonormal(m, 0.01, "RotMatrix", r.x, r.y, r.z);
        Multiply(rx, ry, xy);
        Multiply(xy, rz, exact);
        // One table step in the cosines moves an element by up to about 2 · 6.3/4096.
        ExpectNear(m, exact, 16.0, "RotMatrix");

        GteMatrix yxz = {};
        yxz.t[0] = 5;
        RotMatrixYXZ(&r, &yxz);
        ExpectOrthonormal(yxz, 0.003, "RotMatrixYXZ", r.x, r.y, r.z);
        EXPECT_EQ(yxz.t[0], 0);
        Multiply(ry, rx, xy);
        Multiply(xy, rz, exact);
        ExpectNear(yxz, exact, 3.0, "RotMatrixYXZ");

        // Rotations about single axes on the left of an identity.
        GteMatrix axes = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {1, 2, 3}};
        RotMatrixX(r.x, &axes);
        RotMatrixY(r.y, &axes);
        RotMatrixZ(r.z, &axes);
        ExpectOrthonormal(axes, 0.004, "RotMatrixX/Y/Z", r.x, r.y, r.z);
        EXPECT_EQ(axes.t[2], 3);
        Multiply(ry, rx, xy);
        Multiply(rz, xy, exact);
        // Three steps, each rounding two products down.
        ExpectNear(axes, exact, 6.0, "RotMatrixX/Y/Z");
    }
}

TEST_F(GteMathTest, RotMatrixTakesItsCosineFromThePackedTable)
{
    GteShortVector zero = {0, 0, 0, 0};
    GteMatrix m = {};
    m.t[1] = 77;
    EXPECT_EQ(RotMatrix(&zero, &m), &m);
    const int16_t identity[3][3] = {{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}};
    EXPECT_EQ(memcmp(m.m, identity, sizeof(identity)), 0);
    EXPECT_EQ(m.t[1], 77);

    // The cosine of 1000 from the packed table is the sine of 23, round(144.48) = 144,
    // while rcos(1000) is the sine of 24, round(150.76) = 151.
    GteShortVector x1000 = {1000, 0, 0, 0};
    RotMatrix(&x1000, &m);
    EXPECT_EQ(m.m[2][2], 144);
    EXPECT_EQ(m.m[1][1], 144);
    EXPECT_EQ(rcos(1000), 151);
    // Its sine is the table's: m[2][1] = sx·cz·4096 >> 24 = sin(1000) = round(4093.1).
    EXPECT_EQ(m.m[2][1], 4093);
    EXPECT_EQ(m.m[1][2], -4093);
}

// RotTransPers against the exact perspective of the same view position.
TEST_F(GteMathTest, ProjectedVerticesLieWithinAPixelOfExactPerspective)
{
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(512);
    uint64_t state = 4242;
    int projected = 0;
    for (int round = 0; round < 20000; round++) {
        GteShortVector angles = {(int16_t)(NextRandom(&state) & 0xFFF), (int16_t)(NextRandom(&state) & 0xFFF),
                                 (int16_t)(NextRandom(&state) & 0xFFF), 0};
        GteMatrix m = {};
        RotMatrix(&angles, &m);
        m.t[0] = (int32_t)(NextRandom(&state) % 2001) - 1000;
        m.t[1] = (int32_t)(NextRandom(&state) % 2001) - 1000;
        m.t[2] = 1200 + (int32_t)(NextRandom(&state) % 20000); // view depth above H / 2
        SetRotMatrix(&m);
        SetTransMatrix(&m);
        GteShortVector v = {(int16_t)(NextRandom(&state) % 1001 - 500), (int16_t)(NextRandom(&state) % 1001 - 500),
                            (int16_t)(NextRandom(&state) % 1001 - 500), 0};
        int32_t sxy = 0, p = 0, flag = 0;
        int32_t otz = RotTransPers(&v, &sxy, &p, &flag);

        // The view position, in the test's own arithmetic: whole units, rounded down.
        int64_t view[3];
        for (int i = 0; i < 3; i++) {
            int64_t sum = (int64_t)m.t[i] * 4096 + (int64_t)m.m[i][0] * v.x + (int64_t)m.m[i][1] * v.y +
                          (int64_t)m.m[i][2] * v.z;
            view[i] = sum >= 0 ? sum / 4096 : -((-sum + 4095) / 4096);
        }
        ASSERT_EQ(otz, (int32_t)(view[2] >> 2));
        double sx = 160.0 + 512.0 * (double)view[0] / (double)view[2];
        double sy = 120.0 + 512.0 * (double)view[1] / (double)view[2];
        if (sx < -1030 || sx > 1030 || sy < -1030 || sy > 1030) {
            ASSERT_NE(flag & 0x6000, 0);
            continue;
        }
        if (sx < -1020 || sx > 1020 || sy < -1020 || sy > 1020) {
            continue; // at the limit, rounding decides
        }
        projected++;
        int16_t gotX = (int16_t)(sxy & 0xFFFF);
        int16_t gotY = (int16_t)((uint32_t)sxy >> 16);
        // The quotient is within 3/65536 of H / Z; the coordinate then drops its fraction.
        ASSERT_LE(fabs(gotX - sx), 1.0 + 3.0 * fabs((double)view[0]) / 65536.0) << gotX << " vs " << sx;
        ASSERT_LE(fabs(gotY - sy), 1.0 + 3.0 * fabs((double)view[1]) / 65536.0) << gotY << " vs " << sy;
        ASSERT_EQ((uint32_t)flag & ~0x1000u, 0u) << std::hex << flag; // only the depth-cue bit
    }
    EXPECT_GT(projected, 15000);
}

} // namespace
