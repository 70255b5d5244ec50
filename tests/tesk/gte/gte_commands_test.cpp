// The coprocessor's commands on golden rows worked by hand from the
// command rules: each row loads registers by index, runs one command word
// and compares data registers and FLAG. The working is in the comments.
#include "tesk/src/tesk/libgte.h"
#include "tests/support/sdk_log_capture.h"
#include "tests/support/sdk_test_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GteCommandTest : public zvtest::SdkTest {};

struct RegisterWrite {
    bool control;
    int32_t index;
    uint32_t value;
};

struct RegisterValue {
    int32_t index; // data register
    uint32_t value;
};

struct GoldenRow {
    const char *name;
    std::vector<RegisterWrite> setup;
    uint32_t command;
    std::vector<RegisterValue> expected;
    uint32_t flag;
};

RegisterWrite C(int32_t index, uint32_t value)
{
    return {true, index, value};
}

RegisterWrite D(int32_t index, uint32_t value)
{
    return {false, index, value};
}

// A signed value as its data register reads it.
constexpr uint32_t S(int32_t value)
{
    return (uint32_t)value;
}

// Data register numbers.
enum {
    V0XY = 0, V0Z, V1XY, V1Z, V2XY, V2Z, RGBC, OTZ, IR0, IR1, IR2, IR3, SXY0, SXY1, SXY2, SXYP,
    SZ0, SZ1, SZ2, SZ3, RGB0, RGB1, RGB2, RES1, MAC0, MAC1, MAC2, MAC3,
};

// Identity rotation: words 0, 2 and 4 hold the diagonal in their low halves.
std::vector<RegisterWrite> Identity(int32_t base)
{
    return {C(base, 0x1000), C(base + 1, 0), C(base + 2, 0x1000), C(base + 3, 0), C(base + 4, 0x1000)};
}

std::vector<RegisterWrite> Join(std::vector<RegisterWrite> a, const std::vector<RegisterWrite> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr uint32_t kSf = 1u << 19;
constexpr uint32_t kLm = 1u << 10;

const std::vector<GoldenRow> &Rows()
{
    static const std::vector<GoldenRow> rows = {
        // S = TR·4096 + M·V0 = (100·4096, -50·4096, 1000·4096) → MAC (100, -50, 1000); Z = 1000.
        // Division, H = 1000, Z = 1000: s = clz(1000) - 16 = 22 - 16 = 6; d = 64000;
        // (64000 - 0x7FC0) >> 7 = 31296 >> 7 = 244; table[244] = (0x40000 / 500 + 1) / 2 - 0x101
        // = (524 + 1) / 2 - 257 = 5; u = 262; t = (0x2000080 - 64000·262) >> 8 = 16786560 >> 8
        // = 65572; t = (0x80 + 65572·262) >> 8 = 17179992 >> 8 = 67109;
        // q = (64000·67109 + 0x8000) >> 16 = 4295008768 >> 16 = 65536.
        // X = 65536·100 + 160·65536 → 260; Y = 65536·-50 + 120·65536 → 70.
        // P = 65536·-100 + 0x1000000 = 10223616; IR0 = P >> 12 = 2496.
        {"rtps at the projection distance gives IR plus the offset",
         Join(Identity(0), {C(7, 1000), C(24, 0x00A00000), C(25, 0x00780000), C(26, 1000), C(27, S(-100)),
                            C(28, 0x01000000), D(V0XY, 0xFFCE0064), D(V0Z, 0)}),
         0x01 | kSf,
         {{MAC1, 100}, {MAC2, S(-50)}, {MAC3, 1000}, {IR1, 100}, {IR2, S(-50)}, {IR3, 1000}, {SZ3, 1000},
          {SXY2, 0x00460104}, {SXYP, 0x00460104}, {MAC0, 10223616}, {IR0, 2496}},
         0},
        // Z = 0: H < 2·Z fails → bit 17, q = 0x1FFFF; X = 0x1FFFF·1 → 1. P = 0.
        {"rtps at depth 0 overflows the division",
         Join(Identity(0), {C(26, 1000), D(V0XY, 0x00010001)}),
         0x01 | kSf,
         {{SZ3, 0}, {SXY2, 0x00010001}, {MAC0, 0}, {IR0, 0}},
         0x80020000},
        // S3 = -10·4096 → MAC3 = IR3 = -10, in IR range; Z < 0 → SZ3 = 0, bits 18 and 17.
        {"rtps behind the eye",
         Join(Identity(0), {C(26, 1000), D(V0Z, 0xFFF6)}),
         0x01 | kSf,
         {{MAC3, S(-10)}, {IR3, S(-10)}, {SZ3, 0}, {SXY2, 0}},
         0x80060000},
        // Z = 70000: IR3 saturates (bit 22), SZ3 = 0xFFFF with bit 18, q = H = 1000;
        // X = 1000·1000 = 1000000 >> 16 = 15. Bit 22 is outside the summary; bit 18 is not.
        {"rtps beyond the depth range uses q = H",
         Join(Identity(0), {C(7, 70000), C(26, 1000), D(V0XY, 1000)}),
         0x01 | kSf,
         {{MAC1, 1000}, {MAC3, 70000}, {IR3, 0x7FFF}, {SZ3, 0xFFFF}, {SXY2, 15}},
         0x80440000},
        // sf = 0: S3 = 100·4096 + 4096 = 413696 = MAC3 → IR3 clamps to 0x7FFF, but bit 22
        // follows S3 >> 12 = 101, which is in range. Z = 101, H = 100:
        // s = 25 - 16 = 9; d = 51712; (51712 - 32704) >> 7 = 148; table[148] =
        // (262144 / 404 + 1) / 2 - 257 = (648 + 1) / 2 - 257 = 67; u = 324;
        // t = (33554560 - 16754688) >> 8 = 65624; t = (128 + 21262176) >> 8 = 83055;
        // q = (51200·83055 + 32768) >> 16 = 4252448768 >> 16 = 64887. P = q·1 → MAC0 = 64887.
        {"rtps without the shift takes the IR3 flag from the depth",
         Join(Identity(0), {C(7, 100), C(26, 100), C(27, 1), D(V0Z, 1)}),
         0x01,
         {{MAC3, 413696}, {IR3, 0x7FFF}, {SZ3, 101}, {MAC0, 64887}, {IR0, 15}},
         0},
        // q = 0x10000; X = 2000·65536 → 2000 ≥ 1024 → 1023, bit 14; Y = -3000·65536 =
        // -196608000 < -0x4000000 → -1024, bit 13. P = 0x1000000 → IR0 = 4096 (in range).
        {"rtps limits the screen coordinates",
         Join(Identity(0), {C(7, 1000), C(26, 1000), C(28, 0x01000000), D(V0XY, 0xF44807D0)}),
         0x01 | kSf,
         {{IR1, 2000}, {IR2, S(-3000)}, {SXY2, 0xFC0003FF}, {MAC0, 0x01000000}, {IR0, 4096}},
         0x80006000},
        // Z = 0 → q = 0x1FFFF (bit 17). X = 131071·30000 = 3932130000 ≥ 2^31 → bits 16, 14;
        // Y = -3932130000 < -2^31 → bits 15, 13. P = 131071·32767 = 4294803457 ≥ 2^31 →
        // bits 16, 12; MAC0 = P's low 32 bits = 0xFFFD8001; IR0 = 4096.
        {"rtps past 32 bits in X, Y and the depth cue",
         Join(Identity(0), {C(26, 1000), C(27, 0x7FFF), D(V0XY, 0x8AD07530)}),
         0x01 | kSf,
         {{SXY2, 0xFC0003FF}, {MAC0, 0xFFFD8001}, {IR0, 4096}, {IR1, 30000}, {IR2, S(-30000)}},
         0x8003F000},
        // Z = 1000, 2000, 4000 all normalise to d = 64000 (u = 262, t = 67109):
        // q = (1000 << s)·67109 + 0x8000 >> 16 with s = 6, 5, 4 → 65536, 32768, 16384.
        // V0: (10 + 160, 20 + 120) = (170, 140). V1: X = 32768·-30 + 160·65536 = 9502720 → 145;
        // Y = 32768·40 + 120·65536 = 9175040 → 140. V2: X = 16384·200 + 10485760 = 13762560 → 210;
        // Y = 16384·-400 + 7864320 = 1310720 → 20. SZ3 was 7 and moves to SZ0.
        // P = 16384·-256 + 0x1000000 = 12582912 → IR0 = 3072.
        {"rtpt fills both FIFOs and cues only the last vertex",
         Join(Identity(0), {C(24, 0x00A00000), C(25, 0x00780000), C(26, 1000), C(27, 0xFF00), C(28, 0x01000000),
                            D(V0XY, 0x0014000A), D(V0Z, 1000), D(V1XY, 0x0028FFE2), D(V1Z, 2000),
                            D(V2XY, 0xFE7000C8), D(V2Z, 4000), D(SZ3, 7)}),
         0x30 | kSf,
         {{SXY0, 0x008C00AA}, {SXY1, 0x008C0091}, {SXY2, 0x001400D2}, {SZ0, 7}, {SZ1, 1000}, {SZ2, 2000},
          {SZ3, 4000}, {IR0, 3072}, {MAC0, 12582912}, {IR1, 200}, {IR2, S(-400)}, {IR3, 4000}},
         0},
        // (0,0), (1,0), (0,1): 0·(0 - 1) + 1·(1 - 0) + 0·(0 - 0) = 1.
        {"nclip of a unit triangle", {D(SXY0, 0), D(SXY1, 1), D(SXY2, 0x00010000)}, 0x06, {{MAC0, 1}}, 0},
        // (0,0), (0,1), (1,0): 0 + 0 + 1·(0 - 1) = -1.
        {"nclip of the swapped triangle", {D(SXY0, 0), D(SXY1, 0x00010000), D(SXY2, 1)}, 0x06, {{MAC0, S(-1)}}, 0},
        // (-32768, 0), (100, -32768), (-100, 32767): -32768·(-32768 - 32767) = 2147450880,
        // + 100·32767 = 2150727580 > 2^31 - 1 → bit 16, although the whole sum,
        // 2150727580 + -100·32768 = 2147450780 = 0x7FFF7F9C, fits.
        {"nclip tests the first two terms first",
         {D(SXY0, 0x00008000), D(SXY1, 0x80000064), D(SXY2, 0x7FFFFF9C)},
         0x06,
         {{MAC0, 0x7FFF7F9C}},
         0x80010000},
        // 341·(1000 + 2000 + 3000) = 2046000; >> 12 = 499.
        {"avsz3", {C(29, 341), D(SZ1, 1000), D(SZ2, 2000), D(SZ3, 3000)}, 0x2D, {{MAC0, 2046000}, {OTZ, 499}}, 0},
        // 32767·3·65535 = 6442156035, kept to 32 bits: 2147188739 = 0x7FFB8003 > 0x0FFFFFFF, ≥ 0.
        {"avsz3 saturates a product past 32 bits",
         {C(29, 0x7FFF), D(SZ1, 0xFFFF), D(SZ2, 0xFFFF), D(SZ3, 0xFFFF)},
         0x2D,
         {{MAC0, 0x7FFB8003}, {OTZ, 0xFFFF}},
         0x80040000},
        // -1·1 = -1: as unsigned above 0x0FFFFFFF, negative → OTZ 0.
        {"avsz3 of a negative factor", {C(29, 0xFFFF), D(SZ1, 1), D(OTZ, 5)}, 0x2D, {{MAC0, S(-1)}, {OTZ, 0}},
         0x80040000},
        {"avsz3 of zero depths clears FLAG",
         {C(29, 341), D(OTZ, 9), C(31, 0xFFFFFFFF)},
         0x2D,
         {{MAC0, 0}, {OTZ, 0}},
         0},
        // 256·(100 + 200 + 300 + 400) = 256000; >> 12 = 62.
        {"avsz4", {C(30, 256), D(SZ0, 100), D(SZ1, 200), D(SZ2, 300), D(SZ3, 400)}, 0x2E,
         {{MAC0, 256000}, {OTZ, 62}}, 0},
        // Diagonal (4096, 2048, 1024), IR (100, 200, 300):
        // MAC1 = (2048·300 - 1024·200) >> 12 = 409600 >> 12 = 100;
        // MAC2 = (1024·100 - 4096·300) >> 12 = -1126400 >> 12 = -275 → IR2 = 0 with lm (bit 23);
        // MAC3 = (4096·200 - 2048·100) >> 12 = 614400 >> 12 = 150.
        {"op with lm clamps at zero",
         {C(0, 0x1000), C(2, 0x0800), C(4, 0x0400), D(IR1, 100), D(IR2, 200), D(IR3, 300)},
         0x0C | kSf | kLm,
         {{MAC1, 100}, {MAC2, S(-275)}, {MAC3, 150}, {IR1, 100}, {IR2, 0}, {IR3, 150}},
         0x80800000},
        // 3² = 9, (-4)² = 16, 200² = 40000 → IR3 = 0x7FFF, bit 22, which is not in the summary.
        {"sqr without the shift", {D(IR1, 3), D(IR2, S(-4)), D(IR3, 200)}, 0x28,
         {{MAC1, 9}, {MAC2, 16}, {MAC3, 40000}, {IR1, 9}, {IR2, 16}, {IR3, 0x7FFF}}, 0x00400000},
        // Rows (4096,0,0), (0,0,-4096), (0,4096,0); V0 (100,200,300); TR (1,2,3):
        // (4096 + 409600) >> 12 = 101; (8192 - 1228800) >> 12 = -298; (12288 + 819200) >> 12 = 203.
        {"mvmva rotation, V0 and translation",
         {C(0, 0x1000), C(1, 0), C(2, 0xF0000000), C(3, 0x10000000), C(4, 0), C(5, 1), C(6, 2), C(7, 3),
          D(V0XY, 0x00C80064), D(V0Z, 300)},
         0x12 | kSf,
         {{MAC1, 101}, {MAC2, S(-298)}, {MAC3, 203}, {IR1, 101}, {IR2, S(-298)}, {IR3, 203}},
         0},
        // mx 1, v IR, cv 2: light rows (4096,100,0), (2048,0,4096), (-1,0,0); FC (0x7FFFFFFF, 5, -2^31);
        // IR (10, 4096, 8192). Row 0 checks (2^31 - 1)·4096 + 4096·10 = 2^43 + 36864 → bit 30, keeps
        // (100·4096 + 0) >> 12 = 100. Row 1 keeps (0·4096 + 4096·8192) >> 12 = 8192. Row 2 checks
        // -2^43 - 10 → bit 25, keeps 0.
        {"mvmva with the far colour checks what it drops",
         {C(8, 0x00641000), C(9, 0x08000000), C(10, 0x10000000), C(11, 0x0000FFFF), C(12, 0), C(21, 0x7FFFFFFF),
          C(22, 5), C(23, 0x80000000), D(IR1, 10), D(IR2, 4096), D(IR3, 8192)},
         0xBC012,
         {{MAC1, 100}, {MAC2, 8192}, {MAC3, 0}, {IR1, 100}, {IR2, 8192}, {IR3, 0}},
         0xC2000000},
        // mx 3: rows (-16·2, 16·2, IR0 = 4096), (m02 = 4096) × 3, (m11 = -4096) × 3; V0 (4096, 4096, 1):
        // (-32·4096 + 32·4096 + 4096) >> 12 = 1; 4096·8193 >> 12 = 8193; -8193.
        {"mvmva with the composite matrix",
         {D(RGBC, 2), D(IR0, 4096), C(1, 0x1000), C(2, 0xF000), D(V0XY, 0x10001000), D(V0Z, 1)},
         0xE6012,
         {{MAC1, 1}, {MAC2, 8193}, {MAC3, S(-8193)}, {IR1, 1}, {IR2, 8193}, {IR3, S(-8193)}},
         0},
        // (2^31 - 1)·4096 + 4096·2 = 2^43 + 4096 → bit 30; as 44 bits -2^43 + 4096, whose
        // low 32 bits are 4096.
        {"mvmva wraps an overflowing sum to 44 bits",
         {C(0, 0x1000), C(5, 0x7FFFFFFF), D(V0XY, 2)},
         0x12,
         {{MAC1, 4096}, {IR1, 4096}, {MAC2, 0}, {MAC3, 0}},
         0xC0000000},
        // RGBC (100, 50, 200), FC (3200, 0, 1600), IR0 2048:
        // R: A = 100 << 16 = 6553600; t = (13107200 - 6553600) >> 12 = 1600;
        //    (6553600 + 1600·2048) >> 12 = 2400 → 150.
        // G: A = 3276800; t = -800; (3276800 - 1638400) >> 12 = 400 → 25.
        // B: A = 13107200; t = -1600; (13107200 - 3276800) >> 12 = 2400 → 150.
        {"dpcs halfway to the far colour",
         {D(RGBC, 0x30C83264), C(21, 3200), C(22, 0), C(23, 1600), D(IR0, 2048), D(RGB1, 0x11111111),
          D(RGB2, 0x22222222)},
         0x10 | kSf,
         {{MAC1, 2400}, {MAC2, 400}, {MAC3, 2400}, {RGB0, 0x11111111}, {RGB1, 0x22222222}, {RGB2, 0x30961996}},
         0},
        // FC red 65536: t = 65536·4096 >> 12 = 65536, clamped to 32767 without a flag;
        // MAC1 = 32767·4096 >> 12 = 32767 → colour above 4095: bit 21 (not in the summary), 255.
        {"dpcs clamps the step silently",
         {C(21, 0x10000), D(IR0, 4096)},
         0x10 | kSf,
         {{MAC1, 32767}, {IR1, 32767}, {RGB2, 0x000000FF}},
         0x00200000},
        // IR (1000, -100, 4095), IR0 1024, FC 0: A = IR·4096.
        // (4096000 - 1000·1024) >> 12 = 750 → 46; (-409600 + 100·1024) >> 12 = -75 → 0, bit 20;
        // (16773120 - 4095·1024) >> 12 = 12579840 >> 12 = 3071 → 191.
        {"intpl",
         {D(IR1, 1000), D(IR2, S(-100)), D(IR3, 4095), D(IR0, 1024), D(RGBC, 0x34000000)},
         0x11 | kSf,
         {{MAC1, 750}, {MAC2, S(-75)}, {MAC3, 3071}, {IR2, S(-75)}, {RGB2, 0x34BF002E}},
         0x00100000},
        // Light rows (0,0,4096), (0,4096,0), (-4096,0,0); normal (1000, 2048, 4096):
        // IR = (4096, 2048, -1000 → 0 with lm, bit 22). Colour rows (4096,0,0), (0,2048,2048), 0;
        // BK (160, 16, 0): (160·4096 + 4096·4096) >> 12 = 4256 → 255 with bit 21;
        // (16·4096 + 2048·2048) >> 12 = 1040 → 65; 0.
        {"ncs",
         {C(8, 0), C(9, 0x1000), C(10, 0x1000), C(11, 0xF000), C(12, 0), C(16, 0x1000), C(17, 0),
          C(18, 0x08000800), C(19, 0), C(20, 0), C(13, 160), C(14, 16), C(15, 0), D(V0XY, 0x080003E8),
          D(V0Z, 4096), D(RGBC, 0x20000000)},
         0x1E | kSf | kLm,
         {{MAC1, 4256}, {MAC2, 1040}, {MAC3, 0}, {IR1, 4256}, {IR2, 1040}, {IR3, 0}, {RGB2, 0x200041FF}},
         0x00600000},
        // Three normals through identity matrices, BK (16, 0, 0):
        // (4096,0,0) → 4112 → 255 (bit 21); (0,2048,0) → (16, 2048, 0) → (1, 128, 0);
        // (0,0,-4096) → IR3 0 (bit 22) → (16, 0, 0) → (1, 0, 0).
        {"nct",
         Join(Join(Identity(8), Identity(16)),
              {C(13, 16), D(V0XY, 0x1000), D(V1XY, 0x08000000), D(V2Z, 0xF000)}),
         0x20 | kSf | kLm,
         {{RGB0, 0x000000FF}, {RGB1, 0x00008001}, {RGB2, 0x00000001}, {IR1, 16}, {IR2, 0}, {IR3, 0}},
         0x00600000},
        // Identity matrices, normal (2048, 4096, 1024), RGBC (128, 255, 64):
        // 128·16·2048 >> 12 = 1024 → 64; 255·16·4096 >> 12 = 4080 → 255; 64·16·1024 >> 12 = 256 → 16.
        {"nccs",
         Join(Join(Identity(8), Identity(16)), {D(V0XY, 0x10000800), D(V0Z, 1024), D(RGBC, 0x3C40FF80)}),
         0x1B | kSf | kLm,
         {{MAC1, 1024}, {MAC2, 4080}, {MAC3, 256}, {RGB2, 0x3C10FF40}},
         0},
        // As nccs, then from A = (4194304, 16711680, 1048576) towards FC (0, 0, 4080) by IR0 2048:
        // t = (-1024, -4080, (16711680 - 1048576) >> 12 = 3824);
        // (4194304 - 2097152) >> 12 = 512 → 32; (16711680 - 8355840) >> 12 = 2040 → 127;
        // (1048576 + 7831552) >> 12 = 2168 → 135.
        {"ncds",
         Join(Join(Identity(8), Identity(16)),
              {D(V0XY, 0x10000800), D(V0Z, 1024), D(RGBC, 0x3C40FF80), C(23, 4080), D(IR0, 2048)}),
         0x13 | kSf | kLm,
         {{MAC1, 512}, {MAC2, 2040}, {MAC3, 2168}, {RGB2, 0x3C877F20}},
         0},
        // Identity matrices, RGBC (16, 32, 64): (4096,0,0) → 16·16 = 256 → R 16;
        // (0,4096,0) → 32·16 = 512 → G 32; (0,0,2048) → 64·16·2048 >> 12 = 512 → B 32.
        {"ncct",
         Join(Join(Identity(8), Identity(16)),
              {D(V0XY, 0x1000), D(V1XY, 0x10000000), D(V2Z, 2048), D(RGBC, 0x34402010)}),
         0x3F | kSf | kLm,
         {{RGB0, 0x34000010}, {RGB1, 0x34002000}, {RGB2, 0x34200000}, {MAC3, 512}, {IR3, 512}},
         0},
        // IR0 2048, FC 0: each pass gives (R·65536 - R·16·2048) >> 12 = 8·R, a byte of R / 2,
        // oldest entry first: (16,32,48) → (8,16,24); (64,80,96) → (32,40,48); (200,0,255) →
        // (100,0,127); the code byte from RGBC.
        {"dpct processes the FIFO oldest first",
         {D(RGB0, 0x99302010), D(RGB1, 0x99605040), D(RGB2, 0x99FF00C8), D(RGBC, 0x2C000000), D(IR0, 2048)},
         0x2A | kSf,
         {{RGB0, 0x2C181008}, {RGB1, 0x2C302820}, {RGB2, 0x2C7F0064}, {MAC1, 1600}, {MAC2, 0}, {MAC3, 2040}},
         0},
        // 2048·(4096, -4096, 1000) >> 12 = (2048, -2048, 500) → (128, 0 with bit 20, 31).
        {"gpf", {D(IR0, 2048), D(IR1, 4096), D(IR2, S(-4096)), D(IR3, 1000)}, 0x3D | kSf,
         {{MAC1, 2048}, {MAC2, S(-2048)}, {MAC3, 500}, {RGB2, 0x001F0080}}, 0x00100000},
        // ((100, 200, 300) << 12 + 4096·(10, 20, 30)) >> 12 = (110, 220, 330) → (6, 13, 20).
        {"gpl",
         {D(MAC1, 100), D(MAC2, 200), D(MAC3, 300), D(IR0, 4096), D(IR1, 10), D(IR2, 20), D(IR3, 30)},
         0x3E | kSf,
         {{MAC1, 110}, {MAC2, 220}, {MAC3, 330}, {RGB2, 0x00140D06}},
         0},
        // Stage 2 on IR (4096, 2048, 0) with BK (0, 0, 256) → (4096, 2048, 256); times RGBC
        // (255, 128, 255): 4080 → 255; 128·16·2048 >> 12 = 1024 → 64; 255·16·256 >> 12 = 255 → 15.
        {"cc",
         Join(Identity(16), {C(15, 256), D(IR1, 4096), D(IR2, 2048), D(IR3, 0), D(RGBC, 0x38FF80FF)}),
         0x1C | kSf | kLm,
         {{MAC1, 4080}, {MAC2, 1024}, {MAC3, 255}, {RGB2, 0x380F40FF}},
         0},
        // Stage 2 on IR (2048, 0, 1024) with BK (0, 1024, 0) → (2048, 1024, 1024); IR0 0 leaves
        // A >> 12 = (255·16·2048, 64·16·1024, 128·16·1024) >> 12 = (2040, 256, 512) → (127, 16, 32).
        {"cdp",
         Join(Identity(16), {C(14, 1024), D(IR1, 2048), D(IR2, 0), D(IR3, 1024), D(RGBC, 0x3C8040FF)}),
         0x14 | kSf | kLm,
         {{MAC1, 2040}, {MAC2, 256}, {MAC3, 512}, {RGB2, 0x3C20107F}},
         0},
        // A = (100, 200, 50)·16·4096; FC 1600 each, IR0 4096: the result is the far colour,
        // 1600 → 100 in every channel.
        {"dcpl at full depth gives the far colour",
         {D(IR1, 4096), D(IR2, 4096), D(IR3, 4096), D(RGBC, 0x3E32C864), C(21, 1600), C(22, 1600), C(23, 1600),
          D(IR0, 4096)},
         0x29 | kSf,
         {{MAC1, 1600}, {MAC2, 1600}, {MAC3, 1600}, {RGB2, 0x3E646464}},
         0},
    };
    return rows;
}

TEST_F(GteCommandTest, GoldenRowsMatchTheHandWorking)
{
    for (const GoldenRow &row : Rows()) {
        SCOPED_TRACE(row.name);
        Tesk_GteResetForTests();
        for (const RegisterWrite &write : row.setup) {
            if (write.control) {
                Tesk_GteCtrlWrite(write.index, (int32_t)write.value);
            } else {
                Tesk_GteDataWrite(write.index, write.value);
            }
        }
        Tesk_GteCommand(row.command);
        for (const RegisterValue &expected : row.expected) {
            EXPECT_EQ(Tesk_GteDataRead(expected.index), expected.value) << "data register " << expected.index;
        }
        EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(31), row.flag);
    }
}

TEST_F(GteCommandTest, AnUnknownOperationIsLoggedAndChangesNothing)
{
    zvtest::SdkLogCapture log;
    Tesk_GteCtrlWrite(31, 0x12345678);
    Tesk_GteDataWrite(MAC0, 77);
    Tesk_GteCommand(0x00080000); // op 0x00 with sf
    EXPECT_EQ(log.count("unhandled GTE op:00"), 1);
    EXPECT_EQ((uint32_t)Tesk_GteCtrlRead(31), 0x12345678u);
    EXPECT_EQ(Tesk_GteDataRead(MAC0), 77u);
    Tesk_GteCommand(0x3B);
    EXPECT_EQ(log.count("unhandled GTE op:3B"), 1);
}

// The error summary is bit 31 exactly when a bit of 30-23 or 18-13 is set,
// whatever the command and its inputs.
TEST_F(GteCommandTest, TheErrorBitFollowsTheSummaryBitsOnRandomInputs)
{
    const uint32_t commands[] = {0x01, 0x06, 0x0C, 0x10, 0x11, 0x12, 0x13, 0x14, 0x16, 0x1B, 0x1C,
                                 0x1E, 0x20, 0x28, 0x29, 0x2A, 0x2D, 0x2E, 0x30, 0x3D, 0x3E, 0x3F};
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (uint32_t)state;
    };
    int errors = 0;
    for (int round = 0; round < 4000; round++) {
        for (int index = 0; index < 32; index++) {
            Tesk_GteCtrlWrite(index, (int32_t)next());
        }
        for (int index = 0; index < 28; index++) {
            Tesk_GteDataWrite(index, next());
        }
        uint32_t word = commands[next() % (sizeof(commands) / sizeof(commands[0]))] | (next() & 0x000FFFC0);
        Tesk_GteCommand(word);
        uint32_t flag = (uint32_t)Tesk_GteCtrlRead(31);
        ASSERT_EQ((flag >> 31) != 0, (flag & 0x7F87E000) != 0) << std::hex << "word " << word << " flag " << flag;
        errors += (int)(flag >> 31);
        // IR0 after a projection and the screen coordinates stay in range.
        uint32_t op = word & 0x3F;
        if (op == 0x01 || op == 0x30) {
            int32_t ir0 = (int32_t)Tesk_GteDataRead(IR0);
            EXPECT_TRUE(ir0 >= 0 && ir0 <= 4096) << ir0;
            uint32_t sxy = Tesk_GteDataRead(SXY2);
            int16_t sx = (int16_t)(sxy & 0xFFFF);
            int16_t sy = (int16_t)(sxy >> 16);
            EXPECT_TRUE(sx >= -1024 && sx <= 1023 && sy >= -1024 && sy <= 1023) << sx << "," << sy;
        }
    }
    EXPECT_GT(errors, 100); // random registers overflow often: the check saw both kinds
    EXPECT_LT(errors, 4000);
}

} // namespace
