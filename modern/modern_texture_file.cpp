// GPU textures written as image files: downloaded whole through a transfer
// buffer of their own, waited for on a fence, then written from the mapped
// bytes whole or not at all, replacing the path or only creating it.
#include "modern/modern_diagnostics.h"

#include <SDL3/SDL_gpu.h>


// With 2^30 or more pixels, 4 bytes each would reach 2^32 and overflow the 32-bit transfer size.
// The bound keeps the largest buffer at 2^32 - 4 bytes.
static const uint64_t kDownloadPixelLimit = 1ull << 30;

// Copies the whole first layer, from offset 0 of the texture into offset 0 of the buffer, then
// blocks until the GPU finishes. Returns false if any step fails.
static bool Download(SDL_GPUDevice *device, SDL_GPUTexture *texture, uint32_t width, uint32_t height,
                     SDL_GPUTransferBuffer *buffer)
{
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    if (cmd == nullptr) {
        return false;
    }
    SDL_GPUCopyPass *pass = SDL_BeginGPUCopyPass(cmd);
    if (pass == nullptr) {
        // The pass never began, so the unsubmitted command buffer is cancelled rather than leaked.
        SDL_CancelGPUCommandBuffer(cmd);
        return false;
    }
    SDL_GPUTextureRegion source = {};
    source.texture = texture;
    source.w = width;
    source.h = height;
    source.d = 1;
    // Zero row and layer pitches ask SDL for tightly packed rows.
    SDL_GPUTextureTransferInfo target = {buffer, 0, 0, 0};
    SDL_DownloadFromGPUTexture(pass, &source, &target);
    SDL_EndGPUCopyPass(pass);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    if (fence == nullptr) {
        return false;
    }
    // The fence is released whether or not the wait succeeds.
    const bool waited = SDL_WaitForGPUFences(device, true, &fence, 1);
    SDL_ReleaseGPUFence(device, fence);
    return waited;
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
    // The buffer holds 4 bytes per pixel, matching the 4 channels passed to each writer.
    info.size = (uint32_t)(pixels * 4);
    SDL_GPUTransferBuffer *buffer = SDL_CreateGPUTransferBuffer(device, &info);
    if (buffer == nullptr) {
        return 0;
    }
    int ok = 0;
    if (Download(device, texture, (uint32_t)width, (uint32_t)height, buffer)) {
        // Mapped without cycling, so the bytes just downloaded are the ones read.
        const uint8_t *rgba = (const uint8_t *)SDL_MapGPUTransferBuffer(device, buffer, false);
        if (rgba != nullptr) {
            // Raw bytes, PNG or PPM are chosen by format, and any unrecognised format falls
            // through to PPM.
            ok = format == kModernImageRgba  ? ModernWriteFileBytes(path, rgba, (size_t)(pixels * 4), exclusive)
                 : format == kModernImagePng ? ModernWritePng(path, rgba, width, height, 4, exclusive)
                                             : ModernWritePpm(path, rgba, width, height, 4, exclusive);
            SDL_UnmapGPUTransferBuffer(device, buffer);
        }
    }
    // Released on every path once created, including a failed download or map.
    SDL_ReleaseGPUTransferBuffer(device, buffer);
    return ok;
}

int ModernWriteTexturePpm(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                          const char *path)
{
    // Exclusive 0 lets an existing file at the path be replaced.
    return ModernWriteTextureFile(device, texture, width, height, path, kModernImagePpm, 0);
}

int ModernWriteTextureRgba(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                           const char *path)
{
    return ModernWriteTextureFile(device, texture, width, height, path, kModernImageRgba, 0);
}
