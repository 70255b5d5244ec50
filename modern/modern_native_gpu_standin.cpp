#include "modern/modern_native_gpu.h"

#include "modern/native_textures.h"
#include "render/game_render_world.h"

// Stand-in until world preparation and drawing land: nothing is prepared
// or drawn, the world is always complete, and there is no mirror picture.
int ModernNativeGpuMainView(float projection[4])
{
    (void)projection;
    return 0;
}

uint64_t ModernNativeGpuTextureRevision(void)
{
    return TrackAssetIdentityRevision();
}

void ModernNativeGpuPrepare(const RenderWorld *world, float aspect)
{
    (void)world;
    (void)aspect;
}

const RenderWorld *ModernNativeGpuPreparedWorld(void)
{
    return nullptr;
}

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

int ModernNativeGpuWorldComplete(void)
{
    return 1;
}

int ModernNativeGpuHasMirrorDraws(void)
{
    return 0;
}

void ModernNativeGpuDrawMirror(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth)
{
    (void)cmd;
    (void)target;
    (void)depth;
}

int32_t ModernNativeGpuMirrorPanelY(void)
{
    return -36;
}

void ModernNativeGpuSubmitted(void)
{
    ModernNativeReleasePendingUploads();
}

void ModernNativeReleaseAssetGeometry(void)
{
}
