// The presented frame's layout, open to tests and checks: the target sizes
// for a scale and aspect, where the mirror panel's picture goes, and which
// target is shown.
#pragma once

#include <stdint.h>

struct SDL_GPUTexture;
struct SDL_GPUGraphicsPipeline;
struct CaptureSnapshot;

struct ModernFrameSize {
    float logicalWidth; // 426.6667 at 16:9, else 320
    float overscan;     // logical units each side of the console's 320
    int32_t width, height;             // the main target
    int32_t mirrorWidth, mirrorHeight; // the mirror target
    float aspect;                      // of the presented picture
};

ModernFrameSize ModernFrameSizeFor(float internalScale, int32_t aspect);

struct ModernBlitRect {
    int32_t x, y, width, height;
};

// The mirror panel, its top at logical row panelY, 36 rows tall: the part
// of the mirror target that shows and where it goes in the main target;
// 0 when none of it is on the screen.
int ModernMirrorPanelBlit(int32_t panelY, const ModernFrameSize *size, ModernBlitRect *source,
                          ModernBlitRect *destination);

// The graded target when grading is on and both it and its pipeline exist,
// else the FXAA target when post is on and it exists, else the main one.
SDL_GPUTexture *ModernDisplayedTarget(int32_t grading, SDL_GPUTexture *graded, SDL_GPUGraphicsPipeline *gradingPipeline,
                                      int32_t post, SDL_GPUTexture *fxaa, SDL_GPUTexture *main);

// Makes the frame resources for the renderer's settings (kept when they
// are ready): 1, or 0 with everything destroyed again.
int ModernCreateFrameResources(void);
// Records and submits one frame of the capture: 1 submitted, 0 not.
int ModernRender(const CaptureSnapshot *capture);
// The target the presented frame shows and its size; null before the
// frame resources exist.
SDL_GPUTexture *ModernPresentedTexture(int32_t *width, int32_t *height);
