#include "data/fmv_host.h"

// Stand-in until movie playback lands: no soundtrack ever streams.
int FmvXaStreaming(void)
{
    return 0;
}
