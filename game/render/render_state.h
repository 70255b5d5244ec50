// The game's drawing state: the tables the model and terrain drawing read.
#pragma once

#include <stdint.h>

struct NativeCourseModel;

struct RenderState {
    const NativeCourseModel *courseModels; // g_NativeCourseModels once registered
    const uint8_t *const *terrainCellModels; // 2048 cell models, null = empty
    const uint8_t *terrainVertices; // the shared terrain vertex table
};

extern RenderState g_RenderState;
