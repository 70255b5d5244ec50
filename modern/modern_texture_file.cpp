// GPU textures written as image files: downloaded whole through a transfer
// buffer of their own, waited for on a fence, then formed in memory and
// written whole or not at all, replacing the path or only creating it.
#include "modern/modern_diagnostics.h"

#include "data/mod_file_policy.h"
#include "tesk/src/platform/plat_unix.h"

#include <SDL3/SDL_gpu.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const uint64_t kDownloadPixelLimit = 1ull << 30;

int ModernWriteFileBytes(const char *path, const void *data, size_t size, int32_t exclusive)
{
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    return exclusive ? ModFileWriteExclusive(path, data, size) : Tesk_ReplaceFile(path, data, size) == 0;
}

static bool Download(SDL_GPUDevice *device, SDL_GPUTexture *texture, uint32_t width, uint32_t height,
                     SDL_GPUTransferBuffer *buffer)
{
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    if (cmd == nullptr) {
        return false;
    }
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    if (pass == nullptr) {
        SDL_CancelGPUCommandBuffer(cmd);
        return false;
    }
    SDL_GPUTextureRegion source = {};
    source.texture = texture;
    source.w = width;
    source.h = height;
    source.d = 1;
    SDL_GPUTextureTransferInfo target = {buffer, 0, 0, 0};
    SDL_DownloadFromGPUTexture(pass, &source, &target);
    SDL_EndGPUCopyPass(pass);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    if (fence == nullptr) {
        return false;
    }
    const bool waited = SDL_WaitForGPUFences(device, true, &fence, 1);
    SDL_ReleaseGPUFence(device, fence);
    return waited;
}

// The PPM in one buffer: header, then three of every four bytes.
static int WritePpm(const uint8_t *rgba, int32_t width, int32_t height, const char *path, int32_t exclusive)
{
    char header[40];
    const int headerSize = snprintf(header, sizeof(header), "P6\n%d %d\n255\n", (int)width, (int)height);
    const uint64_t pixels = (uint64_t)width * (uint64_t)height;
    uint8_t *image = (uint8_t *)malloc((size_t)headerSize + (size_t)(pixels * 3));
    if (image == nullptr) {
        return 0;
    }
    memcpy(image, header, (size_t)headerSize);
    uint8_t *rgb = image + headerSize;
    for (uint64_t i = 0; i < pixels; i++) {
        memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    }
    const int ok = ModernWriteFileBytes(path, image, (size_t)headerSize + (size_t)(pixels * 3), exclusive);
    free(image);
    return ok;
}

int ModernWriteTextureFile(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                           const char *path, int32_t format, int32_t exclusive)
{
    if (device == nullptr || texture == nullptr || width <= 0 || height <= 0 || path == nullptr ||
        path[0] == '\0' || (uint64_t)width * (uint64_t)height >= kDownloadPixelLimit) {
        return 0;
    }
    const uint64_t pixels = (uint64_t)width * (uint64_t)height;
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
    info.size = (uint32_t)(pixels * 4);
    SDL_GPUTransferBuffer *buffer = SDL_CreateGPUTransferBuffer(device, &info);
    if (buffer == nullptr) {
        return 0;
    }
    int ok = 0;
    if (Download(device, texture, (uint32_t)width, (uint32_t)height, buffer)) {
        const uint8_t *rgba = (const uint8_t *)SDL_MapGPUTransferBuffer(device, buffer, false);
        if (rgba != nullptr) {
            ok = format == kModernImageRgba ? ModernWriteFileBytes(path, rgba, (size_t)(pixels * 4), exclusive)
                                            : WritePpm(rgba, width, height, path, exclusive);
            SDL_UnmapGPUTransferBuffer(device, buffer);
        }
    }
    SDL_ReleaseGPUTransferBuffer(device, buffer);
    return ok;
}

int ModernWriteTexturePpm(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                          const char *path)
{
    return ModernWriteTextureFile(device, texture, width, height, path, kModernImagePpm, 0);
}

int ModernWriteTextureRgba(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                           const char *path)
{
    return ModernWriteTextureFile(device, texture, width, height, path, kModernImageRgba, 0);
}
