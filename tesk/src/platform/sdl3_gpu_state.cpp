// The GP0 state words (0xE1..0xE6) and the GP1 display commands: the
// drawing state the rasteriser copies into every vertex, the drawing area
// that becomes the batch's scissor, the drawing offset, and the display
// state the presentation reads. State that travels in the vertices changes
// without a flush; the area's end word, the offset and the display area
// flush the batch first.
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/tesk/tesk_log.h"

#include <stdio.h>
#include <stdlib.h>

static const char kTeskModule[] = "tesk/src/platform/sdl3_gpu";

enum {
    kTexpageDitherBit = 9,
    kTexpageExtraVram = 1 << 11,
    kTexpageFlipX = 1 << 12,
    kTexpageFlipY = 1 << 13,
    kWindowUnit = 8, // texture-window fields are in 8-pixel steps
    kOffsetFieldBits = 11,
    kHorizontalRangeUnit = 10, // clock ticks per displayed pixel of the full range
};

static constexpr double kPalFps = 50.0;
static constexpr double kNtscFps = 59.94;

// Read at every drawing-area word, so a trace can start mid-run.
static bool AreaTraceEnabled(void)
{
    return getenv("ZORV_GPU_TRACE_AREA") != nullptr;
}

void Draw_SetTexpageMode(uint32_t word)
{
    static const char kTeskModule[] = "tesk/src/platform/sdl3_common";
    g_drawState.curTpage = (uint16_t)(word & kTexWordStateMask);
    g_drawState.dither = (int32_t)((word >> kTexpageDitherBit) & 1);
    // Bit 10 (drawing to the displayed area) has no meaning here.
    if (word & kTexpageExtraVram) {
        TESK_LOG(kTeskLogDebug, "tex_y_extra_vram not implemented");
    }
    if (word & kTexpageFlipX) {
        TESK_LOG(kTeskLogDebug, "tex_flip_x not implemented");
    }
    if (word & kTexpageFlipY) {
        TESK_LOG(kTeskLogDebug, "tex_flip_y not implemented");
    }
}

// A texel coordinate t becomes (t AND mask) OR value, the console's window.
void Draw_SetTextureWindow(uint32_t maskX, uint32_t maskY, uint32_t offsetX, uint32_t offsetY)
{
    maskX &= 0x1F;
    maskY &= 0x1F;
    const uint32_t andU = ~(maskX * kWindowUnit) & 0xFF;
    const uint32_t andV = ~(maskY * kWindowUnit) & 0xFF;
    const uint32_t orU = (maskX & offsetX) * kWindowUnit;
    const uint32_t orV = (maskY & offsetY) * kWindowUnit;
    g_drawState.curTwin = andU | andV << 8 | orU << 16 | orV << 24;
}

void Draw_SetAreaStart(int x, int y)
{
    if (AreaTraceEnabled()) {
        const VramRect &active = g_drawState.scissorRect;
        fprintf(stderr, "gpu-area-start next=%d,%d active=%d,%d,%d,%d pending=%d\n", x, y, active.x, active.y,
                active.w, active.h, (int)g_batch.nVertices);
    }
    // Takes effect with the next end word's scissor.
    g_drawState.drawAreaStart = {x, y};
}

void Draw_SetAreaEnd(int x, int y)
{
    if (AreaTraceEnabled()) {
        const VramRect &active = g_drawState.scissorRect;
        fprintf(stderr, "gpu-area-end next=%d,%d start=%d,%d active=%d,%d,%d,%d pending=%d\n", x, y,
                g_drawState.drawAreaStart.x, g_drawState.drawAreaStart.y, active.x, active.y, active.w, active.h,
                (int)g_batch.nVertices);
    }
    g_drawState.drawAreaEnd = {x, y};
    // Flushes what was drawn under the old scissor, then derives the new one
    // (empty when the end lies left of or above the start).
    UpdateScissor();
}

static int32_t Wrap(int64_t value, int32_t range)
{
    int64_t reduced = value % range;
    return (int32_t)(reduced < 0 ? reduced + range : reduced);
}

static int32_t SignExtendOffset(int64_t field)
{
    const int32_t sign = 1 << (kOffsetFieldBits - 1);
    return (int32_t)((field & ((1 << kOffsetFieldBits) - 1)) ^ sign) - sign;
}

void Draw_SetOffset(int x, int y)
{
    Draw_FlushBuffer();
    // The fields as video-memory positions (an offset of -k arrives as
    // 2048 - k and is kept as 1024 - k, 512 - k) for the state's readers;
    // drawing applies the console's signed value.
    g_drawState.drawOffset = {Wrap(x, kVramWidth), Wrap(y, kVramHeight)};
    g_drawState.drawOffsetSigned = {SignExtendOffset(x), SignExtendOffset(y)};
}

void Draw_SetMask(int set, int check)
{
    static const char kTeskModule[] = "tesk/src/platform/sdl3_common";
    // Drawn pixels neither get the mask bit forced nor are tested against it.
    if (set != 0 || check != 0) {
        TESK_NOT_IMPLEMENTED();
    }
}

void Draw_Reset(void)
{
    TESK_NOT_IMPLEMENTED();
}

void Draw_DisplayEnable(int on)
{
    g_displayState.dispOn = on != 0 ? 1 : 0;
    if (on != 0) {
        ApplyDisplayPendingChanges();
    } else if (g_platform.window == nullptr && !g_platform.initialized) {
        // A display switched off before any drawing still brings the
        // platform up.
        InitPlatform();
    }
}

void Draw_DisplayArea(int x, int y)
{
    g_displayState.displayArea = {x, y};
    Draw_FlushBuffer();
    ApplyDisplayPendingChanges();
}

void Draw_DisplayHorizontalRange(int x1, int x2)
{
    // Truncating division: the console's full range 608..3168 gives 256.
    g_displayState.setDispHoriz = (int32_t)(((int64_t)x2 - x1) / kHorizontalRangeUnit);
    ApplyDisplayPendingChanges();
}

void Draw_DisplayVerticalRange(int y1, int y2)
{
    g_displayState.setDispVert = (int32_t)((int64_t)y2 - y1);
    ApplyDisplayPendingChanges();
}

// The frame rate follows the video standard unless the port chose one.
static void FollowVideoStandard(bool pal)
{
    VideoPacing &pacing = g_videoPacing;
    const double fps = pal ? kPalFps : kNtscFps;
    if (pacing.explicitRate || pacing.targetFps == fps) {
        return;
    }
    pacing.targetFps = fps;
    pacing.targetFrameMicroseconds = 1000000.0 / fps;
    pacing.driftMicroseconds = 0.0;
    PaceRestartSchedule(pacing);
    ChooseVideoPacing();
}

void Draw_SetDisplayMode(uint32_t word)
{
    static const int32_t kWidths[4] = {256, 320, 512, 640};
    const uint32_t mode = word & 0xFF;
    if (mode & 0x80) {
        TESK_LOG(kTeskLogWarning, "reverse mode not supported");
    }
    const bool pal = (mode & 0x08) != 0;
    g_displayState.isPal = pal ? 1 : 0;
    // Bits 4 (24-bit colour) and 5 (interlace) change nothing here.
    const int32_t width = (mode & 0x40) ? 368 : kWidths[mode & 3];
    const int32_t height = (mode & 0x04) ? 480 : 240;
    g_displayState.displaySize = {width, height};
    ApplyDisplayPendingChanges();
    FollowVideoStandard(pal);
}
