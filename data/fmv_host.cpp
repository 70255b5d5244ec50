#include "data/fmv_host.h"

// Stand-in until movie playback lands: no movie audio ever streams.
void HostFmvAudioTick(void)
{
}
