// Car select (menu screens 3 and 4): the player's own cars on the
// turntable, the menu of race, customize, the two shops (grand-prix modes)
// and back, and the transmission badge its transition draws. Screen 4's
// state (the menu runtime's per-screen state) is 0 idle, 1..5 leaving for
// the race, customize, the car shop, the engineer shop or course select,
// -1 and -2 the two shops' unavailable messages; the leaving states are
// car_select_leave.cpp's.
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "game/car/car_identity.h"
#include "game/car/car_tables.h"
#include "game/draw/draw_2d.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_panels.h"
#include "game/menu/car_select_local.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/shop_screens.h"
#include "game/menu/showroom_car.h"
#include "game/menu/showroom_local.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"

#include <stdio.h>

// The grand-prix menu has five rows: race, customize, car shop, engineer shop and back. The other
// modes have three: race, customize and back. Back is always the last row.
enum {
    kRowRace = 0,
    kRowCustomize = 1,
    kRowCarShop = 2,
    kRowEngineerShop = 3,
    kRowsGrandPrix = 5,
    kRowsOtherModes = 3,
    kLightBurstStep = -9,
    // Fading in by 20 takes the plate from 0 to 508 in 26 frames; fading out by 10 takes 51
    // frames.
    kNamePlateIn = 20,
    kNamePlateOut = -10,
    kSpecGraphIn = 3,
    kSpecGraphOut = -3,
    kCancelIgnoredLow = 10000,    // cancel is ignored while the angle lies inside
    kCancelIgnoredHigh = 1190000,
    kCustomCounterX = 232,
    kCustomCounterY = 348,
    kCustomCounterClut = 0x78CC,
    kCustomCounterText = 24,
};

static int32_t MenuRows(void)
{
    return g_GrandPrixMode != 0 ? kRowsGrandPrix : kRowsOtherModes;
}

DrawScript CarSelectMenuScript(void)
{
    return g_GrandPrixMode != 0 ? ScriptOf(g_CarSelectMenuScriptGp) : ScriptOf(g_CarSelectMenuScriptTimeAttack);
}

static int IsCustomRace(void)
{
    return g_RaceSession.kind == kRaceKindCustom;
}

// Custom race: the selections either side of the session's, within the
// class's entries.
static void CustomRaceNeighbours(CarBrowseState *browse)
{
    // A neighbour is -1 outside 0..count-1. For example, selection 0 of 3 gives previous -1 and
    // next 1, and a count of 0 makes both -1, which greys out both browse arrows.
    const int32_t selection = g_RaceSession.carSelection;
    const int32_t count = CustomRaceModelCount(g_RaceSession.classIndex);
    browse->previousCar = selection - 1 >= 0 && selection - 1 < count ? selection - 1 : -1;
    browse->nextCar = selection + 1 >= 0 && selection + 1 < count ? selection + 1 : -1;
}

// Drawn both on entry and at the start of every frame, in every state of the screen, so the plate
// and light burst keep fading during messages and leaving.
static void DrawShowroom(void)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    DrawCarNamePlate(widgets);
    DrawMenuCarView();
    DrawMenuLightBurst(widgets, kLightBurstStep);
}

void EnterCarSelectScreen(void)
{
    // The showroom model is activated before the screen, and the neighbours are filled before the
    // first draw, so the first frame's arrows match the car shown.
    ActivateShowroomCarModel(g_CarModelSlot);
    MenuActivateScreen(kMenuScreenCarSelect);
    g_UiScriptProgress = 0;
    CarBrowseState *browse = MenuCarBrowse();
    if (IsCustomRace()) {
        CustomRaceNeighbours(browse);
    } else {
        UpdateOwnedCarNeighbours(browse);
    }
    DrawShowroom();
}

int32_t CarSelectShownCar(void)
{
    return IsCustomRace() ? CustomRacePreviewCar(g_RaceSession.carSelection) : g_PlayerCarIndex;
}

int32_t CarSelectDrawMenu(int32_t step)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    const CarBrowseState *browse = MenuCarBrowse();
    // Each arrow is enabled only when a neighbour exists on its side.
    DrawBrowseArrows(MenuBrowseArrows(), step, 0, browse->previousCar >= 0, browse->nextCar >= 0);
    if (IsCustomRace()) {
        DrawCarCounter(widgets, step, g_RaceSession.carSelection + 1, CustomRaceModelCount(g_RaceSession.classIndex));
    } else {
        DrawOwnedCarCounter(widgets, step, CountOwnedCars());
    }
    // The last row index given is MenuRows() - 1, so the three-row menu fades only its three rows.
    DrawFadingMenuSprites(g_UiScriptProgress, MenuRows() - 1, MenuCarSelect()->row);
    return RunTimedDrawScript(CarSelectMenuScript(), &g_UiScriptProgress, step);
}

static void DrawCustomRaceLine(void)
{
    if (!IsCustomRace()) {
        return;
    }
    char text[kCustomCounterText];
    // For example, selection 2 of 7 with a rival model reads "03 / 07  RIVAL". snprintf truncates
    // to the 24-byte buffer.
    snprintf(text, sizeof text, "%02d / %02d%s", (int)(g_RaceSession.carSelection + 1),
             (int)CustomRaceModelCount(g_RaceSession.classIndex), CustomRaceUsesRivalModel() ? "  RIVAL" : "");
    DrawText8x8(kCustomCounterX, kCustomCounterY, text, kCustomCounterClut);
}

static void Leave(int32_t state, int32_t overlay)
{
    MenuRuntimeSetScreenState(kMenuScreenCarSelect, state);
    g_MenuOverlayPattern = overlay;
}

// Spins the turntable toward the car (custom race: the selection) LEFT or
// RIGHT names.
static void BrowseByHeld(CarBrowseState *browse)
{
    const int32_t direction = ShowroomHeldDirection(browse->previousCar, browse->nextCar);
    if (direction == 0) {
        return;
    }
    // The direction only picks which neighbour to spin toward; ShowroomHeldDirection returns 0
    // when nothing is held.
    const int32_t to = direction < 0 ? browse->previousCar : browse->nextCar;
    const int32_t target = ShowroomSpinTarget(direction);
    if (!IsCustomRace()) {
        MenuSpinToCar(&g_PlayerCarIndex, g_PlayerCarIndex, to, target);
        return;
    }
    // In a custom race the spin starts from the car actually on show. The session selection moves
    // only when MenuSpinToCar returns nonzero, so a refused spin leaves the selection on the shown
    // car.
    if (MenuSpinToCar(&g_PlayerCarIndex, g_CarSwapFromIndex, CustomRacePreviewCar(to), target) != 0) {
        g_RaceSession.carSelection = to;
        browse->customCarPending = to;
    }
}

// The series of the race: the course value's reverse bit, or in the grand
// prix the class rule's direction for the series chosen.
int32_t CarSelectRaceSeries(int32_t courseValue, int32_t classIndex, int32_t series, int32_t grandPrix)
{
    if (grandPrix == 0) {
        return CourseValueReverse(courseValue);
    }
    // The unsigned casts reject negative values. A series selection of 0 or 1 picks the direction
    // column or the one after it.
    if ((uint32_t)classIndex < kGrandPrixClassCount && (uint32_t)g_SeriesSelection <= 1) {
        return g_GrandPrixClassRules[classIndex].column[kClassRuleDirection + g_SeriesSelection];
    }
    // If the class or series selection is out of range, the kept series is used for any class
    // below the last, and the last class gets 0.
    return classIndex < kGrandPrixClassCount - 1 ? series : 0;
}

static void ChooseRace(void)
{
    // The race is refused while the view is still moving, or while the car on show
    // (g_CarSwapFromIndex) is not the one the race would use, as during a custom-race spin that
    // has not finished.
    if (!ShowroomViewReady() || g_CarSwapFromIndex != CarSelectShownCar()) {
        PlaySoundCue(kShowroomCueRefused);
        return;
    }
    PlaySoundCue(kShowroomCueAccept);
    StartSequenceFadeOut();
    if (IsCustomRace()) {
        ApplyCustomRaceSelection();
        g_GrandPrixSeries = (int16_t)CourseValueReverse(g_RaceSession.courseValue);
    } else {
        g_GrandPrixSeries =
            (int16_t)CarSelectRaceSeries(g_CourseIndex, g_GrandPrixClass, g_GrandPrixSeries, g_GrandPrixMode);
    }
    // Round assets are requested here, so they can load while the menu closes in state 1.
    RequestRoundAssets();
    struct MenuWidgetState *widgets = MenuWidgetState();
    Leave(kCarSelectToRound, kShowroomOverlayRound);
    widgets->hintBarStep = kShowroomWidgetOut;
    widgets->namePlateDirection = kNamePlateOut;
    MenuCarSpecGraph()->direction = kSpecGraphOut;
    g_MenuViewOffsetTarget = kShowroomViewLowered;
}

static void OpenCarShop(CarBrowseState *browse, CarSelectState *carSelect)
{
    const int32_t car = browse->firstPurchasable;
    // With no car to buy, the screen goes to state -1 and shows the unavailable message instead of
    // leaving.
    if (car < 0) {
        PlaySoundCue(kShowroomCueRefused);
        carSelect->dialogScript = ScriptOf(g_NativeCarShopUnavailableScript);
        MenuRuntimeSetScreenState(kMenuScreenCarSelect, kCarSelectShopUnavailable);
        return;
    }
    // A model request that returns 0 or less changes nothing, and the menu stays idle for another
    // press.
    if (RequestCarModel(car) <= 0) {
        return;
    }
    PlaySoundCue(kShowroomCueAccept);
    browse->carShown = car;
    const int32_t oldTarget = g_MenuViewAngleTarget;
    g_MenuViewAngleTarget = kMenuSpinUpTarget;
    Leave(kCarSelectToCarShop, kShowroomOverlayInto);
    g_CarSwapFromIndex = g_PlayerCarIndex;
    g_CarSwapToIndex = car;
    // The view angle is shifted by the swap angle minus the old target, which keeps its offset
    // from the target while the target moves to the spin-up angle.
    g_MenuViewAngle += kShowroomSlideSwapAngle - oldTarget;
}

static int EngineerShopOpen(void)
{
    const int32_t car = g_PlayerCarIndex;
    // The shop opens only with a valid car, a loaded model, race progress and the model's tune-up
    // byte set. For example, unlock level 2 with classReached 1 stays closed and shows state -2.
    if ((uint32_t)car >= kCarModelCount || g_CarModelAsset == nullptr || g_RaceProgress == nullptr ||
        ShowroomModelByte(kCarModelHeaderTuneUpOffered) == 0) {
        return 0;
    }
    const int32_t level = GetCarUnlockLevel(car);
    return level >= 0 && g_RaceProgress->classReached >= level;
}

static void OpenEngineerShop(CarSelectState *carSelect)
{
    if (!EngineerShopOpen()) {
        PlaySoundCue(kShowroomCueRefused);
        carSelect->dialogScript = ScriptOf(g_NativeEngineerShopUnavailableScript);
        MenuRuntimeSetScreenState(kMenuScreenCarSelect, kCarSelectEngineerUnavailable);
        return;
    }
    Leave(kCarSelectToEngineerShop, kShowroomOverlayInto);
    PlaySoundCue(kShowroomCueAccept);
}

// Shared by the back row and the cancel button; both lead to state 5, course select.
static void GoBack(void)
{
    PlaySoundCue(kShowroomCueBack);
    Leave(kCarSelectBack, kShowroomOverlayBack);
    MenuWidgetState()->namePlateDirection = kNamePlateOut;
    MenuCarSpecGraph()->direction = kSpecGraphOut;
    g_MenuViewOffsetTarget = kShowroomViewLowered;
}

static void TakeIdleInput(CarBrowseState *browse, CarSelectState *carSelect)
{
    const int32_t rows = MenuRows();
    // The neighbours are recomputed every idle frame, so the arrows follow the car the turntable
    // is on.
    ShowroomMoveRow(&carSelect->row, rows);
    if (IsCustomRace()) {
        CustomRaceNeighbours(browse);
    } else {
        UpdateOwnedCarNeighbours(browse);
        RefreshCarUnlockState(browse);
    }
    // Browsing is taken before the readiness check, so held LEFT/RIGHT can chain spins; confirm
    // and cancel wait for the view to settle.
    BrowseByHeld(browse);
    if (!ShowroomViewReady()) {
        return;
    }
    if ((g_PadPressed & kShowroomConfirm) != 0) {
        const int32_t row = carSelect->row;
        if (row == kRowRace) {
            ChooseRace();
        } else if (row == kRowCustomize) {
            PlaySoundCue(kShowroomCueAccept);
            Leave(kCarSelectToCustomize, kShowroomOverlayInto);
            MenuWidgetState()->namePlateDirection = kNamePlateOut;
        } else if (row == rows - 1) {
            GoBack();
        } else if (row == kRowCarShop) {
            OpenCarShop(browse, carSelect);
        } else if (row == kRowEngineerShop) {
            OpenEngineerShop(carSelect);
        }
        return;
    }
    // Cancel is taken only while the view angle lies outside 10000..1190000.
    if ((g_PadPressed & kShowroomCancel) != 0 &&
        (g_MenuViewAngle < kCancelIgnoredLow || g_MenuViewAngle > kCancelIgnoredHigh)) {
        GoBack();
    }
}

static void UpdateIdle(void)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    CarSelectState *carSelect = MenuCarSelect();
    // The plate, its car and the graph direction are set every idle frame, so returning from any
    // message or refused leave fades them back in.
    widgets->namePlateDirection = kNamePlateIn;
    widgets->namePlateCar = g_PlayerCarIndex;
    MenuCarSpecGraph()->direction = kSpecGraphIn;
    // The dialog script runs outward here, closing any message left from state -1 or -2. Input
    // waits until it is fully closed (progress below 1) and the menu script has finished.
    RunTimedDrawScript(carSelect->dialogScript, &g_UiScriptProgress2, kShowroomWidgetOut);
    const int32_t chromeDone = CarSelectDrawMenu(kShowroomWidgetIn);
    if (chromeDone == 0 || g_UiScriptProgress2 >= 1) {
        return;
    }
    g_MenuOverlayPattern = kShowroomOverlayNone;
    TakeIdleInput(MenuCarBrowse(), carSelect);
}

static void UpdateMessage(void)
{
    CarSelectState *carSelect = MenuCarSelect();
    const int32_t shown = RunTimedDrawScript(carSelect->dialogScript, &g_UiScriptProgress2, kShowroomWidgetIn);
    const int32_t chromeDone = CarSelectDrawMenu(kShowroomWidgetIn);
    // The state returns to idle only once both the message and the menu are fully shown and a
    // button is pressed. The message then closes in UpdateIdle.
    if (shown != 0 && chromeDone != 0 && (g_PadPressed & kShowroomAnyButton) != 0) {
        MenuRuntimeSetScreenState(kMenuScreenCarSelect, kCarSelectIdle);
    }
}

void UpdateCarSelectScreen(void)
{
    DrawShowroom();
    DrawCustomRaceLine();
    const int32_t state = MenuRuntimeScreenState(kMenuScreenCarSelect);
    // State 0 is idle, negative states are the unavailable messages, and any positive state is
    // handed to the leaving code.
    if (state == kCarSelectIdle) {
        UpdateIdle();
    } else if (state < 0) {
        UpdateMessage();
    } else {
        UpdateCarSelectLeaving(state);
    }
}

int32_t DrawCarSelectScreen(int32_t *level, int32_t step)
{
    // The fade level advances even when nothing can be drawn, and the new level is returned in
    // every case.
    const int32_t next = AdvanceMenuFade(level, step);
    const int32_t car = g_PlayerCarIndex;
    if (next == 0 || g_CarTable == nullptr || g_CarModelAsset == nullptr || g_DrawBuffer == nullptr ||
        (uint32_t)car >= kCarModelCount) {
        return next;
    }
    // The transmission badge is drawn at the fade level, using the car's transmission from the
    // table and the model's gear-count byte.
    DrawTransmissionBadge(g_CarTable->cars[car].transmission, ShowroomModelByte(kCarModelHeaderGearCount), next);
    return next;
}
