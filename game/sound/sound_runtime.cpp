#include "game/sound/sound_runtime.h"

// Stand-ins until the sound runtime lands: no sound table, no sequences.
void InitSoundRuntime(void)
{
}

void TickSequenceAudio(void)
{
}
