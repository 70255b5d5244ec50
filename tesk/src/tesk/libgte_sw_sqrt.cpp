// Integer and 4.12 square roots from a 192-entry table of roots of 1..4 and
// a power-of-four scale. The method is coarse: the table index keeps only the
// top eight bits of x, so a result can lie up to 1/128 below the true root,
// and one more below for the final shift.
#include "tesk/src/tesk/libgte_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <array>

static const char kTeskModule[] = "tesk/src/tesk/libgte_sw_sqrt";

// The de Bruijn sequence whose 32 five-bit windows are all different: the
// top five bits of 2^k × kDebruijnMultiplier tell k.
constexpr uint32_t kDebruijnMultiplier = 0x076BE629;

static constexpr std::array<uint8_t, 32> kDebruijn32 = [] {
    std::array<uint8_t, 32> table{};
    for (uint32_t k = 0; k < 32; k++) {
        table[(uint32_t)((1u << k) * kDebruijnMultiplier) >> 27] = (uint8_t)k;
    }
    return table;
}();

// The number of leading zero bits: the highest set bit kept alone, then the
// table. Zero reads as one (31 leading zeros).
static int32_t Gte_LeadingZeros(uint32_t value)
{
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    value -= value >> 1;
    return 31 - kDebruijn32[(uint32_t)(value * kDebruijnMultiplier) >> 27];
}

static_assert([] {
    for (uint32_t k = 0; k < 32; k++) {
        if (kDebruijn32[(uint32_t)((1u << k) * kDebruijnMultiplier) >> 27] != k) {
            return false;
        }
    }
    return true;
}(), "every bit position has its own table entry");

// The shared steps; final is 12 for the integer root and 6 for the 4.12 one.
static int32_t Gte_SquareRoot(int64_t x, int32_t final, const char *name)
{
    uint32_t low = (uint32_t)x;
    if (x == 0) {
        return 0;
    }
    if (x < 0) {
        TESK_LOG_AS(name, kTeskLogWarning, "%s(%d) negative value", name, (int32_t)low);
    }
    if (low == 0) {
        return 0;
    }
    uint32_t b = low ^ (uint32_t)((int32_t)low >> 31);
    int32_t n = Gte_LeadingZeros(b) & ~1;
    // Eight significant bits of x, an even number of places from the top.
    int64_t d = n <= 23 ? x >> (24 - n) : (int64_t)((uint64_t)x << (n - 24));
    int64_t index = d - 64;
    if (index < 0 || index >= kGteSqrtTableSize) {
        TESK_LOG_AS(name, kTeskLogWarning, "%s(%d) out of bounds", name, (int32_t)low);
        index %= kGteSqrtTableSize;
        if (index < 0) {
            index += kGteSqrtTableSize;
        }
    }
    return (int32_t)(((uint32_t)kGteSqrtTable[index] << ((31 - n) >> 1)) >> final);
}

int32_t SquareRoot0(int64_t x)
{
    return Gte_SquareRoot(x, 12, "SquareRoot0");
}

int32_t SquareRoot12(int64_t x)
{
    return Gte_SquareRoot(x, 6, "SquareRoot12");
}
