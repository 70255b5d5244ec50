// The native GPU renderer: the modern presentation's own GPU objects.
#pragma once

#include <stdint.h>

struct SDL_GPUDevice;

// textureFilter: 0 nearest, else linear; shadowTile: 0 (no shadows), 1024
// or 2048. 1 ready, 0 failed.
int ModernNativeGpuInit(SDL_GPUDevice *device, int32_t textureFilter, int32_t shadowTile);
void ModernNativeGpuShutdown(void);
// Whether the main view's depth target is kept for ambient occlusion.
void ModernNativeGpuKeepDepth(int32_t keep);
