// The movie zoom: when no 3D scene is shown, the movie picture cropped from
// video memory to fill the window, in place of the letterboxed display.
#include "data/fmv_host.h"
#include "modern/modern_local.h"
#include "tesk/src/platform/gpu_shader.h"

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_video.h>

enum {
    // Movies wider than this are not zoomed; ModernFmvZoomPresent returns 0 for them.
    kFmvZoomWidestMovie = 320,
};

void ModernFmvZoomRelease(SDL_GPUDevice *device)
{
    ModernRenderer &m = g_Modern;
    if (device != nullptr && m.fmvZoomTexture != nullptr) {
        SDL_ReleaseGPUTexture(device, m.fmvZoomTexture);
    }
    // The fields are cleared even without a device, so the texture is forgotten rather than
    // released.
    m.fmvZoomTexture = nullptr;
    m.fmvZoomWidth = 0;
    m.fmvZoomHeight = 0;
}

// One texture of the crop's size, made again when the size changes.
static SDL_GPUTexture *ZoomTexture(SDL_GPUDevice *device, uint32_t width, uint32_t height)
{
    ModernRenderer &m = g_Modern;
    // A size change releases the old texture first, while a matching size reuses it.
    if (m.fmvZoomTexture != nullptr && (m.fmvZoomWidth != width || m.fmvZoomHeight != height)) {
        ModernFmvZoomRelease(device);
    }
    if (m.fmvZoomTexture == nullptr) {
        m.fmvZoomTexture = Tesk_CreateTexture2D_SDL3GPU(device, width, height,
                                                        SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET,
                                                        SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
        // After a failed creation the size stays 0 and the texture null, so the next call tries
        // again.
        m.fmvZoomWidth = m.fmvZoomTexture != nullptr ? width : 0;
        m.fmvZoomHeight = m.fmvZoomTexture != nullptr ? height : 0;
    }
    return m.fmvZoomTexture;
}

static int BlitCrop(SDL_GPUDevice *device, SDL_GPUTexture *source, const FmvCropRect &crop, int32_t displayLeft,
                    SDL_GPUTexture *target)
{
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    if (cmd == nullptr) {
        return 0;
    }
    SDL_GPUBlitInfo blit = {};
    blit.source.texture = source;
    // Only x is shifted, by the display's left edge; the display's top edge goes into FmvZoomCrop
    // instead.
    blit.source.x = (uint32_t)(crop.x + displayLeft);
    blit.source.y = (uint32_t)crop.y;
    blit.source.w = (uint32_t)crop.width;
    blit.source.h = (uint32_t)crop.height;
    blit.destination.texture = target;
    // The destination matches the source size, so the blit is a 1:1 copy with no scaling.
    blit.destination.w = (uint32_t)crop.width;
    blit.destination.h = (uint32_t)crop.height;
    // The blit covers the whole target, so its old contents need not be loaded.
    blit.load_op = SDL_GPU_LOADOP_DONT_CARE;
    blit.filter = SDL_GPU_FILTER_NEAREST;
    SDL_BlitGPUTexture(cmd, &blit);
    return SDL_SubmitGPUCommandBuffer(cmd) ? 1 : 0;
}

int ModernFmvZoomPresent(SDL_GPUDevice *device, SDL_Window *window, PresentSourceRecord *record)
{
    int32_t movieWidth = 0, movieHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    VideoCaptureState state = {};
    // Any missing input, zoom being off, a movie that is too wide, or a failing size or
    // capture-state query ends with 0 and leaves the record untouched.
    if (!g_Modern.fmvZoom || device == nullptr || window == nullptr || record == nullptr ||
        !HostFmvFrameSize(&movieWidth, &movieHeight) || movieWidth > kFmvZoomWidestMovie ||
        !SDL_GetWindowSizeInPixels(window, &windowWidth, &windowHeight) || Tesk_VideoGetCaptureState(&state) != 0) {
        return 0;
    }
    FmvCropRect crop = {};
    if (!FmvZoomCrop(movieWidth, movieHeight, state.displayTop, windowWidth, windowHeight, &crop)) {
        return 0;
    }
    SDL_GPUTexture *target = ZoomTexture(device, (uint32_t)crop.width, (uint32_t)crop.height);
    SDL_GPUTexture *vram = target != nullptr ? Tesk_VideoSnapshotVramTexture_SDL3GPU() : nullptr;
    if (vram == nullptr || !BlitCrop(device, vram, crop, state.displayLeft, target)) {
        return 0;
    }
    // The record takes the crop's size and its aspect; for example, a 256 x 192 crop gives 1.333.
    record->texture = target;
    record->width = (uint32_t)crop.width;
    record->height = (uint32_t)crop.height;
    record->aspect = (float)crop.width / (float)crop.height;
    return 1;
}
