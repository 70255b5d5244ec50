// The game's pseudo-random numbers.
#pragma once

#include <stdint.h>

extern uint32_t g_RandomSeed;

// An integer in low..high; low when high < low.
int32_t RandomRange(int32_t low, int32_t high);
