// The game's integer maths against hand-worked values, the generator's own
// recurrence and double-precision trigonometry.
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "tesk/src/tesk/libgte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <math.h>
#include <stdlib.h>
#include <stdint.h>

namespace {

// Angles in these tests are in units of 4096 to a full turn, so radians convert as radians × 2048
// / π: a quarter turn is 1024 and an eighth is 512.
constexpr double kPi = 3.14159265358979323846;

// ---- Arctangent ----

TEST(GameMathAtan2, HandWorkedAngles)
{
    struct Case {
        int32_t x, y, angle;
    };
    // Atan2 takes x first and y second. Its result runs from -1024 to 3072: with negative y,
    // positive x gives -1024..0 and negative x gives 2048..3072. For example, (-5, -5) gives 2560
    // rather than -1536.
    const Case cases[] = {
        {0, 0, 0},
        {5, 5, 512},
        {-1, 0, 2048},
        {1, -1000000, -1024},
        {-5, -5, 2560},
        {0, 7, 1024},
        {0, -7, -1024},
        {9, 0, 0},
        {3, -3, -512},
        {-3, 3, 1536},
        // |x| < |y|: 1024 - table[512], table[512] = round(0.4636476 x 651.8986) = 302.
        {1, 2, 722},
        {-1, 2, 1326},
        {-1, -2, 2770},
        // table[1] = round(0.6366) = 1.
        {1024, 1, 1},
        // The extremes take their magnitudes in 64 bits.
        {INT32_MIN, 0, 2048},
        {0, INT32_MIN, -1024},
        {INT32_MIN, INT32_MIN, 2560},
        {INT32_MAX, INT32_MIN, -512},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Atan2(c.x, c.y), c.angle) << "Atan2(" << c.x << ", " << c.y << ")";
    }
}

TEST(GameMathAtan2, TableIsTheRoundedArctangent)
{
    // Entry i must be atan(i / 1024) in turn units, rounded to the nearest integer. Index 1024
    // must exist and hold 512, which is a ratio of 1 and an eighth of a turn.
    for (int32_t i = 0; i < kAtanTableSize; i++) {
        const double exact = atan(i / 1024.0) * 2048.0 / kPi;
        ASSERT_EQ(g_AtanTable[i], (int16_t)lround(exact)) << "entry " << i;
        if (i > 0) {
            // The entries must never decrease, so a larger ratio never maps to a smaller angle.
            ASSERT_GE(g_AtanTable[i], g_AtanTable[i - 1]) << "entry " << i;
        }
    }
    EXPECT_EQ(g_AtanTable[0], 0);
    EXPECT_EQ(g_AtanTable[1024], 512);
}

TEST(GameMathAtan2, StaysWithinTheTableStepOfTheTrueAngle)
{
    // A rounded table and a truncated index: at most about 1.14 units off.
    double worst = 0;
    // The steps of 37 and 41 put 109 × 98 points on the grid. They cover all four quadrants and
    // both the |x| < |y| and |x| ≥ |y| branches. The origin is skipped because its true angle is
    // undefined.
    for (int32_t x = -2000; x <= 2000; x += 37) {
        for (int32_t y = -2000; y <= 2000; y += 41) {
            if (x == 0 && y == 0) {
                continue;
            }
            const int32_t angle = Atan2(x, y);
            ASSERT_GE(angle, -1024);
            ASSERT_LE(angle, 3072);
            double exact = atan2((double)y, (double)x) * 2048.0 / kPi;
            // The difference is wrapped into [-2048, 2048) so that equivalent angles compare as
            // equal. For example, a result of 2560 against an exact -1536 gives 4096 + 10240 =
            // 14336, which is 2048 mod 4096, minus 2048 = 0.
            double diff = fmod(angle - exact + 8192.0 + 2048.0, 4096.0) - 2048.0;
            worst = fmax(worst, fabs(diff));
        }
    }
    EXPECT_LE(worst, 1.2);
}

// ---- Matrices ----

GteMatrix Diagonal(int16_t d)
{
    // The elements are 4.12 fixed point: 4096 is 1.0, so Diagonal(4096) is the identity and
    // Diagonal(8192) doubles. The translation stays zero.
    GteMatrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = d;
    return m;
}

TEST(GameMathMatrix, MulMatrix2KeepsTheLow16BitsAndTheTranslation)
{
    GteMatrix a = Diagonal(4096), b = Diagonal(4096);
    b.t[0] = 7, b.t[1] = -8, b.t[2] = 9;
    // MulMatrix2 writes the product a × b into its second argument. The translation that b already
    // had must come through unchanged.
    MulMatrix2(&a, &b);
    const GteMatrix identity = Diagonal(4096);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(b.m[i][j], identity.m[i][j]);
        }
    }
    EXPECT_EQ(b.t[0], 7);
    EXPECT_EQ(b.t[1], -8);
    EXPECT_EQ(b.t[2], 9);

    // 32767 x 32767 = 1073676289 >> 12 = 262128 = 0x3FFF0: low 16 bits -16,
    // no saturation.
    GteMatrix big = Diagonal(32767), big2 = Diagonal(32767);
    MulMatrix2(&big, &big2);
    EXPECT_EQ(big2.m[0][0], -16);
    EXPECT_EQ(big2.m[0][1], 0);

    // Three such products: 3221028867 >> 12 = 786384 = 0xBFFD0: -48.
    GteMatrix full = {}, full2 = {};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            full.m[i][j] = full2.m[i][j] = 32767;
        }
    }
    MulMatrix2(&full, &full2);
    EXPECT_EQ(full2.m[2][1], -48);

    // The shift is arithmetic: -1 x 1 >> 12 is -1, not 0.
    GteMatrix neg = Diagonal(-1), one = Diagonal(1);
    MulMatrix2(&neg, &one);
    EXPECT_EQ(one.m[1][1], -1);
}

TEST(GameMathMatrix, ApplyMatrixTruncatesToTheOutputWidth)
{
    const GteMatrix twice = Diagonal(8192);
    const GteShortVector sv = {20000, -3, 7, 0};
    GteShortVector sout = {};
    // ApplyMatrixSV returns its output pointer, and each result is (element × component) >> 12 cut
    // to 16 bits. For example, -3 × 8192 >> 12 = -6.
    EXPECT_EQ(ApplyMatrixSV(&twice, &sv, &sout), &sout);
    EXPECT_EQ(sout.x, -25536); // 40000 in 16 bits
    EXPECT_EQ(sout.y, -6);
    EXPECT_EQ(sout.z, 14);

    const GteMatrix identity = Diagonal(4096);
    // INT32_MAX × 4096 only survives the >> 12 exactly if the product is kept in 64 bits before
    // the shift.
    const GteVector lv = {INT32_MAX, INT32_MIN, 5, 0};
    GteVector lout = {};
    EXPECT_EQ(ApplyMatrixLV(&identity, &lv, &lout), &lout);
    EXPECT_EQ(lout.x, INT32_MAX); // 64-bit products
    EXPECT_EQ(lout.y, INT32_MIN);
    EXPECT_EQ(lout.z, 5);
    ApplyMatrixLV(&twice, &lv, &lout);
    EXPECT_EQ(lout.x, -2); // 2 x (2^31 - 1) in 32 bits
    // INT32_MIN × 2 is -2^32, and its low 32 bits are 0.
    EXPECT_EQ(lout.y, 0);

    // A rotation with mixed rows: (0, 0, -4096), (0, 4096, 0), (4096, 0, 0).
    GteMatrix turn = {};
    // This is the same matrix as a quarter-turn yaw. Row 0 takes -z, so (100, 50, -1000) maps to
    // (-(-1000), 50, 100) = (1000, 50, 100).
    turn.m[0][2] = -4096, turn.m[1][1] = 4096, turn.m[2][0] = 4096;
    const GteVector p = {100, 50, -1000, 0};
    ApplyMatrixLV(&turn, &p, &lout);
    EXPECT_EQ(lout.x, 1000);
    EXPECT_EQ(lout.y, 50);
    EXPECT_EQ(lout.z, 100);
}

TEST(GameMathMatrix, AxisRotationsAtAQuarterTurn)
{
    // rsin(1024) = 4096, rcos(1024) = 0.
    const int16_t y[3][3] = {{0, 0, -4096}, {0, 4096, 0}, {4096, 0, 0}};
    const int16_t x[3][3] = {{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}};
    GteMatrix mx = {}, my = {}, mz = {};
    my.t[0] = 11; // the translation is left alone
    BuildRotMatrixX(&mx, 1024);
    BuildRotMatrixY(&my, 1024);
    BuildRotMatrixZ(&mz, -1024); // rsin(-1024) = -4096
    const int16_t z[3][3] = {{0, 4096, 0}, {-4096, 0, 0}, {0, 0, 4096}};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(mx.m[i][j], x[i][j]) << i << "," << j;
            EXPECT_EQ(my.m[i][j], y[i][j]) << i << "," << j;
            EXPECT_EQ(mz.m[i][j], z[i][j]) << i << "," << j;
        }
    }
    EXPECT_EQ(my.t[0], 11);
}

// ---- Camera matrix ----

struct Loaded {
    // This holds the rotation and translation as the geometry unit reads them back, not as the
    // caller built them.
    int16_t m[3][3];
    int32_t t[3];
};

Loaded LoadedRotation(void)
{
    Loaded out = {};
    int16_t e[9];
    for (int w = 0; w < 4; w++) {
        // Each 32-bit control word packs two 16-bit elements in row-major order, low half first.
        // Four words hold elements 0..7.
        const uint32_t word = (uint32_t)Tesk_GteCtrlRead(kGteCtrlRotation + w);
        e[2 * w] = (int16_t)(word & 0xFFFF);
        e[2 * w + 1] = (int16_t)(word >> 16);
    }
    // The ninth element, m[2][2], is the low half of the fifth word. The cast drops the upper
    // half.
    e[8] = (int16_t)Tesk_GteCtrlRead(kGteCtrlRotation + 4);
    for (int i = 0; i < 9; i++) {
        out.m[i / 3][i % 3] = e[i];
    }
    for (int i = 0; i < 3; i++) {
        // The translation follows as three whole 32-bit words.
        out.t[i] = Tesk_GteCtrlRead(kGteCtrlTranslation + i);
    }
    return out;
}

// The three axis rotations in double precision, rows as the game builds them.
void Rotation(double out[3][3], int axis, int32_t angle)
{
    // Here s and k are the sine and cosine of the angle converted from turn units to radians.
    const double s = sin(angle * 2 * kPi / 4096), k = cos(angle * 2 * kPi / 4096);
    const double x[3][3] = {{1, 0, 0}, {0, k, -s}, {0, s, k}};
    const double y[3][3] = {{k, 0, -s}, {0, 1, 0}, {s, 0, k}};
    const double z[3][3] = {{k, -s, 0}, {s, k, 0}, {0, 0, 1}};
    // Axis 0 picks x and 1 picks y; any other value picks z.
    const double(*pick)[3] = axis == 0 ? x : axis == 1 ? y : z;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            out[i][j] = pick[i][j];
        }
    }
}

// Multiply overwrites b with a × b, so each call left-multiplies the running matrix.
void Multiply(const double a[3][3], double b[3][3])
{
    // The sum goes into a temporary because the b[k][j] terms are still being read. Writing into b
    // in place would corrupt later terms of the same row.
    double r[3][3] = {};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            for (int k = 0; k < 3; k++) {
                r[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            b[i][j] = r[i][j];
        }
    }
}

class CameraMatrixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the geometry unit before and after each test keeps one test's loaded matrices
        // from showing in another's read-back.
        Tesk_GteResetForTests();
        m_state = {};
        m_camera = {};
    }
    void TearDown() override { Tesk_GteResetForTests(); }

    // The camera and look-behind matrices built, and the camera matrix
    // loaded into the geometry unit.
    struct Rows {
        int16_t m[3][3];
    };
    void ExpectMatrices(const Rows &camera, const Rows &behind)
    {
        // This is read once after the build. The unit's rotation must equal the camera matrix
        // element for element, not the look-behind matrix.
        const Loaded unit = LoadedRotation();
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                EXPECT_EQ(m_state.cameraMatrix.m[i][j], camera.m[i][j]);
                EXPECT_EQ(m_state.lookBehindMatrix.m[i][j], behind.m[i][j]);
                EXPECT_EQ(unit.m[i][j], camera.m[i][j]);
            }
        }
    }

    RenderState m_state;
    GameCamera m_camera;
};

TEST_F(CameraMatrixTest, AQuarterYawTurnsTheViewAndTheLookBehindNegatesRowsZeroAndTwo)
{
    // With only yaw at a quarter turn, the camera matrix must equal BuildRotMatrixY(1024), whose
    // rows are (0, 0, -4096), (0, 4096, 0), (4096, 0, 0).
    m_camera.yaw = 1024;
    // Nonzero translations are planted so the test can check that SetCameraRotMatrix rewrites only
    // the 3×3 parts of both matrices.
    m_state.cameraMatrix.t[0] = 123, m_state.cameraMatrix.t[1] = -4, m_state.cameraMatrix.t[2] = 5;
    m_state.lookBehindMatrix.t[0] = 77;
    SetCameraRotMatrix(&m_state, &m_camera);
    ExpectMatrices({{{0, 0, -4096}, {0, 4096, 0}, {4096, 0, 0}}}, {{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}});
    const Loaded unit = LoadedRotation();
    EXPECT_EQ(m_state.cameraMatrix.t[0], 123);
    EXPECT_EQ(m_state.cameraMatrix.t[1], -4);
    EXPECT_EQ(m_state.cameraMatrix.t[2], 5);
    EXPECT_EQ(m_state.lookBehindMatrix.t[0], 77);
    // Only the rotation is loaded; the unit's translation stays as it was.
    EXPECT_EQ(unit.t[0], 0);
}

// A mirror-course frame turns the view's x axis round: row 0 of the camera
// matrix negated, loaded so; the look-behind is built from the unmirrored
// matrix (the mirror pass mirrors its own copy).
TEST_F(CameraMatrixTest, TheMirrorFlagNegatesRowZeroOfTheCameraMatrixOnly)
{
    m_camera.yaw = 1024;
    m_state.mirrorFlag = 1;
    SetCameraRotMatrix(&m_state, &m_camera);
    // Only m[0][2] differs from the unmirrored case (4096 instead of -4096), while the look-behind
    // expectation is the same as in the unmirrored test.
    ExpectMatrices({{{0, 0, 4096}, {0, 4096, 0}, {4096, 0, 0}}}, {{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}});
    // Built afresh each time: a second call does not flip it back.
    SetCameraRotMatrix(&m_state, &m_camera);
    // A toggle applied to the stored matrix would have turned this back to -4096 on the second
    // call.
    EXPECT_EQ(m_state.cameraMatrix.m[0][2], 4096);
}

TEST_F(CameraMatrixTest, FollowsADoublePrecisionRotationOnAGrid)
{
    int worst = 0;
    // The grid is 9 pitches × 13 yaws × 5 rolls = 585 camera poses.
    for (int32_t pitch = -1800; pitch <= 1800; pitch += 450) {
        for (int32_t yaw = 0; yaw < 4096; yaw += 333) {
            for (int32_t roll = -600; roll <= 600; roll += 300) {
                m_camera.pitch = pitch, m_camera.yaw = yaw, m_camera.roll = roll;
                SetCameraRotMatrix(&m_state, &m_camera);
                double m[3][3], axis[3][3];
                // The reference is built as Z(roll) × X(pitch) × Y(yaw): yaw first, then pitch and
                // roll each multiplied on the left.
                Rotation(m, 1, yaw);
                Rotation(axis, 0, pitch);
                Multiply(axis, m);
                Rotation(axis, 2, roll);
                Multiply(axis, m);
                const Loaded unit = LoadedRotation();
                for (int i = 0; i < 3; i++) {
                    for (int j = 0; j < 3; j++) {
                        const int16_t got = m_state.cameraMatrix.m[i][j];
                        // The error is measured in 4.12 units, and the cast truncates it. Up to 4
                        // of 4096, about 0.1%, is allowed for the integer sine table and the
                        // rounding between products.
                        worst = std::max(worst, (int)fabs(got - m[i][j] * 4096));
                        ASSERT_EQ(unit.m[i][j], got);
                        const int16_t behind = m_state.lookBehindMatrix.m[i][j];
                        // The look-behind keeps row 1 and negates rows 0 and 2 at every pose. The
                        // cast keeps the negation in 16 bits.
                        ASSERT_EQ(behind, i == 1 ? got : (int16_t)-got) << i << "," << j;
                    }
                }
            }
        }
    }
    EXPECT_LE(worst, 4);
}

// ---- Random generator ----

class RandomTest : public ::testing::Test {
protected:
    // Zeroing the seed both ways lets every test start from the same known sequence.
    void SetUp() override { g_RandomSeed = 0; }
    void TearDown() override { g_RandomSeed = 0; }
};

// From seed 0, seed = seed x 1103515245 + 12345 (mod 2^32): bits 16..30 of
// the first six seeds.
constexpr int32_t kRandom15[] = {0, 21468, 9988, 22117, 3498, 16927};

TEST_F(RandomTest, SequenceFromStart)
{
    for (int32_t expected : kRandom15) {
        EXPECT_EQ(Random15(), expected);
    }
}

TEST_F(RandomTest, WhichCallsDraw)
{
    struct Case {
        const char *name;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        int32_t (*call)(void);
        int32_t result;
        bool draws;
    };
    const Case cases[] = {
        {"RandomIndex(1)", [] { return RandomIndex(1); }, 0, true},
        {"RandomIndex(0)", [] { return RandomIndex(0); }, 0, false},
        {"RandomIndex(-3)", [] { return RandomIndex(-3); }, 0, false},
        {"RandomRange(5, 4)", [] { return RandomRange(5, 4); }, 5, false},
        {"RandomRange(7, 7)", [] { return RandomRange(7, 7); }, 7, true},
        {"Random15()", [] { return Random15(); }, 0, true},
    };
    for (const Case &c : cases) {
        g_RandomSeed = 0;
        EXPECT_EQ(c.call(), c.result) << c.name;
        // One Random15 call after the case shows whether the case advanced the seed: 21468 means
        // it drew once, and 0 means it left the seed alone. So RandomIndex with n ≤ 0 and
        // RandomRange with hi < lo return without drawing, while equal bounds still draw.
        EXPECT_EQ(Random15(), c.draws ? kRandom15[1] : kRandom15[0]) << c.name;
    }
}

TEST_F(RandomTest, IndexAndRangeUseTwelveBits)
{
    // 12-bit draws 0, 988, 1796, 1637, 3498, 543.
    EXPECT_EQ(RandomIndex(1000), 0);
    // The 12-bit draws are the low 12 bits of the 15-bit values: 21468 - 5 × 4096 = 988.
    // RandomIndex returns draw % n, so 1796 gives 796.
    EXPECT_EQ(RandomIndex(1000), 988);
    EXPECT_EQ(RandomIndex(1000), 796);
    // RandomRange returns lo + draw % (hi - lo + 1). Here the span is 21, and 1637 % 21 = 20,
    // giving 10.
    EXPECT_EQ(RandomRange(-10, 10), -10 + 1637 % 21);
    EXPECT_EQ(RandomRange(100, 99999), 100 + 3498);
    // A span of 2^32 is taken in 64 bits.
    EXPECT_EQ(RandomRange(INT32_MIN, INT32_MAX), INT32_MIN + 543);

    // A span above 4096 never yields its upper values.
    g_RandomSeed = 0;
    int32_t highest = 0;
    // Over 20000 draws from seed 0, the 12-bit values should come close to 4095 but never pass it.
    for (int i = 0; i < 20000; i++) {
        highest = std::max(highest, RandomRange(0, 99999));
    }
    EXPECT_LE(highest, 4095);
    EXPECT_GE(highest, 4090);
}

// ---- Angles and time ----

TEST(GameMathAngles, DeltaAndDistance)
{
    struct Case {
        int32_t a, b, delta;
    };
    // GetAngleDelta gives the signed shorter turn from a to b, after reducing both to 0..4095. For
    // example, 100 to 4000 is 3900 - 4096 = -196, and 5000 reduces to 904. At exactly half a turn
    // the sign follows b - a.
    const Case cases[] = {
        {0, 2048, 2048},   {100, 4000, -196}, {2048, 0, -2048}, {4095, 0, 1},
        {0, 4095, -1},     {-1, 1, 2},        {5000, 904, 0},   {4000, 100, 196},
        {0, 2049, -2047},  {2049, 0, 2047},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetAngleDelta(c.a, c.b), c.delta) << c.a << " to " << c.b;
        EXPECT_EQ(GetAngleDistance(c.a, c.b), abs(c.delta)) << c.a << " to " << c.b;
    }
}

TEST(GameMathAngles, BlendTakesTheShorterArc)
{
    struct Case {
        int32_t a, b, f, angle;
    };
    // BlendAngle computes (a × (1024 - f) + b × f) / 1024 and reduces the result into 0..4095.
    // When the two angles are more than half a turn apart, the smaller one is first raised by
    // 4096.
    const Case cases[] = {
        {4000, 100, 512, 2},     // through 0: (4000 + 4196) / 2 = 4098
        {100, 4000, 512, 2},
        {0, 1024, 512, 512},
        {0, 2048, 512, 1024},    // exactly half a turn is not unwrapped
        {2048, 0, 512, 1024},
        {0, 3000, 512, 3548},    // (4096 + 3000) / 2
        {5000, 7, 0, 904},
        {5000, 7, 1024, 7},
        {10, 20, 1, 10},         // 10250 / 1024 rounds toward zero
        {100, 2000, 256, 575},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BlendAngle(c.a, c.b, c.f), c.angle) << c.a << ", " << c.b << " at " << c.f;
    }
}

TEST(GameMathTime, FramesToMillisecondsSaturates)
{
    struct Case {
        int32_t frames, extra, ms;
    };
    // Each frame is 40 ms, and extra is added in milliseconds. For example, 25 × 40 + 39 = 1039.
    const Case cases[] = {
        {26, 0, 1040},
        {25, 39, 1039},
        {0, 0, 0},
        {-26, 0, -1040},
        {53687091, 0, 2147483640},  // 2147483 x 1000 + 16 x 40
        {53687091, 7, INT32_MAX},
        {53687091, 8, INT32_MAX},
        {INT32_MAX, 0, INT32_MAX},
        {INT32_MIN, 0, INT32_MIN},
        {0, INT32_MIN, INT32_MIN},
    };
    for (const Case &c : cases) {
        // The result clamps to the int32 limits instead of wrapping. 2147483640 + 7 lands exactly
        // on INT32_MAX, and + 8 would pass it, so it clamps there. A very negative extra clamps to
        // INT32_MIN.
        EXPECT_EQ(FramesToMilliseconds(c.frames, c.extra), c.ms) << c.frames << " + " << c.extra;
    }
}

} // namespace
