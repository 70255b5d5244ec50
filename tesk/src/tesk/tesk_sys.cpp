#include "tesk/src/tesk/tesk_sys.h"

#include "tesk/src/platform/video.h"

// Until the SDK's system services land, VSync forwards to the video backend
// and pads and path mapping keep only what start-up hands them.
static TeskAdjustPathCallback s_adjustPath;

int VSync(int mode)
{
    return Tesk_VideoVSync(mode);
}

void PadInit(int mode)
{
    (void)mode;
}

void Tesk_AdjustPathCB(TeskAdjustPathCallback callback)
{
    s_adjustPath = callback;
}

TeskAdjustPathCallback Tesk_GetAdjustPathCB(void)
{
    return s_adjustPath;
}
