// Course select's set-up (menu screen 0) and its frame (screen 1): browse
// the courses, go on to car select, change class behind the curtain, open
// the ranking, or leave for the title with the grand prix's save prompt.
// GameMenuBusy holds the sub-state: 0 browsing, negative a prompt, positive
// while leaving.
#include "data/asset_loader.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/car_panels.h"
#include "game/menu/course_select.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/pad_state.h"
#include "game/menu/team_logo.h"
#include "game/race/class_progress.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/save/save_data.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_reverb.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdio.h>

// Browsing is allowed once the view angle is within kViewBrowseWindow of its target. The class
// change is applied once the curtain level passes kCurtainClosed.
enum {
    kViewAngleRest = 500000,
    kViewBrowseForward = 1000000,
    kViewBrowseWindow = 249999,
    kCarSpinSpeed = 8,
    kLightBurstIn = 7,
    kLightBurstOut = -9,
    kRowGoOn = 0,
    kRowClassOrRanking = 1,
    kRowSaveOrBack = 2,
    kCurtainClosed = 24,
    kClassLast = 5,
    kSceneMemoryCardSave = 24,
};

// A custom race counts as no grand prix even when g_GrandPrixMode is set.
static bool InCustomRace(void)
{
    return g_RaceSession.kind == kRaceKindCustom;
}

static bool InGrandPrix(void)
{
    return !InCustomRace() && g_GrandPrixMode != 0;
}

static void SetOverlay(int32_t pattern)
{
    g_MenuOverlayPattern = pattern;
}

// The custom race's session takes the current course and class and turns
// them into the race globals; the course value keeps its direction bit.
static void ApplyCustomCourse(void)
{
    // The session fields must be set before ApplyCustomRaceSelection runs, and g_CourseIndex is
    // read back after it.
    g_RaceSession.courseValue = g_CourseIndex;
    g_RaceSession.classIndex = g_GrandPrixClass;
    ApplyCustomRaceSelection();
    g_CourseIndex = g_RaceSession.courseValue;
}

// The direction the class races in the chosen series; outside the table it
// stays for a class up to 4 and is 0 otherwise.
static int16_t GrandPrixDirection(void)
{
    // The unsigned casts send negative class or series values to the fallback as well.
    if ((uint32_t)g_GrandPrixClass < kGrandPrixClassCount && (uint32_t)g_SeriesSelection < 2) {
        return (int16_t)g_GrandPrixClassRules[g_GrandPrixClass].column[kClassRuleDirection + g_SeriesSelection];
    }
    return g_GrandPrixClass <= 4 ? g_GrandPrixSeries : 0;
}

static void SpinCourseCard(CourseSelectState *courseSelect)
{
    // The same push as BrowseToCourse gives: from a settled card (angle 0, target 0) it jumps to
    // 2048000 and eases back.
    courseSelect->cardAngle += kCourseCardAngleSpin - courseSelect->cardAngleTarget;
}

static void SetPlateDirection(int32_t course)
{
    MenuWidgetState()->plateDirection = CourseValueReverse(course) != 0 ? 1 : -1;
}

// A value the mode may not choose becomes the first it may, from the
// range's first value up; with none it stays.
static void MakeCourseSelectable(void)
{
    if (CourseValueSelectable(g_CourseIndex)) {
        return;
    }
    const CourseRange range = CurrentCourseRange();
    // Starting one below range.first makes range.first itself the first value tested.
    const int32_t first = SelectableCourseStep(range.first - 1, 1);
    if (first >= 0) {
        g_CourseIndex = first;
    }
}

static void UploadTeamImages(void)
{
    RECT logo = g_TeamLogoRect;
    LoadImage(&logo, g_TeamLogoCanvas);
    UploadTeamLogoClut();
    UploadTeamNameTexture(g_TeamNameChars, g_TeamNameLength);
}

void EnterCourseSelectScreen(void)
{
    // A negative result is a failure. Any other nonzero result means the assets are still loading,
    // so the function returns and runs again next frame. Set-up happens only on 0.
    const int request = RequestCarSelectAssets();
    if (request < 0) {
        // A container that cannot load would restart every frame with the
        // display off: say so and go back to the title.
        fprintf(stderr, "zorv menu: car-select assets failed\n");
        g_SceneId = kSceneFrontendEntry;
        return;
    }
    if (request != 0) {
        return;
    }
    PlaySequence();
    MenuActivateScreen(kMenuScreenCourseSelect);
    BrowseArrowsState *arrows = MenuBrowseArrows();
    arrows->level = 0;
    arrows->pulsePhase = 0;
    const int32_t last = InCustomRace() ? kCourseValueCustomLast : kCourseValueDiscLast;
    // The course is clamped to the mode's full value range before MakeCourseSelectable, so
    // SelectableCourseStep never starts far outside it.
    g_CourseIndex = g_CourseIndex < 0 ? 0 : g_CourseIndex > last ? last : g_CourseIndex;
    MakeCourseSelectable();

    CourseSelectState *courseSelect = MenuCourseSelect();
    courseSelect->shownCourse = g_CourseIndex;
    // The view slides in from kMenuViewOffsetMax, and the card starts a full spin out, so its
    // place appears as it eases past edge-on.
    g_MenuViewOffset = kMenuViewOffsetMax;
    g_MenuViewOffsetTarget = 0;
    StartMenuCarRotation();
    g_UiScriptProgress = 0;
    g_MenuViewAngle = kViewAngleRest;
    g_MenuViewAngleTarget = kViewAngleRest;
    courseSelect->cardAngle = kCourseCardAngleSpin;
    courseSelect->cardAngleTarget = 0;
    courseSelect->pendingPlace = CourseProgressPlace(g_CourseIndex);
    SetPlateDirection(g_CourseIndex);
    UploadTeamImages();
}

static DrawScript ChromeScript(void)
{
    // A grand prix and a custom race share one chrome script, and every other mode uses the other
    // script.
    return g_GrandPrixMode != 0 || InCustomRace() ? ScriptOf(g_CourseSelectGpScript)
                                                  : ScriptOf(g_CourseSelectTimeAttackScript);
}

// The arrows, rows, chrome script and light burst every state but leaving
// draws; 1 when the chrome script is open this frame.
static int32_t DrawCourseSelectChrome(CourseSelectState *courseSelect)
{
    DrawBrowseArrows(MenuBrowseArrows(), 1, 1, CanSelectPrevCourse(), CanSelectNextCourse());
    DrawFadingMenuSprites(g_UiScriptProgress, kCourseSelectRowCount - 1, courseSelect->row);
    const int32_t open = RunTimedDrawScript(ChromeScript(), &g_UiScriptProgress, 1);
    DrawMenuLightBurst(MenuWidgetState(), kLightBurstIn);
    return open;
}

// Row 0 goes on to car select. Row 1 opens the class prompt in a grand prix or custom race, and
// the ranking otherwise. Row 2 opens the save prompt in a grand prix and goes back to the title
// otherwise.
static void ConfirmRow(CourseSelectState *courseSelect)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    switch (courseSelect->row) {
    case kRowGoOn:
        if (InCustomRace()) {
            ApplyCustomCourse();
            RequestCustomRivalPreviewAssets();
        }
        PlaySoundCue(kMenuCueAccept);
        GameMenuBusy = kCourseToCarSelect;
        SetOverlay(1);
        widgets->plateDirection = -1;
        break;
    // Row 1 returns without the spin-out below, because neither the prompt nor the ranking starts
    // the view offset or the card moving.
    case kRowClassOrRanking:
        PlaySoundCue(kMenuCueAccept);
        if (g_GrandPrixMode != 0 || InCustomRace()) {
            GameMenuBusy = kCourseClassPrompt;
            courseSelect->dialogScript = ScriptOf(g_NativeMenuDialogPanelLowerScript);
            g_UiScriptProgress2 = 0;
            courseSelect->promptValue = g_GrandPrixClass;
        } else {
            GameMenuBusy = kCourseToRanking;
            SetOverlay(1);
            widgets->plateDirection = -1;
        }
        return;
    default:
        if (InGrandPrix()) {
            PlaySoundCue(kMenuCueAccept);
            GameMenuBusy = kCourseSavePrompt;
            courseSelect->dialogScript = ScriptOf(g_NativeCourseSelectSavePromptScript);
            g_UiScriptProgress2 = 0;
            courseSelect->promptValue = 1;
            // The direction is settled before the save prompt, since StoreSelectionAndLeave later
            // passes g_GrandPrixSeries to the record.
            g_GrandPrixSeries = GrandPrixDirection();
            return;
        }
        PlaySoundCue(kMenuCueBack);
        StartSequenceFadeOut();
        widgets->hintBarStep = -1;
        GameMenuBusy = kCourseToTitle;
        widgets->plateDirection = -1;
        // The reverse bit is kept in g_GrandPrixSeries, because StoreSelectionAndLeave strips it
        // from g_CourseIndex.
        g_GrandPrixSeries = (int16_t)CourseValueReverse(g_CourseIndex);
        if (InCustomRace()) {
            g_RaceSession.courseValue = g_CourseIndex;
            g_RaceSession.classIndex = g_GrandPrixClass;
        }
        break;
    }
    // Rows 0 and 2 leave the screen: the card spins out.
    courseSelect->pendingPlace = 0;
    g_MenuViewOffsetTarget = kMenuViewOffsetMax;
    SpinCourseCard(courseSelect);
}

static void UpdateBrowsing(CourseSelectState *courseSelect)
{
    MenuWidgetState()->hintBarStep = 1;
    // The dialog script is run closing each frame. Input waits until the chrome is open and the
    // dialog has fully closed.
    RunTimedDrawScript(courseSelect->dialogScript, &g_UiScriptProgress2, -1);
    const int32_t open = DrawCourseSelectChrome(courseSelect);
    if (open == 0 || g_UiScriptProgress2 != 0) {
        return;
    }
    SetOverlay(-1);
    const CourseSelectDecision decision = DecideCourseSelectInput(g_PadPressed, g_PadHeld, courseSelect->row);
    for (int32_t i = 0; i < decision.cueCount; i++) {
        PlaySoundCue(decision.cues[i]);
    }
    courseSelect->row = decision.row;
    // The view counts as settled within ±249999 of its target. A browse already pending also
    // blocks a new one, and going back takes priority over going forward.
    const int32_t distance = g_MenuViewAngle - g_MenuViewAngleTarget;
    const bool settled = distance <= kViewBrowseWindow && distance >= -kViewBrowseWindow;
    if (settled && courseSelect->pendingCourse < 0) {
        if (decision.browseBack != 0 && CanSelectPrevCourse()) {
            BrowseToCourse(courseSelect, -1, 0);
        } else if (decision.browseForward != 0 && CanSelectNextCourse()) {
            BrowseToCourse(courseSelect, 1, kViewBrowseForward);
        }
    }
    // Confirm is handled after browsing, in the same frame.
    if (decision.confirm != 0) {
        ConfirmRow(courseSelect);
    }
}

static void UpdateSavePrompt(CourseSelectState *courseSelect)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    // The prompt closes on a cancel at once, and on a confirm once its 35-frame countdown has run
    // out.
    const bool closing = GameMenuBusy == kCourseSaveCancelled ||
                         (GameMenuBusy == kCourseSaveConfirmed && courseSelect->promptCountdown == 0);
    int32_t open = 0;
    if (closing) {
        RunTimedDrawScript(courseSelect->dialogScript, &g_UiScriptProgress2, -1);
    } else {
        open = RunTimedDrawScript(courseSelect->dialogScript, &g_UiScriptProgress2, 1);
    }
    DrawTimedDrawScript(ScriptOf(g_NativeCourseSelectSavePromptBanner), g_UiScriptProgress2);
    if (closing) {
        if (g_UiScriptProgress2 != 0) {
            return;
        }
        // A cancel goes back to browsing. Yes heads for the memory card scene and no for the
        // title, and both first fade out, slide the view away and spin the card out.
        if (GameMenuBusy == kCourseSaveCancelled) {
            GameMenuBusy = kCourseBrowse;
            return;
        }
        StartSequenceFadeOut();
        GameMenuBusy = courseSelect->promptValue != 0 ? kCourseToMemoryCard : kCourseToTitle;
        g_MenuViewOffsetTarget = kMenuViewOffsetMax;
        widgets->hintBarStep = -1;
        SpinCourseCard(courseSelect);
        return;
    }
    // DecideSavePrompt also counts down the confirmed state, so the countdown only runs while the
    // dialog is open.
    if (open != 0) {
        const SavePromptDecision decision =
            DecideSavePrompt(g_PadPressed, GameMenuBusy, courseSelect->promptCountdown, courseSelect->promptValue);
        for (int32_t i = 0; i < decision.cueCount; i++) {
            PlaySoundCue(decision.cues[i]);
        }
        GameMenuBusy = decision.state;
        courseSelect->promptCountdown = decision.countdown;
        courseSelect->promptValue = decision.choice;
    }
    // The buttons blink while a confirmed answer counts down.
    DrawSavePromptButtons(courseSelect->promptValue, open, GameMenuBusy == kCourseSaveConfirmed);
}

static int32_t HighestClass(void)
{
    // A custom race offers every class. Otherwise the highest is the class reached, clamped to
    // 0..5, and 0 without race progress.
    if (InCustomRace()) {
        return kClassLast;
    }
    const int32_t reached = g_RaceProgress != nullptr ? g_RaceProgress->classReached : 0;
    return reached < 0 ? 0 : reached > kClassLast ? kClassLast : reached;
}

static void UpdateClassPrompt(CourseSelectState *courseSelect)
{
    // Decisions are made only once the dialog is open. A curtain action here always carries step
    // 0, which resets the curtain level.
    const int32_t open = RunTimedDrawScript(courseSelect->dialogScript, &g_UiScriptProgress2, 1);
    if (open != 0) {
        const ClassPromptDecision decision =
            DecideClassPrompt(g_PadPressed, GameMenuBusy, courseSelect->promptCountdown, courseSelect->promptValue,
                              g_GrandPrixClass, HighestClass(), courseSelect->curtainPhase);
        for (int32_t i = 0; i < decision.actionCount; i++) {
            if (decision.actions[i].kind == kClassActionCue) {
                PlaySoundCue(decision.actions[i].value);
            } else {
                DrawClassChangeCurtain(courseSelect, decision.actions[i].value);
            }
        }
        GameMenuBusy = decision.state;
        courseSelect->promptCountdown = decision.countdown;
        courseSelect->promptValue = decision.chosenClass;
        courseSelect->curtainPhase = decision.curtainPhase;
    }
    DrawClassList(courseSelect->promptValue, open, 0);
}

// The curtain has closed: the new class is in force and the first course
// of the direction is shown.
static void ChangeClass(CourseSelectState *courseSelect)
{
    // Phase 1 switches UpdateClassChange from closing the curtain to opening it.
    courseSelect->curtainPhase = 1;
    g_GrandPrixClass = courseSelect->promptValue;
    if (InCustomRace()) {
        ApplyCustomCourse();
        MakeCourseSelectable();
    } else {
        ResetCourseProgressState(g_CourseProgress, g_GrandPrixClass);
        // Only the reverse bit is kept, so the direction's first course, 0 or 4, is shown.
        g_CourseIndex = g_CourseIndex & 4;
    }
    g_MenuViewAngle = kViewAngleRest;
    g_MenuViewAngleTarget = kViewAngleRest;
    courseSelect->row = kRowGoOn;
    courseSelect->pendingCourse = -1;
    // The card angle is set to its target of 0, so the next update shows the new place at once,
    // without a spin.
    courseSelect->cardAngle = 0;
    courseSelect->shownCourse = g_CourseIndex;
    courseSelect->pendingPlace = CourseProgressPlace(g_CourseIndex);
}

static void UpdateClassChange(CourseSelectState *courseSelect)
{
    // Only a grand prix or custom race can change class, and any other mode drops straight back to
    // browsing.
    if (!InGrandPrix() && !InCustomRace()) {
        GameMenuBusy = kCourseBrowse;
        return;
    }
    RunTimedDrawScript(courseSelect->dialogScript, &g_UiScriptProgress2, 1);
    const int32_t highest = HighestClass();
    courseSelect->promptValue = courseSelect->promptValue < 0        ? 0
                                : courseSelect->promptValue > highest ? highest
                                                                      : courseSelect->promptValue;
    // Phase 0 shows the chosen class blinking for the 35-frame countdown. It then closes the
    // curtain one level per frame, and the class changes on the frame the level reaches 25.
    if (courseSelect->curtainPhase == 0) {
        DrawClassList(courseSelect->promptValue, 1, 1);
        if (courseSelect->promptCountdown > 0) {
            courseSelect->promptCountdown--;
            return;
        }
        if (DrawClassChangeCurtain(courseSelect, 1) > kCurtainClosed) {
            ChangeClass(courseSelect);
        }
        return;
    }
    // When the curtain is fully open again, browsing resumes with the dialog script restarted from
    // 0.
    if (DrawClassChangeCurtain(courseSelect, -1) == 0) {
        GameMenuBusy = kCourseBrowse;
        g_UiScriptProgress2 = 0;
    }
}

// Back to browsing after a leave that cannot go on: the screen enters again
// and the preview rises back into place.
static void ReturnToBrowsing(void)
{
    MenuRuntime *menu = MenuRuntimeCurrent();
    menu->outgoingScreen = -1;
    MenuActivateScreen(kMenuScreenCourseSelect);
    g_MenuViewOffsetTarget = 0;
    GameMenuBusy = kCourseBrowse;
}

// The selection into the mode's record before leaving for a scene; 0 when
// the record refuses it (the screen then goes back to browsing).
static int32_t StoreSelectionAndLeave(int32_t scene)
{
    const bool disc = g_CourseIndex <= kCourseValueDiscLast;
    int32_t stored;
    // The memory card save stores only the disc course without its direction, and 0 for any custom
    // value. Other scenes keep the custom value with its slot masked to 0..31. Example: disc value
    // 6 is stored as 2.
    if (scene == kSceneMemoryCardSave) {
        stored = disc ? g_CourseIndex & 3 : 0;
    } else {
        stored = disc ? g_CourseIndex & 3 : ((g_CourseIndex - kFirstCustomCourseValue) & 31) + kFirstCustomCourseValue;
    }
    // A custom race goes through its session instead of the mode's record and is never refused.
    if (InCustomRace()) {
        ApplyCustomCourse();
    } else if (StoreRaceSelection(g_RaceProgress, g_GrandPrixMode, stored, g_PlayerCarIndex, g_GrandPrixClass,
                                  g_PlayerMoney, g_GrandPrixSeries) == 0) {
        fprintf(stderr, "zorv menu: race selection refused (course %d, class %d)\n", (int)stored,
                (int)g_GrandPrixClass);
        PlaySoundCue(kMenuCueRefused);
        ReturnToBrowsing();
        return 0;
    }
    // g_CourseIndex takes the stored value, so from here on the direction lives only in
    // g_GrandPrixSeries.
    g_CourseIndex = stored;
    g_SceneId = scene;
    return 1;
}

static void GoToCarSelect(void)
{
    MenuActivateEnteringScreen(kMenuScreenCarSelectEnter, kMenuScreenCarSelect);
    MenuWidgetState()->counterSlide = 0;
    BrowseArrowsState *arrows = MenuBrowseArrows();
    arrows->level = 0;
    arrows->pulsePhase = 0;
    g_CarSwapToIndex = -1;
    // The view angle and offset restart for car select, with the view sliding in from its maximum,
    // and the car swap starts from the car already chosen.
    g_MenuViewAngle = 0;
    g_MenuViewAngleTarget = 0;
    g_MenuViewOffset = kMenuViewOffsetMax;
    g_MenuViewOffsetTarget = 0;
    g_CarSwapFromIndex = g_PlayerCarIndex;
    CarBrowseState *browse = MenuCarBrowse();
    browse->customCarShown = g_RaceSession.carSelection;
    browse->customCarPending = -1;
}

// One frame of leaving; 1 once the screen has handed over.
static int32_t FinishLeaving(void)
{
    switch (GameMenuBusy) {
    case kCourseToCarSelect:
        // Each leave first waits for the view to finish sliding out. A custom race then also waits
        // for the rival preview assets, and a failed load resets the loader and returns to
        // browsing.
        if (g_MenuViewOffset != kMenuViewOffsetMax) {
            return 0;
        }
        if (InCustomRace()) {
            if (AssetLoadHasFailed()) {
                ResetAssetLoader();
                ReturnToBrowsing();
                return 0;
            }
            if (!AssetLoadCompletedSuccessfully()) {
                return 0;
            }
        }
        GoToCarSelect();
        break;
    case kCourseToTitle:
    case kCourseToMemoryCard:
        // The title and memory card leaves also wait for the outgoing screen transition before
        // storing the selection.
        if (MenuOutgoingProgress() != 0 || g_MenuViewOffset != kMenuViewOffsetMax) {
            return 0;
        }
        if (!StoreSelectionAndLeave(GameMenuBusy == kCourseToTitle ? (int32_t)kSceneFrontendEntry : (int32_t)kSceneMemoryCardSave)) {
            return 0;
        }
        break;
    case kCourseToRanking:
        MenuActivateScreen(kMenuScreenRanking);
        break;
    default:
        break;
    }
    return 1;
}

static void UpdateLeaving(CourseSelectState *courseSelect)
{
    // The chrome and dialog scripts run closing each frame. The hand-over is tried only once the
    // chrome script has fully closed.
    MenuBeginExit(kMenuScreenCourseSelect);
    DrawBrowseArrows(MenuBrowseArrows(), -1, 1, 0, 0);
    RunTimedDrawScript(ChromeScript(), &g_UiScriptProgress, -1);
    RunTimedDrawScript(courseSelect->dialogScript, &g_UiScriptProgress2, -1);
    DrawFadingMenuSprites(g_UiScriptProgress, kCourseSelectRowCount - 1, courseSelect->row);
    DrawMenuLightBurst(MenuWidgetState(), kLightBurstOut);
    if (g_UiScriptProgress != 0 || !FinishLeaving()) {
        return;
    }
    // After the hand-over the progress and sub-state are reset, so the next entry starts from
    // browsing.
    g_UiScriptProgress = 0;
    GameMenuBusy = kCourseBrowse;
}

void UpdateCourseSelectScreen(void)
{
    CourseSelectState *courseSelect = MenuCourseSelect();
    struct MenuWidgetState *widgets = MenuWidgetState();
    // The card and the time-attack plate are drawn before the sub-state is dispatched, so both
    // show in every state, leaving included.
    if (g_GrandPrixMode != 0 || InCustomRace()) {
        UpdateAndDrawCourseCard(courseSelect);
    } else {
        DrawTimeAttackPlate(widgets);
    }
    DrawCarNamePlate(widgets);
    DrawMenuCourseView(courseSelect);

    switch (GameMenuBusy) {
    case kCourseBrowse:
        // Browsing draws its chrome inside UpdateBrowsing, and leaving draws its own, so both
        // return before the shared chrome call at the end.
        UpdateBrowsing(courseSelect);
        return;
    case kCourseSavePrompt:
    case kCourseSaveConfirmed:
    case kCourseSaveCancelled:
        UpdateSavePrompt(courseSelect);
        break;
    case kCourseClassPrompt:
        UpdateClassPrompt(courseSelect);
        break;
    case kCourseClassChange:
        UpdateClassChange(courseSelect);
        break;
    default:
        if (GameMenuBusy > 0) {
            UpdateLeaving(courseSelect);
            return;
        }
        // Any other negative sub-state falls back to browsing.
        GameMenuBusy = kCourseBrowse;
        return;
    }
    DrawCourseSelectChrome(courseSelect);
}
