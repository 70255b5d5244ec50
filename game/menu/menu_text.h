// Texts the front end shows that the port may replace at start.
#pragma once

#include <stdint.h>

enum {
    kNativeCarCount = 13,
    kPrologueLineCapacity = 17,
};

struct PrologueLine {
    int32_t position; // y * 65536 + x
    const char *text;
};
static_assert(sizeof(PrologueLine) == 16, "a prologue row is 16 bytes");

// A row's screen position packed as the prologue scene reads it.
constexpr int32_t ProloguePosition(int32_t x, int32_t y)
{
    return y * 65536 + x;
}

extern const char *g_NativeCarNames[kNativeCarCount];
extern PrologueLine g_PrologueLines[kPrologueLineCapacity];
extern int32_t g_PrologueLineCount;
