// The primitive trace and per-frame digest of the queued polygons and
// rectangles, switched by environment variables. Not there yet: nothing is
// traced.
#include "tesk/src/platform/sdl3_gpu_local.h"

void TraceGpuPrimitive(const BatchVertex *vertices, int32_t count, uint32_t code, uint16_t tpage, uint16_t clut,
                       int32_t offsetX, int32_t offsetY, int32_t areaLeft, int32_t areaTop, int32_t areaRight,
                       int32_t areaBottom)
{
    (void)vertices;
    (void)count;
    (void)code;
    (void)tpage;
    (void)clut;
    (void)offsetX;
    (void)offsetY;
    (void)areaLeft;
    (void)areaTop;
    (void)areaRight;
    (void)areaBottom;
}
