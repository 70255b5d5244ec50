// A frame capture that records what the 3D drawers hand it, linked into the
// game tests in place of the program's capture hooks.
#pragma once

#include "render/frame_capture.h"
#include "tesk/src/tesk/libgte.h"

#include <stdint.h>
#include <vector>

namespace zvtest {

// One face as handed over, with what its pointers pointed at copied out.
struct RecordedFace {
    CaptureFaceInput input;
    GteShortVector vertices[4];
    int32_t projected[4];
    bool hasUv;
    uint8_t uv[8];
    uint8_t colours[16];
};

struct RecordedScope {
    int32_t mode, id, courseFlag;
    bool closed;
    std::vector<RecordedFace> faces;
    // The geometry unit's rotation (4.12, row major) and translation when
    // the scope opened: the object matrix the model is drawn with.
    int32_t rotation[9];
    int32_t translation[3];
    // The colour matrix (4.12, row major) when the scope opened: what its
    // lit faces are lit with.
    int32_t colour[9];
};

// Every scope opened since the last clear, in order.
extern std::vector<RecordedScope> g_RecordedScopes;
// Faces handed over with no scope open.
extern int32_t g_RecordedStrayFaces;
void ClearRecordedCapture(void);

} // namespace zvtest
