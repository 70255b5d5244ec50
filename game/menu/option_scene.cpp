// Scenes 22 and 23, the option scene. Scene 22 waits for the option-screen
// assets the main menu asked for and sets the display and lighting up;
// scene 23 runs one page a frame and draws the controller-type hint and
// the background that opens behind the pages.
#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_2d.h"
#include "game/math/game_math.h"
#include "game/menu/frontend_scenes.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/option_local.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <stdio.h>

enum {
    kSceneOptionFrame = 23,
    kOptionCameraZ = -3520,
    kOptionDisplayOnFrame = 2,
    kOptionFadeFull = 256,
    kOptionFadeStep = 8,
    kOptionFadeBlend = 73,
    kBackgroundFull = 240,
    kBackgroundGrowth = 4,
    kBackgroundR = 133,
    kBackgroundG = 21,
    kBackgroundB = 14,
    kTopBarHeight = 2,
};

int32_t g_GameMode;

OptionPage g_NativeGameModeHandlers[kOptionPageCount] = {
    UpdateOptionMenuFade,         UpdateOptionRootMenu,         UpdateClassRecordMenu,
    UpdateClassRecordBrowse,      UpdateSoundOptionMenu,        UpdateSoundSettingAdjust,
    UpdateControllerConfigScreen, BeginTorvaneCalibration,      UpdateTorvaneNeutralScreen,
    UpdateTorvaneSteerPlayScreen, UpdateTorvaneMaxTwistScreen,
};

static void LeaveForFrontEnd(void)
{
    fprintf(stderr, "zorv options: option screen assets failed; back to the front end\n");
    g_SceneId = kSceneFrontendEntry;
}

void EnterAttractScene(void)
{
    SetDispMask(0);
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    // The main menu asked for the load; a failed one must not leave the
    // player on a black screen.
    if (AssetLoadHasFailed()) {
        LeaveForFrontEnd();
        return;
    }
    if (!AssetLoadCompletedSuccessfully()) {
        return;
    }
    if (!UploadImageAsset(g_ImageBlockBuffer, g_ImageBlockSize)) {
        LeaveForFrontEnd();
        return;
    }
    g_MirrorMode = 0;
    InitRenderState(kModelDepthShiftWorld);
    SetupDisplay480(0, 0, 0);
    SetMenuLighting();
    InitGameCamera(&g_Camera);
    g_Camera.x = 0, g_Camera.y = 0, g_Camera.z = kOptionCameraZ;
    g_Camera.pitch = 0, g_Camera.yaw = 0, g_Camera.roll = 0;
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    g_GameMode = kOptionPageFade;
    MenuOption()->backgroundHeight = kBackgroundFull;
    g_SceneId = kSceneOptionFrame;
    g_SceneTimer = 0;
}

void StartOptionMenuExit(int32_t scene)
{
    MenuOption()->exitScene = scene;
    g_GameMode = kOptionPageFade;
    g_FadeStep = kOptionFadeStep;
}

void UpdateOptionMenuFade(void)
{
    const int32_t next = g_FadeLevel + g_FadeStep;
    if (next < 1) {
        g_FadeLevel = 0;
        if (g_FadeStep < 0) {
            g_FadeStep = 0;
            g_GameMode = kOptionPageRoot;
        }
    } else if (next > kOptionFadeFull - 1) {
        g_FadeLevel = kOptionFadeFull;
        // Landing on 256 is not leaving: the exit comes a frame later.
        if (g_FadeStep > 0 && next != kOptionFadeFull) {
            g_SceneId = MenuOption()->exitScene;
        }
    } else {
        g_FadeLevel = next;
    }
    DrawFullscreenFadeTile480(g_FadeLevel, kOptionFadeBlend);
    DrawOptionRootMenu();
}

static void DrawOptionBackground(OptionState *option)
{
    if (option->backgroundHeight < 0) {
        option->backgroundHeight = kBackgroundGrowth;
    } else if (option->backgroundHeight < kBackgroundFull) {
        option->backgroundHeight += kBackgroundGrowth;
        option->backgroundHeight = option->backgroundHeight > kBackgroundFull ? kBackgroundFull
                                                                              : option->backgroundHeight;
    }
    if (g_DrawBuffer == nullptr) {
        return;
    }
    // Opens from the middle of the 480-line screen; at full height it covers
    // it. Back-most, so every page's pieces lie over it.
    const int32_t half = option->backgroundHeight;
    DrawSolidRect(&g_DrawBuffer->ot0[kOrderingTableLast], 0, kBackgroundFull - half, kScreenWidth, 2 * half,
                  kBackgroundR, kBackgroundG, kBackgroundB, kDraw2dBlendNone);
}

void UpdateOptionScene(void)
{
    if (g_DrawBuffer != nullptr) {
        DrawSolidRect(&g_DrawBuffer->ot0[0], 0, 0, kScreenWidth, kTopBarHeight, 0, 0, 0, kDraw2dBlendNone);
    }
    g_AnimTimer++;
    g_SceneTimer++;
    if (g_SceneTimer == kOptionDisplayOnFrame) {
        SetDispMask(1);
    }
    if ((uint32_t)g_GameMode >= kOptionPageCount) {
        g_GameMode = kOptionPageRoot;
    }
    if (g_SceneTimer == 1 && g_GameMode == kOptionPageFade && g_FadeStep == 0) {
        g_FadeLevel = kOptionFadeFull;
        g_FadeStep = -kOptionFadeStep;
    }
    g_NativeGameModeHandlers[g_GameMode]();
    if (g_GameMode != kOptionPageNeutral) {
        DrawPadTypeHint();
    }
    DrawOptionBackground(MenuOption());
}
