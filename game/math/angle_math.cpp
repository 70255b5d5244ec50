// Angle differences and blends, and race time.
#include "game/math/game_math.h"

// Sums the Part's 32-bit arithmetic would wrap are taken in 64 bits and cut
// back to their low 32 bits: the same value, no overflow.
static int32_t Low32(int64_t value)
{
    return (int32_t)(uint32_t)value;
}

int32_t GetAngleDelta(int32_t a, int32_t b)
{
    int32_t d = (b & kAngleMask) - (a & kAngleMask);
    if (d > kAngleHalfTurn) {
        d -= kAngleTurn;
    } else if (d < -kAngleHalfTurn) {
        d += kAngleTurn;
    }
    return d;
}

int32_t GetAngleDistance(int32_t a, int32_t b)
{
    const int32_t d = GetAngleDelta(a, b);
    return d < 0 ? -d : d;
}

int32_t BlendAngle(int32_t a, int32_t b, int32_t f)
{
    int32_t from = a & kAngleMask, to = b & kAngleMask;
    // Unwrap one end so the blend runs along the shorter arc.
    if (from > to && from - to > kAngleHalfTurn) {
        to += kAngleTurn;
    } else if (from <= to && to - from > kAngleHalfTurn) {
        from += kAngleTurn;
    }
    const int32_t sum = Low32((int64_t)from * (1024 - (int64_t)f) + (int64_t)to * f);
    return (sum / 1024) & kAngleMask;
}

int32_t FramesToMilliseconds(int32_t frames, int32_t extra)
{
    const int64_t ms = (int64_t)(frames / 25) * 1000 + (int64_t)(frames % 25) * 40 + extra;
    if (ms > INT32_MAX) {
        return INT32_MAX;
    }
    if (ms < INT32_MIN) {
        return INT32_MIN;
    }
    return (int32_t)ms;
}
