// The native GPU renderer: the modern presentation's own GPU objects.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

struct RenderWorld;

// textureFilter: 0 nearest, else linear; shadowTile: 0 (no shadows), 1024
// or 2048. 1 ready, 0 failed.
int ModernNativeGpuInit(SDL_GPUDevice *device, int32_t textureFilter, int32_t shadowTile);
void ModernNativeGpuShutdown(void);
// As the shutdown, but the texture cache (and the asset identity it
// belongs to) stays for the next init on the same device: a restart of the
// presentation need not load every texture again.
void ModernNativeGpuShutdownKeepingTextures(void);
// The ten pipelines, like the textures, belong to the device and outlive a
// shutdown that keeps the textures. One made ahead of the init: 1 when
// pipeline index (0..9) was missing and its making was tried, 0 when it
// exists or the index is out of range.
enum { kModernNativePipelineCount = 10 };
int ModernNativeWarmPipeline(SDL_GPUDevice *device, uint32_t index);
// The material textures' sampler (textureFilter as for the init).
SDL_GPUSamplerCreateInfo ModernNativeMaterialSamplerInfo(int32_t textureFilter);
// Whether the main view's depth target is kept for ambient occlusion.
void ModernNativeGpuKeepDepth(int32_t keep);
// The prepared world's main camera's projection terms (x scale, y scale,
// depth scale, depth offset): 1, or 0 without a prepared camera.
int ModernNativeGpuMainView(float projection[4]);
// Changes whenever the textures the native renderer draws with change.
uint64_t ModernNativeGpuTextureRevision(void);
// Makes the world ready to draw into a target of the given aspect
// (width / height).
void ModernNativeGpuPrepare(const RenderWorld *world, float aspect);
// The world last prepared; null before any.
const RenderWorld *ModernNativeGpuPreparedWorld(void);
// The prepared world's geometry uploaded, its shadow atlas drawn and its
// main view drawn into the target and its depth; clearColour clears the
// target to the sky's middle colour first and drawSky draws the native sky
// (targetHeight in pixels).
void ModernNativeGpuDraw(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                         int32_t clearColour, int32_t drawSky, int32_t targetHeight);
int ModernNativeGpuWorldComplete(void);
int ModernNativeGpuHasMirrorDraws(void);
// The mirror view into the mirror targets, cleared and with the sky; only
// after this frame's geometry was uploaded.
void ModernNativeGpuDrawMirror(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                               int32_t targetHeight);
// Whether the presented frame shows the course mirrored (left to right):
// both views are then drawn flipped.
void ModernNativeGpuMirrorCourse(int32_t mirrored);
// The logical row of the mirror panel's top.
int32_t ModernNativeGpuMirrorPanelY(void);
// After a frame was submitted: its upload buffers may go.
void ModernNativeGpuSubmitted(void);
