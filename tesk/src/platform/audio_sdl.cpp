#include "tesk/src/platform/audio.h"

// Stand-in until the audio device lands: nothing is ever opened, so there is
// no audio thread and the lock has nothing to exclude.
void Tesk_AudioLock(void)
{
}

void Tesk_AudioUnlock(void)
{
}

void Tesk_AudioDestroy(void)
{
}

void Tesk_PcmMusicUnload(void)
{
}
