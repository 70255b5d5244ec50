// A GPU texture written as a binary PPM: downloaded whole through a
// transfer buffer of its own, waited for on a fence, then streamed out a
// row at a time with the alpha bytes dropped, so nothing the size of the
// picture is held on the host.
#include "modern/modern_frame.h"

#include <SDL3/SDL_gpu.h>

#include <stdio.h>

static const uint64_t kPpmRowPixels = 256; // pixels per write

// Records one copy pass that downloads the whole texture into the buffer from offset 0, then
// submits it and blocks on a fence. The buffer must hold width x height x 4 bytes, which the
// caller sizes. It returns false when no command buffer, copy pass or fence is had, or when the
// wait fails.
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
    // The command buffer is already submitted here, so a missing fence only fails the call; there
    // is nothing left to cancel.
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    if (fence == nullptr) {
        return false;
    }
    const bool waited = SDL_WaitForGPUFences(device, true, &fence, 1);
    // The fence is released whether or not the wait succeeded.
    SDL_ReleaseGPUFence(device, fence);
    return waited;
}

// Copies bytes 0 to 2 of each 4-byte pixel into the stack buffer in chunks of up to kPpmRowPixels.
// For example, 600 pixels go out as chunks of 256, 256 and 88. The first short fwrite stops the
// copy with false.
static bool WriteRgb(FILE *file, const uint8_t *rgba, uint64_t pixels)
{
    uint8_t rgb[kPpmRowPixels * 3];
    for (uint64_t done = 0; done < pixels;) {
        const uint64_t count = pixels - done < kPpmRowPixels ? pixels - done : kPpmRowPixels;
        for (uint64_t i = 0; i < count; i++) {
            rgb[i * 3 + 0] = rgba[(done + i) * 4 + 0];
            rgb[i * 3 + 1] = rgba[(done + i) * 4 + 1];
            rgb[i * 3 + 2] = rgba[(done + i) * 4 + 2];
        }
        if (fwrite(rgb, 3, (size_t)count, file) != (size_t)count) {
            return false;
        }
        done += count;
    }
    return true;
}

int ModernWriteTexturePpm(SDL_GPUDevice *device, SDL_GPUTexture *texture, int32_t width, int32_t height,
                          const char *path)
{
    // Keeping the pixel count under 2^30 keeps pixels x 4 below 2^32, so the uint32_t transfer
    // size cannot wrap; a 32768 x 32768 texture is refused.
    if (device == nullptr || texture == nullptr || width <= 0 || height <= 0 || path == nullptr ||
        path[0] == '\0' || (uint64_t)width * (uint64_t)height >= (1ull << 30)) {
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
    // From here on the transfer buffer is released on every path, and it is unmapped whenever the
    // map succeeded.
    if (Download(device, texture, (uint32_t)width, (uint32_t)height, buffer)) {
        const uint8_t *rgba = (const uint8_t *)SDL_MapGPUTransferBuffer(device, buffer, false);
        if (rgba != nullptr) {
            FILE *file = fopen(path, "wb");
            if (file != nullptr) {
                // The pixel data is written only if the P6 header was printed.
                const bool written = fprintf(file, "P6\n%d %d\n255\n", (int)width, (int)height) > 0 &&
                                     WriteRgb(file, rgba, pixels);
                // The file is closed on every path, and 1 is returned only when both the writes
                // and fclose succeed; a failed write still leaves the partial file at the path.
                ok = fclose(file) == 0 && written ? 1 : 0;
            }
            SDL_UnmapGPUTransferBuffer(device, buffer);
        }
    }
    SDL_ReleaseGPUTransferBuffer(device, buffer);
    return ok;
}
