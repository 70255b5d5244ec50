// The perspective transformation: rotation and translation of one vertex,
// its depth into the Z FIFO, the division by the reciprocal method and the
// screen and depth-cue results.
#include "tesk/src/tesk/libgte_local.h"

#include <bit>

uint32_t Gte_Divide(uint32_t h, uint32_t z)
{
    // Normalise Z so bit 15 is set, refine the table's seed twice, then
    // scale H by the same amount.
    int32_t s = std::countl_zero(z) - 16;
    int64_t d = (int64_t)z << s;
    int64_t u = kGteUnrTable[(d - 0x7FC0) >> 7] + 0x101;
    int64_t t = (0x2000080 - d * u) >> 8;
    t = (0x80 + t * u) >> 8;
    int64_t q = (((int64_t)h << s) * t + 0x8000) >> 16;
    return q > kGteQuotientMax ? kGteQuotientMax : (uint32_t)q;
}

// A screen coordinate from X (or Y) in 16.16, limited to -1024..1023.
static int16_t Gte_ScreenCoordinate(GteStep &step, int64_t value, uint32_t bit)
{
    // On screen: -1024 <= value >> 16 < 1024, one comparison.
    if ((uint64_t)value + 0x4000000 < 0x8000000) [[likely]] {
        return (int16_t)(value >> 16);
    }
    if (value >= (INT64_C(1) << 31)) {
        step.flag |= kGteFlagMac0Positive | bit;
        return 1023;
    }
    if (value < -(INT64_C(1) << 31)) {
        step.flag |= kGteFlagMac0Negative | bit;
        return -1024;
    }
    if (value < -0x4000000) {
        step.flag |= bit;
        return -1024;
    }
    if ((value >> 16) >= 1024) {
        step.flag |= bit;
        return 1023;
    }
    return (int16_t)(value >> 16);
}

static inline void Gte_Perspective(GteStep &step, const int16_t vertex[3], int last)
{
    const GteMatrix &m = g_gte.rotation;
    int64_t depthSum = 0;
    for (int n = 0; n < 3; n++) {
        int64_t sum = (int64_t)m.t[n] * 4096 + (int64_t)(m.m[n][0] * vertex[0]) + (int64_t)(m.m[n][1] * vertex[1]) +
                      (int64_t)(m.m[n][2] * vertex[2]);
        sum = Gte_CheckSum(step, n, sum);
        g_gte.mac[n + 1] = (int32_t)(sum >> step.shift);
        depthSum = sum;
    }
    g_gte.ir[1] = Gte_SaturateIr(step, 0, g_gte.mac[1]);
    g_gte.ir[2] = Gte_SaturateIr(step, 1, g_gte.mac[2]);
    // IR3 is clamped from MAC3, but its flag comes from the depth in whole
    // units whatever the shift.
    int32_t z = (int32_t)(depthSum >> 12);
    int32_t mac3 = g_gte.mac[3];
    g_gte.ir[3] = (int16_t)(mac3 < step.lo ? step.lo : (mac3 > 0x7FFF ? 0x7FFF : mac3));
    if (z < -0x8000 || z > 0x7FFF) {
        step.flag |= kGteFlagIr3;
    }

    g_gte.sz[0] = g_gte.sz[1];
    g_gte.sz[1] = g_gte.sz[2];
    g_gte.sz[2] = g_gte.sz[3];
    uint32_t q;
    if (z < 0) {
        g_gte.sz[3] = 0;
        step.flag |= kGteFlagSz3Otz | kGteFlagDivide;
        q = kGteQuotientMax;
    } else if (z > 0xFFFF) {
        // What the division gives for a divisor of 0xFFFF.
        g_gte.sz[3] = 0xFFFF;
        step.flag |= kGteFlagSz3Otz;
        q = g_gte.h;
    } else {
        g_gte.sz[3] = (uint16_t)z;
        if ((int32_t)g_gte.h < 2 * z) {
            q = Gte_Divide(g_gte.h, (uint32_t)z);
        } else {
            step.flag |= kGteFlagDivide;
            q = kGteQuotientMax;
        }
    }

    g_gte.sx[0] = g_gte.sx[1];
    g_gte.sy[0] = g_gte.sy[1];
    g_gte.sx[1] = g_gte.sx[2];
    g_gte.sy[1] = g_gte.sy[2];
    int64_t x = (int64_t)q * g_gte.ir[1] + (int64_t)g_gte.ofx * 65536;
    int64_t y = (int64_t)q * g_gte.ir[2] + (int64_t)g_gte.ofy * 65536;
    g_gte.sx[2] = Gte_ScreenCoordinate(step, x, kGteFlagSx2);
    g_gte.sy[2] = Gte_ScreenCoordinate(step, y, kGteFlagSy2);
    g_gte.mac[0] = (int32_t)y;
    g_gte.sxp = g_gte.sx[2];
    g_gte.syp = g_gte.sy[2];
    if (!last) {
        return;
    }

    // Depth cue: IR0 = (q·DQA + DQB) >> 12 within 0..4096.
    int64_t p = (int64_t)q * g_gte.dqa + g_gte.dqb;
    g_gte.mac[0] = (int32_t)p;
    int64_t factor = p >> 12;
    if (p >= (INT64_C(1) << 31)) {
        step.flag |= kGteFlagMac0Positive | kGteFlagIr0;
    } else if (p < -(INT64_C(1) << 31)) {
        step.flag |= kGteFlagMac0Negative | kGteFlagIr0;
    } else if (factor < 0 || factor > kGteIr0Max) {
        step.flag |= kGteFlagIr0;
    }
    g_gte.ir[0] = (int16_t)(factor < 0 ? 0 : (factor > kGteIr0Max ? kGteIr0Max : factor));
}

int Gte_RunPerspective(uint32_t word)
{
    GteStep step = {(word & kGteCmdSf) != 0 ? 12 : 0, (word & kGteCmdLm) != 0 ? 0 : -0x8000, 0};
    if ((word & 0x3F) == kGteOpRtps) {
        Gte_Perspective(step, g_gte.v[0], 1);
    } else {
        Gte_Perspective(step, g_gte.v[0], 0);
        Gte_Perspective(step, g_gte.v[1], 0);
        Gte_Perspective(step, g_gte.v[2], 1);
    }
    Gte_EndCommand(step);
    return 1;
}
