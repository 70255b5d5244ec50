#include "game/track/texture_swap.h"

// Stand-in until the environment lands: no page change is ever wanted.
void StepTrackTextureSwap(void)
{
}
