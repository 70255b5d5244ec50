// The program's capture hooks under other names, called by the hooks of
// tee_hooks.cpp after the recording capture's.
#define CaptureModelBegin RealModelBegin
#define CaptureTerrainBegin RealTerrainBegin
#define CaptureFace3D RealFace3D
#define CaptureSubmitEnd RealSubmitEnd
#include "render/frame_capture_hooks.cpp"
