// The draw batch itself and its emptying, shared by the GPU flush and the
// builds without a GPU (the benchmark and the fuzz targets).
#include "tesk/src/platform/sdl3_gpu_local.h"

DrawBatch g_batch;

void Draw_ResetBuffer(void)
{
    g_batch.nVertices = 0;
    g_batch.nIndices = 0;
    g_batch.savedVertices = 0;
    g_batch.savedIndices = 0;
    g_batch.vertexCur = g_batch.vertices;
    g_batch.indexCur = g_batch.indices;
    g_batch.hasTexture = 0;
}
