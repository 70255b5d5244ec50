// Sizes of the presented frame: the 2D layer's logical space is 320 x 240
// widened at 16:9 by an overscan band each side, drawn at the internal
// scale; the mirror panel is 148 x 36 logical units.
#include "modern/modern_present.h"
#include "port/base/port_config.h"

#include <math.h>

// The wide logical width is the console's 320 plus the overscan band on each side: 320 + 2 ×
// 53.333344 ≈ 426.67.
static const float kWideLogicalWidth = 426.6667f;
static const float kWideOverscan = 53.333344f;
static const float kConsoleWidth = 320.0f;
static const float kConsoleAspect = 1.3333334f;
static const float kLogicalHeight = 240.0f;
static const float kMirrorPanelWidth = 148.0f, kMirrorPanelHeight = 36.0f;
static const float kMirrorPanelX = 86.0f; // the panel's left edge in the console's picture

static int32_t EvenSize(float size)
{
    return (int32_t)(size + 0.5f) & ~1;
}

ModernFrameSize ModernFrameSizeFor(float internalScale, int32_t aspect)
{
    ModernFrameSize s = {};
    const bool wide = aspect == kPortAspect16x9;
    s.logicalWidth = wide ? kWideLogicalWidth : kConsoleWidth;
    s.overscan = wide ? kWideOverscan : 0.0f;
    // Below half scale the frame is held at half the logical size: height 120, mirror 74 x 18, and
    // width 160 at 4:3 or 213.33 → 212 at 16:9. At half scale and above every size is the logical
    // size times the scale, made even.
    if (internalScale < 0.5f) {
        s.height = 120;
        s.width = EvenSize(s.logicalWidth * 0.5f);
        s.mirrorWidth = 74;
        s.mirrorHeight = 18;
    } else {
        s.height = EvenSize(kLogicalHeight * internalScale);
        s.width = EvenSize(s.logicalWidth * internalScale);
        s.mirrorWidth = EvenSize(kMirrorPanelWidth * internalScale);
        s.mirrorHeight = EvenSize(kMirrorPanelHeight * internalScale);
    }
    // The display aspect grows with the logical width: 426.6667 / 320 × 1.3333334 ≈ 1.778 at 16:9,
    // and 1.3333334 at 4:3.
    s.aspect = s.logicalWidth / kConsoleWidth * kConsoleAspect;
    return s;
}

static int32_t Round(float value)
{
    // lroundf rounds halves away from zero, so 2.5 gives 3.
    return (int32_t)lroundf(value);
}

int ModernMirrorPanelBlit(int32_t panelY, const ModernFrameSize *size, ModernBlitRect *source,
                          ModernBlitRect *destination)
{
    const int32_t panelHeight = (int32_t)kMirrorPanelHeight, screenHeight = (int32_t)kLogicalHeight;
    // panelY is the panel's top in logical rows and may be negative; its rows are clipped to the
    // 240-row screen. With panelY = -10, top is 0 and bottom 26, so the source starts 10 logical
    // rows into the panel.
    const int32_t top = panelY < 0 ? 0 : panelY;
    const int32_t bottom = panelY < 0 ? panelY + panelHeight
                                      : (panelY + panelHeight < screenHeight ? panelY + panelHeight : screenHeight);
    // Nothing is visible when panelY is -36 or less, or 240 or more; the caller gets 0 and its
    // rectangles are left untouched.
    if (bottom <= top) {
        return 0;
    }
    // Logical rows and columns are scaled by the real pixel sizes, which EvenSize may have
    // trimmed; at 16:9 and scale 1 the destination x is (86 + 53.33) × 426 / 426.67, rounded to
    // 139.
    const float rows = (float)(bottom - top);
    const float mirrorHeight = (float)size->mirrorHeight, width = (float)size->width, height = (float)size->height;
    *source = ModernBlitRect{0, Round((float)(top - panelY) * mirrorHeight / kMirrorPanelHeight), size->mirrorWidth,
                             Round(rows * mirrorHeight / kMirrorPanelHeight)};
    *destination = ModernBlitRect{Round((kMirrorPanelX + size->overscan) * width / size->logicalWidth),
                                  Round((float)top * height / kLogicalHeight),
                                  Round(width * kMirrorPanelWidth / size->logicalWidth), Round(rows * height / kLogicalHeight)};
    return 1;
}

SDL_GPUTexture *ModernDisplayedTarget(int32_t grading, SDL_GPUTexture *graded, SDL_GPUGraphicsPipeline *gradingPipeline,
                                      int32_t post, SDL_GPUTexture *fxaa, SDL_GPUTexture *main)
{
    // The graded texture is shown only when grading is on and both its texture and pipeline exist;
    // failing that FXAA's output when post is on, and otherwise the main target.
    if (grading && graded != nullptr && gradingPipeline != nullptr) {
        return graded;
    }
    if (post && fxaa != nullptr) {
        return fxaa;
    }
    return main;
}
