#include "tesk/src/tesk/tesk_sys.h"

// Stand-in until the SDK's system services land: the video-mode word and the
// callbacks the GPU library calls during its reset, with their fixed results.
static long s_videoMode;

int ResetCallback(void)
{
    return 0;
}

TeskCallback DMACallback(int channel, TeskCallback callback)
{
    (void)channel;
    (void)callback;
    return nullptr;
}

long GetVideoMode(void)
{
    return s_videoMode;
}

long SetVideoMode(long mode)
{
    long previous = s_videoMode;
    s_videoMode = mode;
    return previous;
}
