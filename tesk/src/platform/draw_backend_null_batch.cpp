// The null backend's draw batch, for the benchmark and the fuzz target: the
// program draws its batches on the GPU instead.
#include "tesk/src/platform/draw_backend.h"

void Draw_ResetBuffer(void)
{
}

void Draw_FlushBuffer(void)
{
}

void Draw_ExequeSync(void)
{
}
