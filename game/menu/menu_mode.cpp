// Scenes 6 and 8: setting up menu mode from the mode the main menu chose,
// and one menu frame. A frame steps the entering screen's transition in and
// the outgoing one's out, runs the current screen, draws the car spec graph
// and, while the hint bar's script is open, its button glyphs and the dot
// overlay.
#include "game/camera/game_camera.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_scripts.h"
#include "game/math/game_math.h"
#include "game/menu/car_panels.h"
#include "game/menu/course_select.h"
#include "game/menu/design_mode.h"
#include "game/menu/garage_screens.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/menu/shop_screens.h"
#include "game/menu/team_logo.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "game/track/environment.h"
#include "tesk/src/tesk/libgpu.h"
#include "tesk/src/tesk/libgte.h"

#include <stdio.h>
#include <string.h>

enum {
    kMenuBackColour = 32,
    kMenuFogNear = 20000,
    kMenuFogScale = 320,
    kHintGlyphV = 232,
    kHintGlyphVTwist = 244,
};

// Screens still to come keep the empty filler; their transitions are those
// the screens will use.
MenuScreenUpdate g_MenuScreenUpdate[kMenuScreenCount] = {
    EnterCourseSelectScreen,  // 0 course select set-up
    UpdateCourseSelectScreen, // 1 course select
    UpdateRankingScreen,      // 2 ranking
    EnterCarSelectScreen,     // 3 car select set-up
    UpdateCarSelectScreen,    // 4 car select
    UpdateCustomizeScreen,    // 5 customise
    UpdateDesignModeScreen,   // 6 design mode
    UpdateTeamLogoScreen,     // 7 team logo
    UpdateLogoSampleScreen,   // 8 sample logos
    UpdateTeamNameScreen,     // 9 team name
    UpdatePaintColorScreen,   // 10 paint colour
    UpdateCarShopScreen,      // 11 car shop
    UpdateEngineerShopScreen, // 12 engineer shop
    UpdateMenuScreenNoOp,     // 13 empty
};
MenuScreenTransition g_MenuScreenDraw[kMenuScreenCount] = {
    DrawMenuScreenNoOp,  // 0 course select set-up
    DrawCourseSelectScreen, // 1 course select
    AdvanceMenuFade,     // 2 ranking
    DrawMenuScreenNoOp,  // 3 car select set-up
    DrawCarSelectScreen, // 4 car select
    AdvanceCarSpecPanel, // 5 customise
    DrawDesignModeScreen, // 6 design mode
    AdvanceMenuFade,     // 7 team logo
    AdvanceMenuFade,     // 8 sample logos
    AdvanceMenuFade,     // 9 team name
    AdvanceMenuFade,     // 10 paint colour
    AdvanceCarSpecPanel, // 11 car shop
    AdvanceCarSpecPanel, // 12 engineer shop
    DrawMenuScreenNoOp,  // 13 empty
};

// The screen last named in the log; -1 from each set-up, so the first
// screen of a visit is named too.
static int32_t s_loggedScreen = -1;

static int MenuScreenInRange(int32_t screen)
{
    return screen >= kMenuScreenFirstValid && screen <= kMenuScreenLast;
}

static void StepScreenTransitions(MenuRuntime *menu)
{
    if ((uint32_t)menu->currentScreen > kMenuScreenLast) {
        MenuRuntimeReset();
        g_RenderState.modelDepthShift = kModelDepthShiftWorld;
    } else {
        const int closeUp = menu->currentScreen == kMenuScreenCourseSelect || menu->currentScreen == kMenuScreenRanking;
        g_RenderState.modelDepthShift = closeUp ? kModelDepthShiftMenu : kModelDepthShiftWorld;
        const int32_t entering = menu->enteringScreen;
        if (MenuScreenInRange(entering)) {
            g_MenuScreenDraw[entering](&menu->transitionLevel[entering], kMenuTransitionEnterStep);
        }
    }
    const int32_t outgoing = menu->outgoingScreen;
    if (MenuScreenInRange(outgoing)) {
        menu->outgoingProgress = g_MenuScreenDraw[outgoing](&menu->transitionLevel[outgoing], kMenuTransitionLeaveStep);
    }
}

// The tire compound of the car shown: the car shop's car, else the player's.
static int32_t ShownTireCompound(const MenuRuntime *menu)
{
    const int32_t car = menu->currentScreen == kMenuScreenCarShop ? menu->carBrowse.carShown : g_PlayerCarIndex;
    if (g_CarTable == nullptr || (uint32_t)car >= kCarModelCount) {
        return 0;
    }
    return g_CarTable->cars[car].tireCompound;
}

static void DrawHintBar(void)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    if (widgets->hintBarStep == 0 ||
        RunTimedDrawScript(ScriptOf(g_MenuHintBarScript), &widgets->hintBarClock, widgets->hintBarStep) == 0) {
        return;
    }
    if (widgets->hintBarGlyphs != 0 && g_DrawBuffer != nullptr && g_RenderState.primWrite != nullptr) {
        const int32_t v = g_PadType == kPadTypeTorvane ? kHintGlyphVTwist : kHintGlyphV;
        PacketTag *entry = &g_DrawBuffer->ot0[0];
        uint8_t *at = g_RenderState.primWrite;
        at = GameQueueSprite(entry, at, 192, kMenuHintGlyphY, 32, 12, 148, v, kMenuHintGlyphClut);
        at = GameQueueSprite(entry, at, 240, kMenuHintGlyphY, 44, 12, 180, v, kMenuHintGlyphClut);
        at = QueueDrawModePrim(entry, at, kMenuHintGlyphPage);
        g_RenderState.primWrite = at;
    }
    DrawBitPatternOverlay(g_MenuOverlayPattern);
}

void UpdateMenuMode(void)
{
    g_AnimTimer++;
    g_SceneTimer++;
    if (g_SceneTimer == kMenuDisplayOnTimer) {
        SetDispMask(1);
    }
    if (g_DrawBuffer != nullptr) {
        DrawSolidRect(&g_DrawBuffer->ot0[0], 0, 0, kScreenWidth, 2, 0, 0, 0, kDraw2dBlendNone);
    }
    MenuRuntime *menu = MenuRuntimeCurrent();
    StepScreenTransitions(menu);
    // One line per screen change: what a player went through, readable
    // from the log.
    if (menu->currentScreen != s_loggedScreen) {
        s_loggedScreen = menu->currentScreen;
        fprintf(stderr, "zorv menu: screen %d\n", (int)s_loggedScreen);
    }
    g_MenuScreenUpdate[menu->currentScreen]();
    DrawCarSpecGraph(&menu->carSpecGraph, ShownTireCompound(menu));
    DrawHintBar();
}

// The course value of the mode: the session's in a custom race; else the
// series and the record's course (the grand prix's series is the one
// chosen, the other modes keep theirs in the record's last field).
static void SetMenuCourse(void)
{
    if (g_RaceSession.kind == kRaceKindCustom) {
        g_CourseIndex = g_RaceSession.courseValue;
        return;
    }
    if (g_RaceProgress == nullptr) {
        g_PlayerMoney = 0;
        return;
    }
    // Series 0 or 1 and a course 0..3, whatever the record holds.
    int32_t series;
    if (g_GrandPrixMode != 0) {
        series = RecordDirectionIndex(g_SeriesSelection);
        g_PlayerMoney = g_RaceProgress->moneyOrDirection;
    } else {
        series = RecordDirectionIndex(g_RaceProgress->moneyOrDirection);
        g_PlayerMoney = 0;
    }
    g_GrandPrixSeries = (int16_t)series;
    g_CourseIndex = series * 4 + RecordCourseIndex(g_CourseIndex);
}

void SetMenuLighting(void)
{
    g_SceneColorMatrix = g_MenuColorMatrix;
    g_SceneLightMatrix = g_MenuLightMatrix;
    SetColorMatrix(&g_SceneColorMatrix);
    SetLightMatrix(&g_SceneLightMatrix);
    SetBackColor(kMenuBackColour, kMenuBackColour, kMenuBackColour);
    SetFarColor(0, 0, 0);
    SetFogNear(kMenuFogNear, kMenuFogScale);
}

static void ResetMenuRecords(void)
{
    MenuRuntimeReset();
    s_loggedScreen = -1;
    ResetTeamLogoEditor(MenuTeamLogo());
    ResetCarShopScreen();
    ResetEngineerShopScreen();
    ResetMenuCar();
    ResetMenuButtonAnimation();

    g_MenuViewAngle = kMenuViewAngleStart;
    g_MenuViewAngleTarget = kMenuViewAngleStart;
    g_MenuViewOffset = 0;
    g_MenuViewOffsetTarget = 0;
    g_CarSwapFromIndex = 0;
    g_CarSwapToIndex = -1;
    g_UiScriptProgress = 0;
    g_UiScriptProgress2 = 0;
    GameMenuBusy = 0;
    g_MenuOverlayPattern = 0;

    struct MenuWidgetState *widgets = MenuWidgetState();
    widgets->hintBarClock = 0;
    widgets->hintBarStep = 0;
    widgets->panelADirection = 0;
    widgets->panelBDirection = 0;
    widgets->namePlateDirection = 0;
    widgets->namePlateCar = 0;
    widgets->plateDirection = 0;
    widgets->hintBarGlyphs = 1;

    CourseSelectState *courseSelect = MenuCourseSelect();
    courseSelect->settleCounter = 0;
    courseSelect->cardAngle = 0;
    courseSelect->cardAngleTarget = 0;
    courseSelect->pendingPlace = 0;
    courseSelect->pendingCourse = -1;
    courseSelect->shownCourse = g_CourseIndex;
    MenuCarSpecGraph()->slide = 0;
    MenuCarSelect()->row = 0;
}

void InitMenuMode(void)
{
    SetDispMask(0);
    g_MirrorMode = 0;
    g_FrameSyncThreshold = kFrameSyncOnePerFrame;
    if (g_RaceSession.kind == kRaceKindCustom) {
        ApplyCustomRaceSelection();
    } else if (g_RaceProgress != nullptr) {
        g_CourseIndex = g_RaceProgress->course;
        g_PlayerCarIndex = g_RaceProgress->car;
        g_GrandPrixClass = g_RaceProgress->classIndex;
    }
    InitRenderState(kModelDepthShiftMenu);
    SetupDisplay480(0, 0, 0);
    g_SceneId = kSceneMenuMode;
    g_SceneTimer = 0;
    SetMenuCourse();
    SetMenuLighting();
    InitGameCamera(&g_Camera);
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    ScaleMatrix(&g_RenderState.cameraMatrix, &g_MenuViewScale);
    ResetMenuRecords();
    // Steps of 0 park the graph, the burst and the plate.
    DrawCarSpecGraph(MenuCarSpecGraph(), 0);
    DrawMenuLightBurst(MenuWidgetState(), 0);
    DrawTimeAttackPlate(MenuWidgetState());
}
