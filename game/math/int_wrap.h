// Integer helpers for the game's fixed-width arithmetic. The game computes
// in 16- and 32-bit registers; we compute in 64 bits and wrap explicitly to
// the width the game's result has, so nothing overflows and every result
// stays bit-exact.
#pragma once

#include <stdint.h>

// The low 32 bits of v as a signed value.
static inline int32_t IntWrap32(int64_t v)
{
    return (int32_t)(uint32_t)(uint64_t)v;
}

// The low 16 bits of v as a signed value.
static inline int16_t IntWrap16(int64_t v)
{
    return (int16_t)(uint16_t)(uint64_t)v;
}

// v modulo n in 0..n-1 for n > 0; 0 for n <= 0.
static inline int32_t IntModNonNeg(int64_t v, int32_t n)
{
    if (n <= 0) {
        return 0;
    }
    int64_t r = v % n;
    return (int32_t)(r < 0 ? r + n : r);
}

static inline int32_t IntClamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// v saturated to the signed 32-bit range.
static inline int32_t IntSat32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : (int32_t)v);
}

// v saturated to the signed 16-bit range.
static inline int16_t IntSat16(int64_t v)
{
    return v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : (int16_t)v);
}
