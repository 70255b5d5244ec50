// The native sky's texture: the track's sky image, or a transparent texel
// (the gradient alone) while there is none, tried again every 30 sets. It
// is made and uploaded before the set's render pass begins, since no copy
// may be recorded inside one, and kept while the camera's sky stays the
// same.
#include "modern/modern_native_draw_local.h"

#include "modern/modern_assets.h"
#include "modern/rgba_image.h"
#include "tesk/src/platform/gpu_shader.h"

#include <stdio.h>
#include <string.h>

void ModernNativeSkyRelease(void)
{
    ModernNativeSky &s = g_NativeDraw.sky;
    if (s.texture != nullptr && g_NativeGpu.device != nullptr) {
        SDL_ReleaseGPUTexture(g_NativeGpu.device, s.texture);
    }
    s = ModernNativeSky{};
}

static int SameSky(const ModernNativeSky &s, const RenderCamera *camera)
{
    return s.texture != nullptr && s.assetId == camera->skyAssetId && s.row == camera->skyRow &&
           s.hasPanorama == camera->hasPanorama &&
           (!s.hasPanorama || memcmp(&s.layout, &camera->panorama, sizeof(s.layout)) == 0);
}

// Uploads the texels through a staging buffer that waits for the frame's
// submission: 1, 0 when the texture or the staging buffer cannot be made,
// -1 when mapping or the copy pass fails.
static int Upload(SDL_GPUCommandBuffer *cmd, const uint8_t *texels, uint32_t width, uint32_t height)
{
    ModernNativeGpuState &n = g_NativeGpu;
    ModernNativeSky &s = g_NativeDraw.sky;
    const uint32_t bytes = width * height * 4;
    s.texture = Tesk_CreateTexture2D_SDL3GPU(n.device, width, height, SDL_GPU_TEXTUREUSAGE_SAMPLER,
                                            SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM);
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = bytes;
    SDL_GPUTransferBuffer *staging = s.texture != nullptr ? SDL_CreateGPUTransferBuffer(n.device, &info) : nullptr;
    if (staging == nullptr) {
        return 0;
    }
    void *mapped = SDL_MapGPUTransferBuffer(n.device, staging, false);
    SDL_GPUCopyPass *copy = nullptr;
    if (mapped != nullptr) {
        memcpy(mapped, texels, bytes);
        SDL_UnmapGPUTransferBuffer(n.device, staging);
        copy = SDL_BeginGPUCopyPass(cmd);
    }
    if (copy == nullptr) {
        SDL_ReleaseGPUTransferBuffer(n.device, staging);
        return -1;
    }
    SDL_GPUTextureTransferInfo source = {};
    source.transfer_buffer = staging;
    source.pixels_per_row = width;
    source.rows_per_layer = height;
    SDL_GPUTextureRegion region = {};
    region.texture = s.texture;
    region.w = width;
    region.h = height;
    region.d = 1;
    SDL_UploadToGPUTexture(copy, &source, &region, false);
    SDL_EndGPUCopyPass(copy);
    ModernNativeAddPending(staging);
    g_NativeDraw.uploadBytes += bytes;
    return 1;
}

int ModernNativeSkyPrepare(SDL_GPUCommandBuffer *cmd, const RenderCamera *camera)
{
    ModernNativeDrawState &d = g_NativeDraw;
    ModernNativeSky &s = d.sky;
    if (SameSky(s, camera) && (s.panoramaLoaded || s.retry > 0)) {
        if (!s.panoramaLoaded) {
            s.retry--;
        }
        return 1;
    }
    if (g_NativeGpu.pendingUploadCount >= kNativePendingLimit) {
        return -1; // no room for the staging buffer: the sky waits a frame
    }
    ModernNativeSkyRelease();
    RgbaImage image = {};
    const int loaded = ModernAssetsLoadSkyImage((int32_t)camera->skyAssetId,
                                                camera->hasPanorama ? &camera->panorama : nullptr, &image) &&
                       image.pixels != nullptr && image.width != 0 && image.height != 0 &&
                       image.size == (uint64_t)image.width * image.height * 4;
    static const uint8_t kClear[4] = {0, 0, 0, 0};
    const int uploaded = loaded ? Upload(cmd, image.pixels, image.width, image.height) : Upload(cmd, kClear, 1, 1);
    const uint32_t width = loaded ? image.width : 1, height = loaded ? image.height : 1;
    ModernAssetsFreeMaterialImage(&image);
    if (uploaded <= 0) {
        // Only the sky goes: the world's geometry stays valid.
        ModernNativeSkyRelease();
        return uploaded;
    }
    s.assetId = camera->skyAssetId;
    s.row = camera->skyRow;
    s.hasPanorama = camera->hasPanorama;
    s.layout = camera->panorama;
    s.panoramaLoaded = loaded;
    s.retry = loaded ? 0 : (int32_t)kNativeSkyRetrySets;
    if (d.assetTrace) {
        fprintf(stderr, "zorv-port: native sky asset=%u row=%u panorama=%s %ux%u\n", camera->skyAssetId,
                camera->skyRow, loaded ? "loaded" : "gradient", width, height);
    }
    return 1;
}
