// The game's pseudo-random generator. Every call that draws advances the
// seed once; the order of calls is part of the game's behaviour.
#include "game/math/game_math.h"

uint32_t g_RandomSeed;

static uint32_t Draw(void)
{
    g_RandomSeed = g_RandomSeed * 1103515245u + 12345u;
    return g_RandomSeed >> 16;
}

int32_t Random15(void)
{
    return (int32_t)(Draw() & 0x7FFF);
}

// Only 12 bits: a span above 4096 never yields its upper values.
int32_t RandomIndex(int32_t n)
{
    if (n <= 0) {
        return 0;
    }
    return (int32_t)((Draw() & 0xFFF) % (uint32_t)n);
}

int32_t RandomRange(int32_t a, int32_t b)
{
    if (b < a) {
        return a;
    }
    const int64_t span = (int64_t)b - a + 1;
    return (int32_t)(a + (int64_t)(Draw() & 0xFFF) % span);
}
