// Capture of each classic frame as the game drew it.
#pragma once

void CaptureFrameBegin(void);
void CaptureFrameEnd(void);
// Brackets around the sky's packets in the frame's ordering tables.
void CaptureSkyBegin(void);
void CaptureSkyEnd(void);

#include <stdint.h>

struct GteShortVector;

// One face as a 3D drawer queued it, handed to CaptureFace3D.
struct CaptureFaceInput {
    uint64_t packet;         // address of the face's first GPU packet
    int32_t ownerKind;       // 0 model, 1 course model, 2 terrain
    int32_t primitiveType;   // 0 flat, 1 textured, 2 lit, 3 lit textured
    int32_t switches[3];     // one bit each
    int32_t attribute;       // the face's signed depth bias
    int32_t otIndex;         // ordering-table entry, relative to entry 0
    int32_t depthCue;        // or -1
    int32_t cellIndex;       // -1 except for terrain faces
    const GteShortVector *vertices[4];
    const int32_t *projected; // four words, x low and y high 16 bits
    const uint8_t *uv;        // eight bytes u0 v0 .. u3 v3, or null
    int32_t clut;
    int32_t page;
    const uint8_t *colours;   // r, g, b bytes, colours four bytes apart
    int32_t colourCount;      // 1 or 4
    uint32_t textureWindow;   // subdivided course faces' window word, else 0
};

// The 3D drawers' hooks: a model or course-model scope, a terrain scope, one
// face of the open scope, and the scope's end.
void CaptureModelBegin(int32_t mode, int32_t modelId, int32_t courseFlag);
void CaptureTerrainBegin(const void *cells, int32_t count);
void CaptureFace3D(const CaptureFaceInput *face);
void CaptureSubmitEnd(void);
