// The display set-ups, the render state reset, object placement in the
// geometry unit and the rear-view mirror's panel and badge rules.
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/visible_cells.h"

#include <initializer_list>

enum {
    kScreenCentreX = 160,
    kProjectionDistance = 320,
    kDisplayScreenY = 29,
    kMirrorPanelX = 86,
    kMirrorPanelWidth = 148,
    kMirrorPanelHeight = 36,
};

// Colour, dither, clear and screen position shared by both set-ups: the main
// view clears to the background colour, the mirror panel draws over it.
static void SetDisplayColour(int32_t r, int32_t g, int32_t b)
{
    for (FrameContext &context : g_FrameContexts) {
        context.disp.screen.x = 0;
        context.disp.screen.y = kDisplayScreenY;
        for (DrawEnv *env : {&context.draw, &context.mirrorDraw}) {
            env->dtd = 1;
            env->isbg = env == &context.draw ? 1 : 0;
            env->r0 = (uint8_t)r;
            env->g0 = (uint8_t)g;
            env->b0 = (uint8_t)b;
        }
    }
}

int32_t SetupDisplay240(int32_t r, int32_t g, int32_t b)
{
    SetGeomOffset(kScreenCentreX, kScreenHeight240 / 2);
    SetGeomScreen(kProjectionDistance);
    // Each context draws the half the other one displays.
    for (int32_t i = 0; i < 2; i++) {
        FrameContext &context = g_FrameContexts[i];
        const int32_t drawY = i * kScreenHeight240;
        SetDefDrawEnv(&context.draw, 0, drawY, kScreenWidth, kScreenHeight240);
        SetDefDispEnv(&context.disp, 0, kScreenHeight240 - drawY, kScreenWidth, kScreenHeight240);
        SetDefDrawEnv(&context.mirrorDraw, kMirrorPanelX, kMirrorPanelShown + drawY, kMirrorPanelWidth,
                      kMirrorPanelHeight);
    }
    SetDisplayColour(r, g, b);
    g_RenderState.screen.bottom = kScreenHeight240;
    return kScreenHeight240;
}

// One 480-line buffer that both contexts draw and display.
int32_t SetupDisplay480(int32_t r, int32_t g, int32_t b)
{
    SetGeomOffset(kScreenCentreX, kScreenHeight480 / 2);
    SetGeomScreen(kProjectionDistance);
    for (FrameContext &context : g_FrameContexts) {
        SetDefDrawEnv(&context.draw, 0, 0, kScreenWidth, kScreenHeight480);
        SetDefDispEnv(&context.disp, 0, 0, kScreenWidth, kScreenHeight480);
    }
    SetDisplayColour(r, g, b);
    g_RenderState.screen.bottom = kScreenHeight480;
    return kScreenHeight480;
}

void InitRenderState(int32_t shift)
{
    RenderState &state = g_RenderState;
    state.courseDepthShift = kCourseDepthShift;
    state.secondDepthShift = kCourseDepthShift;
    state.modelDepthShift = shift;
    state.mirrorFlag = g_MirrorMode;
    state.screen = {0, 0, kScreenWidth, kScreenHeight240};
    g_VisibleCellMask = g_MainVisibleCellMask;
    g_VisibleCellList = g_MainVisibleCellList;
}

// Callers place objects only in visible cells, well inside the 16-bit
// offsets taken here.
void SetGteObjectMatrix(const GteVector *position, const GteMatrix *objectMatrix)
{
    const GteShortVector offset = {
        (int16_t)(uint16_t)((int64_t)position->x - g_Camera.x),
        (int16_t)(uint16_t)((int64_t)position->y - g_Camera.y),
        (int16_t)(uint16_t)((int64_t)position->z - g_Camera.z),
        0,
    };
    GteVector view;
    ApplyMatrix(&g_RenderState.cameraMatrix, &offset, &view);
    GteMatrix placed = *objectMatrix;
    placed.t[0] = view.x * 4;
    placed.t[1] = view.y * 4;
    placed.t[2] = view.z * 4;
    SetRotMatrix(objectMatrix);
    SetTransMatrix(&placed);
}

void ResetMirrorState(void)
{
    g_MirrorPanelY = kMirrorPanelHidden;
    g_RenderState.mirrorVisible = 1;
    g_MirrorUnlocked = 0;
}

// One row a frame: up to fully shown, or down to hidden.
int32_t AdvanceMirrorPanelY(int32_t y, int32_t show)
{
    if (show != 0) {
        return y < kMirrorPanelShown ? y + 1 : y;
    }
    return y > kMirrorPanelHidden ? y - 1 : y;
}

int32_t ResolveMirrorBadgeStyle(int32_t car, const uint8_t *table, int32_t length)
{
    if (table == nullptr || length <= 0 || (uint32_t)car >= (uint32_t)length) {
        return 0;
    }
    return table[car] < kMirrorBadgeStyleCount ? table[car] : 0;
}
