// The pixel correction's merged pixels: a textured quad's corrected pixels
// that go on along a row one texel step at a time wait as one pending run,
// queued when the next pixel does not go on with it, before any other run
// and at the primitive's end.
#include "tesk/src/platform/sdl3_gpu_correct_local.h"

PixelMerge g_pixelMerge;

static void QueuePendingRun(void)
{
    PendingRun &run = g_pixelMerge.run;
    if (run.templ != nullptr) {
        QueueSteppedRun(*run.templ, run.x, run.y, run.width, run.texel, run.du, run.dv);
        run.templ = nullptr;
    }
}

void CorrectMergeBegin(bool on)
{
    g_pixelMerge.run.templ = nullptr;
    g_pixelMerge.on = on;
    // Console pixel x covers target pixels x f .. x f + f - 1, sampled at
    // x + i / f: a texel stepping down by one a pixel would show the one
    // below from the second of them on, so runs step down only natively.
    const bool scaled = g_gpu.internalRes >= 2 && g_gpu.scaledVramRender != nullptr;
    g_pixelMerge.lowestStep = scaled ? 0 : -1;
}

void CorrectMergeEnd(void)
{
    QueuePendingRun();
    g_pixelMerge.on = false;
}

int32_t RunRoom(void)
{
    QueuePendingRun();
    if (g_batch.nVertices + g_batch.savedVertices > kRunVertexLimit ||
        g_batch.nIndices + g_batch.savedIndices > kRunIndexLimit) {
        Draw_FlushBuffer();
    }
    const int32_t byVertices = (kBatchMaxVertices - (g_batch.nVertices + g_batch.savedVertices)) / kRunVertices;
    const int32_t byIndices = (kBatchMaxIndices - (g_batch.nIndices + g_batch.savedIndices)) / kRunIndices;
    const int32_t room = Min32(byVertices, byIndices);
    return room > 0 ? room : 0;
}

bool CorrectMergeStart(const BatchVertex &templ, int32_t x, int32_t y, const ConsoleTexel &texel)
{
    const int32_t room = RunRoom();
    if (room < 1) {
        return false;
    }
    g_pixelMerge.run = {&templ, x, y, 1, room, texel, 0, 0};
    return true;
}
