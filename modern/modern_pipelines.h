// The renderer's graphics pipelines are made ahead of the 3D frames: the
// software Vulkan driver compiles each one for up to 60 ms on an idle
// machine and several times that under load, and a scene's first frame
// made all of them at once. Presents that
// show no 3D world make one missing pipeline each, and a restart of the
// presentation on the same device keeps them. Every pipeline of the
// renderer is made through here, so the ones made while a 3D frame was
// being drawn can be counted.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <stdint.h>

// SDL_CreateGPUGraphicsPipeline, counted.
SDL_GPUGraphicsPipeline *ModernCreateGraphicsPipeline(SDL_GPUDevice *device,
                                                      const SDL_GPUGraphicsPipelineCreateInfo *info);
// Whether a 3D frame is being drawn (its frame resources made, its world
// prepared and rendered) from now on.
void ModernPipelinesDrawing(int32_t drawing);
// Pipelines made since the process started, and of those the ones made
// while a 3D frame was being drawn.
uint32_t ModernPipelinesMade(void);
uint32_t ModernPipelinesMadeWhileDrawing(void);

// One step of the warm-up on the renderer's device: the next missing
// pipeline the settings in force need is made (one a call). 1 when one was
// tried, 0 when none is missing. The steps start over with each start of
// the renderer, each release of its frame resources and each change of
// its settings.
int ModernPipelinesWarmStep(void);
void ModernPipelinesWarmRestart(void);
