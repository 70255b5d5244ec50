// The system services the GPU library reaches, answered for the benchmark
// and the fuzz target, which link the library without the rest of the SDK:
// NTSC, no callbacks, no video statistics and no video-memory capture.
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libetc.h"

int32_t ResetCallback(void)
{
    return 0;
}

TeskCallback DMACallback(int32_t channel, TeskCallback callback)
{
    (void)channel;
    (void)callback;
    return nullptr;
}

int64_t GetVideoMode(void)
{
    return 0;
}

int64_t SetVideoMode(int64_t mode)
{
    (void)mode;
    return 0;
}

int Tesk_VideoStats(VideoStats *out)
{
    (void)out;
    return -1;
}

uint16_t *Tesk_VideoAllocCapturedVram(int *width, int *height)
{
    *width = 0;
    *height = 0;
    return nullptr;
}
