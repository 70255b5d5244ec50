// The drawers' four hooks, each handing its call to the recording capture
// and then to the real one: what the drawers handed over and what the real
// capture made of it can be compared face by face.
#include "render/frame_capture.h"

void RecordingModelBegin(int32_t mode, int32_t modelId, int32_t courseFlag);
void RecordingTerrainBegin(const void *cells, int32_t count);
void RecordingFace3D(const CaptureFaceInput *face);
void RecordingSubmitEnd(void);
void RealModelBegin(int32_t mode, int32_t modelId, int32_t courseFlag);
void RealTerrainBegin(const void *cells, int32_t count);
void RealFace3D(const CaptureFaceInput *face);
void RealSubmitEnd(void);

void CaptureModelBegin(int32_t mode, int32_t modelId, int32_t courseFlag)
{
    RecordingModelBegin(mode, modelId, courseFlag);
    RealModelBegin(mode, modelId, courseFlag);
}

void CaptureTerrainBegin(const void *cells, int32_t count)
{
    RecordingTerrainBegin(cells, count);
    RealTerrainBegin(cells, count);
}

void CaptureFace3D(const CaptureFaceInput *face)
{
    RecordingFace3D(face);
    RealFace3D(face);
}

void CaptureSubmitEnd(void)
{
    RecordingSubmitEnd();
    RealSubmitEnd();
}
