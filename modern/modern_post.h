// The presented frame's screen-space effects, open to tests and checks:
// FXAA and grading over the whole picture, and ambient occlusion of the
// native world from its depth. Each is made when its setting is on, and
// turns its setting off with a message when its GPU objects cannot be made.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

// The programs drawn over the full-screen triangle.
enum ModernPostProgram {
    kModernProgramFxaa,
    kModernProgramGrading,
    kModernProgramSsao,
    kModernProgramSsaoBlur,
    kModernProgramCount,
};

// The full-screen vertex program (no vertex input); null with SDL's error.
SDL_GPUShader *ModernCreatePostVertexShader(SDL_GPUDevice *device);
// A pipeline drawing the program over the full-screen triangle into one
// colour target of the format, blended as given (null: not blended), no
// depth. The vertex program is borrowed.
SDL_GPUGraphicsPipeline *ModernCreateFullscreenPipelineWith(SDL_GPUDevice *device, SDL_GPUShader *vertex,
                                                            ModernPostProgram program, SDL_GPUTextureFormat format,
                                                            const SDL_GPUColorTargetBlendState *blend);
// The same into RGBA8, unblended, with a vertex program of its own.
SDL_GPUGraphicsPipeline *ModernCreateFullscreenPipeline(SDL_GPUDevice *device, ModernPostProgram program);
// The sampler FXAA and grading read through: linear, clamped to the edge
// (repeating would pull the opposite border into the edge pixels).
SDL_GPUSampler *ModernCreatePostSampler(SDL_GPUDevice *device);
// One render pass drawing the full-screen triangle into the target, its
// contents loaded or left undefined, with the samplers bound from slot 0
// and the fragment uniforms (none when bytes is 0).
void ModernFullscreenPass(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, bool load,
                          SDL_GPUGraphicsPipeline *pipeline, const SDL_GPUTextureSamplerBinding *samplers,
                          uint32_t samplerCount, const void *uniforms, uint32_t uniformBytes);

// The renderer's FXAA and grading objects.
struct ModernPostObjects {
    SDL_GPUSampler *linearSampler; // shared by both
    SDL_GPUTexture *fxaaTarget, *gradedTarget;
    SDL_GPUGraphicsPipeline *fxaaPipeline, *gradingPipeline;
};
const ModernPostObjects *ModernPostState(void);

// Make what is missing for the effect on the renderer's device at its
// target size: 1, or 0 with the setting switched off in the renderer's
// config and the failure reported.
int ModernEnablePost(void);
int ModernEnableGrading(void);
// Occlusion's objects made when missing; the native renderer told to keep
// the main depth while occlusion is on and ready.
int ModernEnableSsao(void);
// The live switches, in order post, ambient occlusion, grading, each
// applied when it changed; objects follow only while the frame resources
// are ready.
void ModernPostApplySwitches(int32_t post, int32_t ssao, int32_t grading);
// FXAA then grading, as their settings and objects allow.
void ModernPostPasses(SDL_GPUCommandBuffer *cmd);
// Everything of FXAA, grading and occlusion released; with keepPipelines
// their pipelines stay for the next making on the same device.
void ModernPostRelease(int32_t keepPipelines);
// The pipelines of effects whose setting is off released (made ahead or
// kept while it was on).
void ModernPostDropUnused(void);
// FXAA's or grading's pipeline made ahead while its setting is on: 1 when
// it was missing and its making was tried, else 0.
int ModernPostWarmPipeline(ModernPostProgram program);
// The next enable of any effect makes its objects at a size of 0 x 0,
// which cannot be made.
void ModernPostFailNextSetupForTests(void);

// Ambient occlusion, a module of its own: made for a device and size.
enum {
    kModernSsaoUniformBytes = 48,
};
// The vertex program is borrowed; pipelines already made for the device
// are used.
int ModernSsaoCreate(SDL_GPUDevice *device, SDL_GPUShader *vertex, int32_t width, int32_t height);
int ModernSsaoReady(void);
void ModernSsaoDestroy(void);
// Its targets and sampler released, its pipelines kept for the device.
void ModernSsaoReleaseTargets(void);
// Pipeline i (occlusion, blur, apply) made ahead: 1 when it was missing
// and its making was tried, else 0.
enum { kModernSsaoPipelineCount = 3 };
int ModernSsaoWarmPipeline(SDL_GPUDevice *device, uint32_t i);
// Darkens the target by the occlusion read from the depth, with the main
// camera's projection terms (x, y scale; depth scale, offset).
void ModernSsaoApply(SDL_GPUCommandBuffer *cmd, SDL_GPUTexture *target, SDL_GPUTexture *depth,
                     const float projection[4]);
