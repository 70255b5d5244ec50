// Shared by the geometry coprocessor's and library's source files and nothing
// outside them (tests look in for white-box checks of the tables).
#pragma once

#include "tesk/src/tesk/libgte.h"

#include <array>
#include <stdint.h>

// The coprocessor's register file.
struct GteRegisters {
    // Data registers.
    int16_t v[3][3]; // V0-V2: x, y, z
    uint32_t rgbc;   // R, G, B, CODE from the low byte up
    uint16_t otz;
    int16_t ir[4]; // IR0-IR3
    int16_t sx[3], sy[3]; // screen FIFO, 2 the newest
    int16_t sxp, syp;
    uint16_t sz[4];  // SZ0-SZ3, 3 the newest
    uint32_t rgb[3]; // colour FIFO, 2 the newest
    uint32_t res1;
    int32_t mac[4]; // MAC0-MAC3
    // Control registers.
    GteMatrix rotation; // t: the translation TR
    GteMatrix light;    // t: the back colour BK
    GteMatrix color;    // t: the far colour FC
    int32_t ofx, ofy;   // whole pixels
    uint16_t h;
    int16_t dqa;
    int32_t dqb; // 8.24
    int16_t zsf3, zsf4;
    uint32_t flag;
};

extern GteRegisters g_gte;

// What the division and the depth-cue step limit their results to.
constexpr uint32_t kGteQuotientMax = 0x1FFFF;
constexpr int32_t kGteIr0Max = 4096;

enum { kGteSinTableSize = 1028, kGteQuarter = 1024, kGteSqrtTableSize = 192, kGteUnrTableSize = 257 };

extern const int16_t kGteSinTable[kGteSinTableSize];     // round(4096 sin(2πi/4096)), i ≤ 1024
extern const std::array<uint32_t, kGteQuarter> kGteRcossinQuarter; // sin i low, sin (1023 − i) high

// floor(4096 sqrt((i + 64) / 64)) = floor(sqrt(512² (i + 64))), by integer
// square roots.
inline constexpr std::array<uint16_t, kGteSqrtTableSize> kGteSqrtTable = [] {
    std::array<uint16_t, kGteSqrtTableSize> table{};
    uint32_t root = 4096; // the roots grow with i
    for (uint32_t i = 0; i < kGteSqrtTableSize; i++) {
        uint32_t square = 512u * 512u * (i + 64);
        while ((root + 1) * (root + 1) <= square) {
            root++;
        }
        table[i] = (uint16_t)root;
    }
    return table;
}();

// The division's reciprocal seeds: entry i = max(0, (0x40000 / (i + 0x100)
// + 1) / 2 − 0x101).
inline constexpr std::array<uint8_t, kGteUnrTableSize> kGteUnrTable = [] {
    std::array<uint8_t, kGteUnrTableSize> table{};
    for (int32_t i = 0; i < kGteUnrTableSize; i++) {
        int32_t value = (0x40000 / (i + 0x100) + 1) / 2 - 0x101;
        table[i] = (uint8_t)(value < 0 ? 0 : value);
    }
    return table;
}();

// The common rules every command follows. n is 0, 1, 2 for MAC1-MAC3 and
// IR1-IR3.
inline constexpr uint32_t kGteSumPositiveBits[3] = {kGteFlagMac1Positive, kGteFlagMac2Positive,
                                                    kGteFlagMac3Positive};
inline constexpr uint32_t kGteSumNegativeBits[3] = {kGteFlagMac1Negative, kGteFlagMac2Negative,
                                                    kGteFlagMac3Negative};
inline constexpr uint32_t kGteIrBits[3] = {kGteFlagIr1, kGteFlagIr2, kGteFlagIr3};
constexpr int64_t kGteSumMax = (INT64_C(1) << 43) - 1;
constexpr int64_t kGteSumMin = -(INT64_C(1) << 43);

// One command in progress: its shift (12 with sf), its IR lower bound (0
// with lm) and the FLAG bits it has raised, kept out of the register file
// until the command ends.
struct GteStep {
    int shift;
    int32_t lo;
    uint32_t flag;
};

// A matrix sum is checked once against 44 bits and wraps to them. Sums
// inside 44 bits, nearly all of them, pass with one comparison.
inline int64_t Gte_CheckSum(GteStep &step, int n, int64_t sum)
{
    if ((uint64_t)sum - (uint64_t)kGteSumMin <= (uint64_t)(kGteSumMax - kGteSumMin)) [[likely]] {
        return sum;
    }
    if (sum > kGteSumMax) {
        step.flag |= kGteSumPositiveBits[n];
    } else {
        step.flag |= kGteSumNegativeBits[n];
    }
    return (int64_t)((uint64_t)sum << 20) >> 20;
}

inline int32_t Gte_MacFromSum(GteStep &step, int n, int64_t sum)
{
    return (int32_t)(Gte_CheckSum(step, n, sum) >> step.shift);
}

inline int16_t Gte_SaturateIr(GteStep &step, int n, int32_t value)
{
    if ((uint32_t)value - (uint32_t)step.lo <= (uint32_t)(0x7FFF - step.lo)) [[likely]] {
        return (int16_t)value;
    }
    if (value < step.lo) {
        step.flag |= kGteIrBits[n];
        return (int16_t)step.lo;
    }
    if (value > 0x7FFF) {
        step.flag |= kGteIrBits[n];
        return 0x7FFF;
    }
    return (int16_t)value;
}

inline void Gte_SetMacIr(GteStep &step, int n, int32_t mac)
{
    g_gte.mac[n + 1] = mac;
    g_gte.ir[n + 1] = Gte_SaturateIr(step, n, mac);
}

// Runs one command word; 0 for an operation the coprocessor does not have
// (nothing changes then).
int Gte_Run(uint32_t word);

// H / Z in 16.16 by the reciprocal method, for 0 < Z ≤ 0xFFFF and H < 2·Z.
uint32_t Gte_Divide(uint32_t h, uint32_t z);

// Ends a command: the error summary and FLAG.
inline void Gte_EndCommand(GteStep &step)
{
    if ((step.flag & kGteFlagErrorMask) != 0) {
        step.flag |= kGteFlagError;
    }
    g_gte.flag = step.flag;
}

// RTPS and RTPT: each vertex through the rotation, translation and
// perspective division, the depth-cue step after the last one.
int Gte_RunPerspective(uint32_t word);

// Matrix slots as nine elements in row order.
inline int16_t Gte_Element(const GteMatrix &m, int k)
{
    return m.m[k / 3][k % 3];
}
inline void Gte_SetElement(GteMatrix &m, int k, int16_t value)
{
    m.m[k / 3][k % 3] = value;
}

inline uint32_t Gte_PackXY(int16_t x, int16_t y)
{
    return (uint32_t)(uint16_t)x | (uint32_t)(uint16_t)y << 16;
}
