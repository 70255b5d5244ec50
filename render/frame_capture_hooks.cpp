// The 3D drawers' capture hooks, kept in a file of their own so a test can
// link a recording capture in their place.
#include "render/frame_capture.h"

// Stand-ins until the scene capture lands: nothing is recorded yet.
void CaptureModelBegin(int32_t, int32_t, int32_t)
{
}

void CaptureTerrainBegin(const void *, int32_t)
{
}

void CaptureFace3D(const CaptureFaceInput *)
{
}

void CaptureSubmitEnd(void)
{
}
