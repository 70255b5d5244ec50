#include "tesk/src/platform/audio.h"

// Stand-in until the audio device lands: nothing is ever opened.
void Tesk_AudioDestroy(void)
{
}

void Tesk_PcmMusicUnload(void)
{
}
