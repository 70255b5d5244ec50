// Shared by the settings overlay's host files (input and tick, GPU objects
// and drawing); nothing outside the overlay includes it.
#pragma once

#include "port/overlay_model.h"
#include "port/overlay_raster.h"
#include "tesk/src/platform/video.h"

#include <stdint.h>

struct SDL_GPUSampler;
struct SDL_GPUGraphicsPipeline;

struct OverlayHost {
    OverlayModel model;
    OverlayLayout layout;
    OverlaySurface surface;
    SDL_Window *window;
    int32_t windowWidth;  // pixels, as measured at the last tick
    int32_t windowHeight;
    SDL_GPUDevice *device; // the device the objects below were made on
    SDL_GPUTexture *texture;
    uint32_t textureWidth;
    uint32_t textureHeight;
    SDL_GPUSampler *sampler;
    SDL_GPUGraphicsPipeline *pipeline;
    OverlayEventHook previousEvent;
    OverlayRenderHook previousRender;
    int32_t installed;
};

extern OverlayHost g_overlayHost;

// Makes the pipeline, sampler and a texture of the surface's size on the
// device, replacing objects made on another one; 0 when something is
// missing (reported on standard error).
int OverlayGpuPrepare(SDL_Window *window, SDL_GPUDevice *device);
// Copies the surface into the texture; failures skip the upload.
void OverlayGpuUpload(void);
// The dimming quad and the panel quad into the present's second pass.
void OverlayGpuDraw(SDL_GPUCommandBuffer *cmd, SDL_GPURenderPass *pass);
