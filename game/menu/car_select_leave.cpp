// Car select leaving (screen 4, states 1..5): the menu closes, then the
// screen hands over to the round screen, customize, a shop or course
// select. A refused race selection returns to the idle menu.
#include "game/draw/draw_scripts.h"
#include "game/menu/car_select_local.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/shop_screens.h"
#include "game/menu/showroom_local.h"
#include "game/menu/team_logo.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"

#include <stdio.h>

enum {
    kCustomSlotMask = 31,
    kCourseMask = 3,
    kViewAngleCentre = 500000,
    kCourseCardTurn = 2048000, // course select's card spins in from here
};

int32_t CarSelectNormalisedCourse(int32_t courseValue)
{
    if (courseValue < kFirstCustomCourseValue) {
        return courseValue & kCourseMask;
    }
    return ((courseValue - kFirstCustomCourseValue) & kCustomSlotMask) + kFirstCustomCourseValue;
}

static void ReturnToIdle(void)
{
    MenuActivateScreen(kMenuScreenCarSelect);
    MenuRuntimeSetScreenState(kMenuScreenCarSelect, kCarSelectIdle);
    MenuWidgetState()->hintBarStep = kShowroomWidgetIn;
    g_MenuViewOffsetTarget = 0;
    g_UiScriptProgress = 0;
}

// State 1: once the screen has faded or the car has sunk, the selection is
// stored and the round screen takes over. 1 when it did.
static int GoToRace(void)
{
    if (MenuOutgoingProgress() > 0 && g_MenuViewOffset < kShowroomViewLowered) {
        return 0;
    }
    const int32_t course = CarSelectNormalisedCourse(g_CourseIndex);
    if (g_RaceSession.kind == kRaceKindCustom) {
        ApplyCustomRaceSelection();
    } else {
        const int32_t grandPrix = g_GrandPrixMode != 0;
        if (StoreRaceSelection(g_RaceProgress, grandPrix, course, g_PlayerCarIndex, g_GrandPrixClass, g_PlayerMoney,
                               g_GrandPrixSeries) == 0) {
            fprintf(stderr, "zorv menu: race selection refused (course %d, car %d, class %d); back to car select\n",
                    (int)course, (int)g_PlayerCarIndex, (int)g_GrandPrixClass);
            PlaySoundCue(kShowroomCueRefused);
            ReturnToIdle();
            return 0;
        }
    }
    fprintf(stderr, "zorv menu: race with car %d on course %d, class %d\n", (int)g_PlayerCarIndex, (int)course,
            (int)g_GrandPrixClass);
    g_SceneId = kCarSelectRoundScene;
    g_CourseIndex = course;
    return 1;
}

static void EnterCarShop(void)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    ResetCarShopScreen();
    DrawCarShopPricePanel(0, 0, 0);
    DrawBrowseArrows(MenuBrowseArrows(), 0, 0, 0, 0);
    widgets->panelADirection = 0;
    widgets->panelBDirection = 0;
    ClearTeamNameTexture();
    RestoreTeamLogoClut();
    GameMenuBusy = 0;
    MenuActivateScreen(kMenuScreenCarShop);
}

static void EnterEngineerShop(void)
{
    ResetEngineerShopScreen();
    DrawEngineerShopPricePanel(0, 0, 0);
    GameMenuBusy = 0;
    MenuActivateScreen(kMenuScreenEngineerShop);
}

// Course select as its set-up leaves it: the course's card spinning in,
// its place and the time-attack plate's direction.
static void PrimeCourseSelect(void)
{
    CourseSelectState *courseSelect = MenuCourseSelect();
    const int32_t course = g_CourseIndex;
    courseSelect->pendingCourse = -1;
    courseSelect->cardAngle = kCourseCardTurn;
    courseSelect->shownCourse = course;
    const int32_t entry = course >= kFirstCustomCourseValue ? 0 : course & kCourseMask;
    courseSelect->pendingPlace = g_CourseProgress != nullptr ? g_CourseProgress->place[entry] : 0;
    MenuWidgetState()->plateDirection = CourseValueReverse(course) != 0 ? 1 : -1;
}

// State 5: once the car has sunk out of sight.
static int GoBackToCourseSelect(void)
{
    if (g_MenuViewOffset <= kShowroomViewLowered - 1) {
        return 0;
    }
    g_MenuViewAngle = kViewAngleCentre;
    g_MenuViewAngleTarget = kViewAngleCentre;
    MenuActivateScreen(kMenuScreenCourseSelect);
    MenuCarSelect()->row = 0;
    g_MenuViewOffset = kShowroomViewLowered;
    g_MenuViewOffsetTarget = 0;
    PrimeCourseSelect();
    return 1;
}

void UpdateCarSelectLeaving(int32_t state)
{
    MenuBeginExit(kMenuScreenCarSelect);
    RunTimedDrawScript(MenuCarSelect()->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    CarSelectDrawMenu(kShowroomWidgetOut);
    if (g_UiScriptProgress > 0) {
        return;
    }
    int handed = 1;
    switch (state) {
    case kCarSelectToRound:
        handed = GoToRace();
        break;
    case kCarSelectToCustomize:
        MenuActivateScreen(kMenuScreenCustomize);
        break;
    case kCarSelectToCarShop:
        EnterCarShop();
        break;
    case kCarSelectToEngineerShop:
        EnterEngineerShop();
        break;
    default:
        handed = GoBackToCourseSelect();
        break;
    }
    if (handed) {
        g_UiScriptProgress = 0;
        MenuRuntimeSetScreenState(kMenuScreenCarSelect, kCarSelectIdle);
    }
}
