// The game's drawing state: the tables the model, course and terrain drawing
// reads, pointed at the installed assets by the asset installers. Only the
// fields the installers set so far.
#pragma once

#include <stdint.h>

struct NativeCourseModel;

struct RenderState {
    const uint8_t *const *modelTable; // the selected model bank's model pointers
    const uint8_t *modelVertices;     // its vertex table
    const uint8_t *modelNormals;      // its normal table
    const NativeCourseModel *courseModels;
    const uint8_t *const *terrainCellModels;
    const uint8_t *terrainVertices;
};

extern RenderState g_RenderState;
// The selected model bank's model count.
extern int32_t g_ModelBankCount;
