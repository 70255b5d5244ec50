#include "modern/modern_native_gpu.h"

#include "modern/native_textures.h"

// Stand-in until drawing lands: nothing is drawn and no mirror picture is
// made.
void ModernNativeGpuDraw(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth, int32_t x,
                         int32_t y, int32_t height)
{
    (void)cmd;
    (void)target;
    (void)depth;
    (void)x;
    (void)y;
    (void)height;
}

void ModernNativeGpuDrawMirror(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth)
{
    (void)cmd;
    (void)target;
    (void)depth;
}

void ModernNativeGpuSubmitted(void)
{
    ModernNativeReleasePendingUploads();
}

void ModernNativeReleaseAssetGeometry(void)
{
}
