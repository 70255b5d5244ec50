// The pipelines' count and the warm-up that makes them on presents that
// show no 3D world. Main thread only, like the rest of the renderer: SDL
// documents no thread safety for pipeline creation, so the warm-up stays
// on the presenting thread and spreads the work over frames instead.
#include "modern/modern_pipelines.h"

#include "modern/modern_local.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_post.h"
#include "port/base/runtime_config.h"

#include <SDL3/SDL_timer.h>

#include <stdio.h>

static uint32_t s_made;
static uint32_t s_madeWhileDrawing;
static int32_t s_drawing;
static uint32_t s_warmStep; // the next step of the list below

SDL_GPUGraphicsPipeline *ModernCreateGraphicsPipeline(SDL_GPUDevice *device,
                                                      const SDL_GPUGraphicsPipelineCreateInfo *info)
{
    SDL_GPUGraphicsPipeline *pipeline = SDL_CreateGPUGraphicsPipeline(device, info);
    s_made++;
    s_madeWhileDrawing += s_drawing != 0 ? 1u : 0u;
    return pipeline;
}

void ModernPipelinesDrawing(int32_t drawing)
{
    s_drawing = drawing;
}

uint32_t ModernPipelinesMade(void)
{
    return s_made;
}

uint32_t ModernPipelinesMadeWhileDrawing(void)
{
    return s_madeWhileDrawing;
}

void ModernPipelinesWarmRestart(void)
{
    s_warmStep = 0;
}

enum : uint32_t {
    kWarmOverlay = kModernNativePipelineCount, // normal, then subtractive
    kWarmFxaa = kWarmOverlay + 2,
    kWarmGrading,
    kWarmSsao, // occlusion, blur, apply
    kWarmSteps = kWarmSsao + kModernSsaoPipelineCount,
};

// Step i: 1 when it made (or failed to make) a pipeline.
static int Step(uint32_t i)
{
    ModernRenderer &m = g_Modern;
    if (i < kWarmOverlay) {
        return m.enabled && ModernNativeWarmPipeline(m.device, i);
    }
    if (i < kWarmFxaa) {
        return ModernOverlayGpuWarmPipeline(m.device, &m.overlay, i - kWarmOverlay);
    }
    if (i == kWarmFxaa || i == kWarmGrading) {
        return ModernPostWarmPipeline(i == kWarmFxaa ? kModernProgramFxaa : kModernProgramGrading);
    }
    return m.config.ssao && ModernSsaoWarmPipeline(m.device, i - kWarmSsao);
}

int ModernPipelinesWarmStep(void)
{
    if (s_warmStep >= kWarmSteps || g_Modern.device == nullptr) {
        return 0;
    }
    const uint64_t start = SDL_GetTicksNS();
    while (s_warmStep < kWarmSteps) {
        const uint32_t step = s_warmStep++;
        if (Step(step)) {
            if (RuntimeConfigEnabled("diagnostics.renderer_lifecycle")) {
                fprintf(stderr, "zorv-port: modern pipeline warmed step=%u ms=%.3f\n", step,
                        (double)(SDL_GetTicksNS() - start) / 1e6);
            }
            return 1;
        }
    }
    return 0;
}
