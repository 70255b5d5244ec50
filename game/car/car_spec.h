// The car specification in use: the race load copies the player car's
// 352-byte specification into the runtime record and points g_CarSpec at it.
#pragma once

#include <stdint.h>

enum { kCarSpecBytes = 352 };

extern uint8_t g_CarSpecRuntime[kCarSpecBytes];
extern const uint8_t *g_CarSpec;
