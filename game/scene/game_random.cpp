#include "game/scene/game_random.h"

// Stand-in until the game's own generator lands: a 32-bit linear
// congruential step, the high bits taken.
uint32_t g_RandomSeed = 1;

int32_t RandomRange(int32_t low, int32_t high)
{
    if (high < low) {
        return low;
    }
    g_RandomSeed = g_RandomSeed * 1103515245u + 12345u;
    const uint64_t span = (uint64_t)((int64_t)high - low) + 1;
    return (int32_t)((int64_t)low + (int64_t)((g_RandomSeed >> 8) % span));
}
