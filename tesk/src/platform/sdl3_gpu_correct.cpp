// Pixel correction: where the GPU's rasterisation of an opaque quad or an
// opaque textured rectangle differs from the console's, the console's
// pixels are drawn again as short runs in the same batch. Not there yet:
// the GPU's own coverage stands.
#include "tesk/src/platform/sdl3_gpu_local.h"

void CorrectOpaqueQuad(const BatchVertex quad[4], uint32_t code)
{
    (void)quad;
    (void)code;
}

void CorrectOpaqueTexturedRect(const BatchVertex *corner, int32_t w, int32_t h)
{
    (void)corner;
    (void)w;
    (void)h;
}
