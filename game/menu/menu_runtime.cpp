// The menu runtime record, its accessors and the screen control calls.
#include "game/menu/menu_runtime.h"

#include "game/draw/draw_scripts.h"

#include <string.h>

// Zero until the first set-up: no screen entering or leaving (0 is no
// valid screen for either).
static MenuRuntime s_menuRuntime;

// All zero at start except g_CarSwapToIndex, whose -1 means no car swap is pending before any
// screen has run.
int32_t g_MenuViewAngle;
int32_t g_MenuViewAngleTarget;
int32_t g_MenuViewOffset;
int32_t g_MenuViewOffsetTarget;
int32_t g_CarSwapFromIndex;
int32_t g_CarSwapToIndex = -1;
int32_t g_MenuOverlayPattern;
int32_t GameMenuBusy;
int32_t g_UiScriptProgress;
int32_t g_UiScriptProgress2;

// Each accessor returns an address inside the one static record, so a pointer kept across frames
// stays valid; MenuRuntimeReset clears the contents but never moves them.
MenuRuntime *MenuRuntimeCurrent(void) { return &s_menuRuntime; }
CourseSelectState *MenuCourseSelect(void) { return &s_menuRuntime.courseSelect; }
ControllerSetupState *MenuControllerSetup(void) { return &s_menuRuntime.controllerSetup; }
BrowseArrowsState *MenuBrowseArrows(void) { return &s_menuRuntime.browseArrows; }
ShopDialogState *MenuEngineerShop(void) { return &s_menuRuntime.engineerShop; }
PaintColorState *MenuPaintColor(void) { return &s_menuRuntime.paintColor; }
CustomizeState *MenuCustomize(void) { return &s_menuRuntime.customize; }
DesignModeState *MenuDesignMode(void) { return &s_menuRuntime.designMode; }
LogoSampleState *MenuLogoSample(void) { return &s_menuRuntime.logoSample; }
TeamNameState *MenuTeamName(void) { return &s_menuRuntime.teamName; }
TeamLogoEditorState *MenuTeamLogo(void) { return &s_menuRuntime.teamLogo; }
CarSpecGraphState *MenuCarSpecGraph(void) { return &s_menuRuntime.carSpecGraph; }
CarSelectState *MenuCarSelect(void) { return &s_menuRuntime.carSelect; }
CarBrowseState *MenuCarBrowse(void) { return &s_menuRuntime.carBrowse; }
RankingState *MenuRanking(void) { return &s_menuRuntime.ranking; }
OptionState *MenuOption(void) { return &s_menuRuntime.option; }
FrontendMenuState *MenuFrontend(void) { return &s_menuRuntime.frontend; }
struct MenuWidgetState *MenuWidgetState(void) { return &s_menuRuntime.widgets; }

// Screen 0 fails here, so no control call can make 0 the current, entering or outgoing screen; the
// current screen is 0 only after a reset.
static int MenuScreenValid(int32_t screen)
{
    return screen >= kMenuScreenFirstValid && screen <= kMenuScreenLast;
}

// The entering screen is set to the same screen, so the new current screen gets the entering
// transition.
void MenuActivateScreen(int32_t screen)
{
    if (MenuScreenValid(screen)) {
        s_menuRuntime.currentScreen = screen;
        s_menuRuntime.enteringScreen = screen;
    }
}

// Both screens are checked before either is written, so one bad argument leaves both fields as
// they were.
void MenuActivateEnteringScreen(int32_t current, int32_t entering)
{
    if (MenuScreenValid(current) && MenuScreenValid(entering)) {
        s_menuRuntime.currentScreen = current;
        s_menuRuntime.enteringScreen = entering;
    }
}

// The current screen is left as it is; clearing the entering screen leaves only the outgoing
// transition running.
void MenuBeginExit(int32_t screen)
{
    if (MenuScreenValid(screen)) {
        s_menuRuntime.outgoingScreen = screen;
        s_menuRuntime.enteringScreen = -1;
    }
}

int32_t MenuOutgoingProgress(void)
{
    return s_menuRuntime.outgoingProgress;
}

// The unsigned cast turns a negative screen such as -1 into a huge value, so it reads 0; unlike
// the control calls, slot 0 is in range here.
int32_t MenuRuntimeScreenState(int32_t screen)
{
    return (uint32_t)screen < kMenuScreenCount ? s_menuRuntime.screenState[screen] : 0;
}

void MenuRuntimeSetScreenState(int32_t screen, int32_t value)
{
    if ((uint32_t)screen < kMenuScreenCount) {
        s_menuRuntime.screenState[screen] = value;
    }
}

// The -1 fields are written after the memset, since zero there would name screen 0 or car 0 rather
// than none; the dialog scripts likewise start as the empty script, not as zeroed records.
void MenuRuntimeReset(void)
{
    memset(&s_menuRuntime, 0, sizeof s_menuRuntime);
    s_menuRuntime.enteringScreen = -1;
    s_menuRuntime.outgoingScreen = -1;
    s_menuRuntime.courseSelect.dialogScript = ScriptOf(g_UiEmptyScript);
    s_menuRuntime.engineerShop.dialogScript = ScriptOf(g_UiEmptyScript);
    s_menuRuntime.customize.dialogScript = ScriptOf(g_UiEmptyScript);
    s_menuRuntime.logoSample.dialogScript = ScriptOf(g_UiEmptyScript);
    s_menuRuntime.teamLogo.dialogScript = ScriptOf(g_UiEmptyScript);
    s_menuRuntime.carSelect.dialogScript = ScriptOf(g_UiEmptyScript);
    s_menuRuntime.carBrowse.firstPurchasable = -1;
    s_menuRuntime.carBrowse.previousCar = -1;
    s_menuRuntime.carBrowse.nextCar = -1;
    s_menuRuntime.carBrowse.customCarPending = -1;
}
