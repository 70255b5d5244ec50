// The native renderer's diagnostics texts: the draw dump of the prepared
// world's spans and the depth probe through them. Both walk the native
// renderer's spans and texture index; they wait for its drawing and until
// then answer 0 (nothing dumped).
#include "modern/modern_diagnostics.h"

int ModernNativeGpuWriteDrawDump(FILE *file)
{
    (void)file;
    return 0;
}

int ModernNativeGpuWriteProbe(FILE *file, int32_t x, int32_t y, int32_t width, int32_t height)
{
    (void)file;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    return 0;
}
