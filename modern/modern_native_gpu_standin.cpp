#include "modern/modern_native_gpu.h"

// Stand-in until the native GPU renderer lands: it makes nothing and
// always answers ready.
int ModernNativeGpuInit(SDL_GPUDevice *device, int32_t textureFilter, int32_t shadowTile)
{
    (void)device;
    (void)textureFilter;
    (void)shadowTile;
    return 1;
}

void ModernNativeGpuShutdown(void)
{
}

void ModernNativeGpuKeepDepth(int32_t keep)
{
    (void)keep;
}
