// The draw batch itself, its emptying and the compatibility runs, shared by
// the GPU flush and the builds without a GPU (the benchmark and the fuzz
// targets).
#include "tesk/src/platform/sdl3_gpu_local.h"


DrawBatch g_batch;
DispatchProfile g_dispatchProfile;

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

void Draw_EnqueueSteppedRun(const BatchVertex *templ, int32_t x, int32_t y, int32_t width, bool explicitTexel,
                            const RunTexels &texels, int32_t red, int32_t green, int32_t blue)
{
    if (g_batch.nVertices + g_batch.savedVertices > kBatchMaxVertices - kRunVertices ||
        g_batch.nIndices + g_batch.savedIndices > kBatchMaxIndices - kRunIndices) {
        Draw_FlushBuffer();
    }
    // Whatever became of the flush, the arrays themselves must have room.
    if (g_batch.nVertices > kBatchMaxVertices - kRunVertices || g_batch.nIndices > kBatchMaxIndices - kRunIndices) {
        return;
    }
    int32_t u = texels.u, v = texels.v;
    if (!explicitTexel) {
        u = templ->u;
        v = templ->v;
    }
    const int32_t k = width;
    const int16_t left = (int16_t)(x - g_drawState.drawOffsetSigned.x);
    const int16_t top = (int16_t)(y - g_drawState.drawOffsetSigned.y);
    // The right vertices carry u + du k and v + dv k, so pixel j samples
    // texel (u + du j, v + dv j); a pixel alone carries its texel at all
    // four corners.
    const uint16_t rightU = (uint16_t)(k > 1 ? u + texels.du * k : u);
    const uint16_t rightV = (uint16_t)(k > 1 ? v + texels.dv * k : v);
    // Each vertex is copied from the template and then set field by field:
    // copying a vertex just written in parts would stall on its reload.
    BatchVertex *out = g_batch.vertexCur;
    for (int32_t i = 0; i < kRunVertices; i++) {
        out[i] = *templ;
        out[i].x = (int16_t)(i & 1 ? left + k : left);
        out[i].y = (int16_t)(i & 2 ? top + 1 : top);
        out[i].u = i & 1 ? rightU : (uint16_t)u;
        out[i].v = i & 1 ? rightV : (uint16_t)v;
        out[i].r = (uint8_t)red;
        out[i].g = (uint8_t)green;
        out[i].b = (uint8_t)blue;
    }
    Draw_CloseRunQuad(*templ);
    if (k > 1) {
        g_batch.savedVertices += kRunVertices * (k - 1);
        g_batch.savedIndices += kRunIndices * (k - 1);
    }
}
