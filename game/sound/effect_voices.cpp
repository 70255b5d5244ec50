#include "game/sound/effect_voices.h"

// Stand-in until the game's sound lands: the switch is only kept.
static int32_t s_effectVoicesEnabled = 1;

void ForceAllEffectVoicesEnabled(int32_t enabled)
{
    s_effectVoicesEnabled = enabled != 0;
}
