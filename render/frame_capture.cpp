#include "render/frame_capture.h"

// Stand-in until the frame capture lands: nothing needs a capture yet.
void CaptureFrameBegin(void)
{
}

void CaptureFrameEnd(void)
{
}

void CaptureSkyBegin(void)
{
}

void CaptureSkyEnd(void)
{
}
