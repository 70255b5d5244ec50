// The perspective division, seen through RTPS: with the depth-cue slope 1
// and offset 0, MAC0 holds the quotient H / Z in 16.16.
#include "tesk/src/tesk/libgte.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

class GteDivideTest : public zvtest::SdkTest {
protected:
    // Projects (0, 0, 0) translated to depth z; returns MAC0.
    uint32_t Divide(uint32_t h, int32_t z)
    {
        Tesk_GteResetForTests();
        Tesk_GteCtrlWrite(26, (int32_t)h);
        Tesk_GteCtrlWrite(27, 1);
        Tesk_GteCtrlWrite(7, z);
        Tesk_GteCommand(0x01 | 1u << 19);
        return Tesk_GteDataRead(24);
    }
    uint32_t Flag(void) { return (uint32_t)Tesk_GteCtrlRead(31); }
};

struct Quotient {
    uint32_t h;
    int32_t z;
    uint32_t q;
    uint32_t flag; // bits 31, 18 and 17
};

TEST_F(GteDivideTest, QuotientsWorkedByHand)
{
    // For each row: s = clz32(Z) - 16, d = Z << s, i = (d - 0x7FC0) >> 7,
    // u = table[i] + 0x101 with table[i] = max(0, (0x40000 / (i + 0x100) + 1) / 2 - 0x101),
    // t = (0x2000080 - d·u) >> 8, t = (0x80 + t·u) >> 8, q = ((H << s)·t + 0x8000) >> 16.
    const Quotient rows[] = {
        // d = 64000, i = 244, table 5, u = 262, t = 65572 then 67109; s = 6:
        // (64000·67109 + 32768) >> 16 = 4295008768 >> 16 = 65536.
        {1000, 1000, 65536, 0},
        // Same d and t, s = 5: (32000·67109 + 32768) >> 16 = 2147520768 >> 16 = 32768.
        {1000, 2000, 32768, 0},
        // s = 4: (16000·67109 + 32768) >> 16 = 1073776768 >> 16 = 16384.
        {1000, 4000, 16384, 0},
        // s = 9, d = 51712, i = 148, table (648 + 1) / 2 - 257 = 67, u = 324;
        // t = (33554560 - 16754688) >> 8 = 65624; (128 + 21262176) >> 8 = 83055;
        // (51200·83055 + 32768) >> 16 = 4252448768 >> 16 = 64887 (exact 64887.1).
        {100, 101, 64887, 0},
        // s = 7, d = 64128, i = 245, table (523 + 1) / 2 - 257 = 5, u = 262;
        // t = (33554560 - 16801536) >> 8 = 65441; (128 + 17145542) >> 8 = 66975;
        // (128000·66975 + 32768) >> 16 = 8572832768 >> 16 = 130811 (exact 130810.4).
        {1000, 501, 130811, 0},
        // H = 2·Z fails H < 2·Z: bit 17 and q = 0x1FFFF.
        {1000, 500, 0x1FFFF, 0x80020000},
        // s = 0, d = 0x8000, i = 0, table (1024 + 1) / 2 - 257 = 255, u = 512;
        // t = (0x2000080 - 0x1000000) >> 8 = 0x10000; (0x80 + 0x2000000) >> 8 = 0x20000;
        // (65535·131072 + 32768) >> 16 = 8589836288 >> 16 = 131070.
        {0xFFFF, 0x8000, 131070, 0},
        // s = 15, d = 0x8000 as above: (32768·131072 + 32768) >> 16 = 65536.
        {1, 1, 65536, 0},
        // s = 0, d = 0xFFFF, i = 32831 >> 7 = 256, table max(0, 256 - 257) = 0, u = 257;
        // t = (33554560 - 16842495) >> 8 = 65281; (128 + 16777217) >> 8 = 65536;
        // (65536 + 32768) >> 16 = 1.
        {1, 0xFFFF, 1, 0},
        // d = 0xFFFF as above: (65535·65536 + 32768) >> 16 = 4294934528 >> 16 = 65535.
        {0xFFFF, 0xFFFF, 65535, 0},
        // s = 8, d = 51200, i = 144, table (655 + 1) / 2 - 257 = 71, u = 328;
        // t = (33554560 - 16793600) >> 8 = 65472; (128 + 21474816) >> 8 = 83886;
        // (76800·83886 + 32768) >> 16 = 6442477568 >> 16 = 98304, exactly 1.5.
        {300, 200, 98304, 0},
        // H = 0: (0 + 32768) >> 16 = 0.
        {0, 1000, 0, 0},
        // Z = 0: bit 17.
        {1000, 0, 0x1FFFF, 0x80020000},
        // Z > 0xFFFF: SZ3 limited (bit 18), q = H.
        {1000, 70000, 1000, 0x80040000},
        // Z < 0: bits 18 and 17.
        {1000, -5, 0x1FFFF, 0x80060000},
    };
    for (const Quotient &row : rows) {
        SCOPED_TRACE(testing::Message() << "H " << row.h << " Z " << row.z);
        EXPECT_EQ(Divide(row.h, row.z), row.q);
        EXPECT_EQ(Flag() & 0x80060000u, row.flag);
    }
}

uint32_t NextRandom(uint64_t *state)
{
    *state ^= *state << 13;
    *state ^= *state >> 7;
    *state ^= *state << 17;
    return (uint32_t)*state;
}

TEST_F(GteDivideTest, QuotientsStayWithinThreeOfTheExactValue)
{
    uint64_t state = 0x243F6A8885A308D3ull;
    for (int round = 0; round < 20000; round++) {
        uint32_t z = 1 + NextRandom(&state) % 0xFFFF;
        uint32_t h = NextRandom(&state) % (2 * z < 0x10000 ? 2 * z : 0x10000);
        uint32_t q = Divide(h, (int32_t)z);
        double exact = (double)h * 65536.0 / z;
        ASSERT_LE(q, 0x1FFFFu);
        ASSERT_LE(fabs((double)q - exact), 3.0) << "H " << h << " Z " << z;
        ASSERT_EQ(Flag() & 0x00060000u, 0u) << "H " << h << " Z " << z;
    }
}

TEST_F(GteDivideTest, QuotientsNeverGrowAsTheDepthGrows)
{
    const uint32_t distances[] = {1, 256, 1000, 4321, 40000, 0xFFFF};
    for (uint32_t h : distances) {
        uint32_t previous = 0x1FFFF;
        for (uint32_t z = h / 2 + 1; z <= 0xFFFF; z++) {
            uint32_t q = Divide(h, (int32_t)z);
            ASSERT_LE(q, previous) << "H " << h << " Z " << z;
            previous = q;
        }
    }
}

} // namespace
