// The player's car: frame sequence, input and contacts.
// Stand-in until that module lands: the state other modules read.
#pragma once

#include <stdint.h>

extern int32_t g_PlayerAutoSteer; // non-zero while the game steers the player's car
extern int32_t g_EngineRpm; // the engine speed shown and revved before the start
