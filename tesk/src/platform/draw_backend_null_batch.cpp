// The draw batch without a GPU, for the benchmark and the fuzz targets: the
// rasteriser and the state words run for real and fill the batch, and a
// flush only empties it. There is no platform to start, so the scissor and
// the display ranges take the values they would get with one.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"

GpuPlatform g_platform;
VideoPacing g_videoPacing = {59.94, 1000000.0 / 59.94, false, 0.0, 0, 0};

uint64_t g_nullBatchFlushes;

void Draw_FlushBufferInternal(void)
{
    g_nullBatchFlushes += g_batch.nVertices != 0 ? 1 : 0;
    Draw_ResetBuffer();
}

void Draw_FlushBuffer(void)
{
    Draw_FlushBufferInternal();
}

// Nothing is timed without a GPU.
bool DrawDispatchTraceEnabled(void)
{
    return false;
}

void Draw_ExequeSync(void)
{
}

void UpdateScissor(void)
{
    const int64_t w = (int64_t)g_drawState.drawAreaEnd.x - g_drawState.drawAreaStart.x + 1;
    const int64_t h = (int64_t)g_drawState.drawAreaEnd.y - g_drawState.drawAreaStart.y + 1;
    Draw_FlushBuffer();
    if (w <= 0 || h <= 0) {
        g_drawState.scissorRect = {g_drawState.drawAreaStart.x, g_drawState.drawAreaStart.y, 0, 0};
        return;
    }
    g_drawState.scissorRect = {g_drawState.drawAreaStart.x, g_drawState.drawAreaStart.y, (int32_t)w, (int32_t)h};
}

bool InitPlatform(void)
{
    g_platform.initialized = true;
    return false;
}

void ApplyDisplayPendingChanges(void)
{
    g_displayState.curDisplaySize = g_displayState.displaySize;
    g_displayState.curDispHoriz = g_displayState.setDispHoriz;
    g_displayState.curDispVert = g_displayState.setDispVert;
}

void ChooseVideoPacing(void)
{
    g_videoPacing.choices++;
}

// Nothing is paced without a platform.
void PaceRestartSchedule(VideoPacing &pacing)
{
    pacing.scheduleFrames = 0;
}
