// Switching the game's effect voices as a group.
#pragma once

#include <stdint.h>

void ForceAllEffectVoicesEnabled(int32_t enabled);
