// The game tests' recording capture under other names, so that it can run
// beside the real capture and record what the drawers hand over.
#define CaptureModelBegin RecordingModelBegin
#define CaptureTerrainBegin RecordingTerrainBegin
#define CaptureFace3D RecordingFace3D
#define CaptureSubmitEnd RecordingSubmitEnd
#include "tests/game/recording_capture.cpp"
