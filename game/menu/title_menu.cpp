// The title group's four steps: the title waiting for START, the main menu
// unrolling, the main menu taking input, and the exit fade into the scene
// of the chosen entry.
#include "data/asset_loader.h"
#include "game/car/car_tables.h"
#include "game/cd/cd_audio.h"
#include "game/draw/draw_2d.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/frontend_scenes.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/sound/bgm_order.h"
#include "game/sound/sound_cues.h"

// kMainMenuConfirm lets START, cross or circle confirm the highlighted entry. kNeverStarted is the
// classReached value of a progress record that has not begun its series.
enum {
    kCueMove = 1,
    kCueAccept = 2,
    kMainMenuConfirm = kPadStart | kPadCross | kPadCircle,
    kNeverStarted = -1,
    kPrologueCourse = 3,
    kCustomRaceCar = 3,
    kExitFadePage = 89,
};

// START plays the accept cue, moves to the opening step with the idle count cleared and Grand Prix
// highlighted, and cancels any pending CD pause countdown by starting the volume fade. The prompt
// is drawn on every frame, including the frame that leaves.
void UpdateTitleScreen(void)
{
    FrontendMenuState *frontend = MenuFrontend();
    if ((g_PadPressed & kPadStart) != 0) {
        PlaySoundCue(kCueAccept);
        frontend->step = kFrontendMainMenuOpening;
        frontend->idleFrames = 0;
        frontend->selectedEntry = kMainMenuGrandPrix;
        if (frontend->cdPauseCountdown > 0) {
            frontend->cdPauseCountdown = 0;
            StartCdVolumeFade(1);
        }
    }
    DrawPressStartPrompt();
}

void UpdateMainMenuOpen(void)
{
    FrontendMenuState *frontend = MenuFrontend();
    // A negative count restarts the unroll at 1. From there it climbs one a frame, and the step
    // turns to input on the frame it reaches kTitleMenuOpenFull. A count already at or past full
    // switches at once.
    if (frontend->openCount < 0) {
        frontend->openCount = 1;
    } else if (frontend->openCount < kTitleMenuOpenFull) {
        frontend->openCount++;
    }
    if (frontend->openCount >= kTitleMenuOpenFull) {
        frontend->step = kFrontendMainMenuInput;
    }
    DrawMainMenuRows();
}

int32_t MoveTitleMenuSelection(int32_t entry, int32_t direction, int32_t extraUnlocked)
{
    if (direction == 0) {
        return entry;
    }
    // Only the sign of direction matters, so any negative value moves up one row.
    const int32_t step = direction < 0 ? -1 : 1;
    int32_t next = entry;
    do {
        // Adding the entry count keeps the left operand non-negative, so entry 0 moving up wraps
        // to kMainMenuEntryCount - 1. The entry must already be within 0..count-1.
        next = (next + step + kMainMenuEntryCount) % kMainMenuEntryCount;
    } while (next == kMainMenuExtraGrandPrix && !extraUnlocked);
    return next;
}

// A grand-prix series: its cars, progress and rounds. A series never
// started loads the prologue's course textures; any other the music select.
static void ChooseGrandPrixSeries(int32_t series)
{
    // The menu entry number arrives as series, so the regular tables are chosen only when that
    // number is 0.
    g_CarTable = series != 0 ? &g_ExtraGrandPrixCars : &g_GrandPrixCars;
    g_RaceProgress = series != 0 ? &g_ExtraGrandPrixSave : &g_GrandPrixSave;
    g_CourseProgress = series != 0 ? &g_ExtraGrandPrixCourseProgress : &g_GrandPrixCourseProgress;
    g_SeriesSelection = (int16_t)series;
    // LeaveMainMenu tests the same never-started value later to send this series to the prologue
    // scene.
    if (g_RaceProgress->classReached == kNeverStarted) {
        g_GrandPrixClass = 0;
        g_CourseIndex = kPrologueCourse;
        RequestCourseTextureAssets();
    } else {
        RequestSelectBgmAssetsKeepAudioSlots();
    }
}

// A custom race: every time-attack car owned, in the session's own rows.
static void ChooseCustomRace(int32_t duel)
{
    g_RaceSession.kind = kRaceKindCustom;
    g_RaceSession.courseValue = 0;
    g_RaceSession.classIndex = 0;
    g_RaceSession.carSelection = kCustomRaceCar;
    g_RaceSession.cars = g_TimeAttackCars;
    // The session's copied rows are the ones marked owned, so g_TimeAttackCars keeps its own
    // ownership.
    for (CarSlot &car : g_RaceSession.cars.cars) {
        car.owned = 1;
    }
    g_CarTable = &g_RaceSession.cars;
    g_RaceProgress = &g_TimeAttackSave;
    g_CourseProgress = nullptr;
    g_SeriesSelection = 0;
    // Without duel, the flag keeps the config value ConfirmMainMenuEntry set just before.
    if (duel) {
        g_DuelEnabled = 1;
    }
    RequestSelectBgmAssetsKeepAudioSlots();
}

static void ConfirmMainMenuEntry(FrontendMenuState *frontend)
{
    PlaySoundCue(kCueAccept);
    // A loader whose last load did not complete is reset before any entry below requests assets.
    if (!AssetLoadCompletedSuccessfully()) {
        ResetAssetLoader();
    }
    ShuffleBgmOrder();
    // Every entry starts as a progress race. Only ChooseCustomRace changes the kind.
    g_RaceSession.kind = kRaceKindProgress;
    g_DuelEnabled = g_DuelConfigEnabled;
    // A scenario can leave the highlight on the locked series.
    if (frontend->selectedEntry == kMainMenuExtraGrandPrix && !g_ExtraGrandPrixUnlocked) {
        frontend->selectedEntry = kMainMenuGrandPrix;
    }
    switch (frontend->selectedEntry) {
    case kMainMenuGrandPrix:
    case kMainMenuExtraGrandPrix:
        ChooseGrandPrixSeries(frontend->selectedEntry);
        break;
    case kMainMenuTimeAttack:
        // Time attack always turns duel off, whatever the config says.
        g_DuelEnabled = 0;
        g_CarTable = &g_TimeAttackCars;
        g_RaceProgress = &g_TimeAttackSave;
        g_CourseProgress = nullptr;
        g_SeriesSelection = 0;
        RequestSelectBgmAssetsKeepAudioSlots();
        break;
    case kMainMenuCustom:
    case kMainMenuDuel:
        ChooseCustomRace(frontend->selectedEntry == kMainMenuDuel);
        break;
    case kMainMenuSaveLoad:
        RequestSaveScreenAssets();
        break;
    case kMainMenuOption:
        RequestOptionScreenAssets();
        g_GameMode = 0;
        break;
    default:
        break;
    }
    // Every entry reaches the exit step, including an unknown one, for which LeaveMainMenu then
    // leaves the scene unchanged.
    frontend->step = kFrontendMainMenuExit;
}

void UpdateMainMenuInput(void)
{
    FrontendMenuState *frontend = MenuFrontend();
    if (g_PadPressed != 0) {
        frontend->idleFrames = 0;
    }
    // Up wins when Up and Down are pressed together.
    const int32_t direction = (g_PadPressed & kPadUp) != 0 ? -1 : (g_PadPressed & kPadDown) != 0 ? 1 : 0;
    const int32_t next = MoveTitleMenuSelection(frontend->selectedEntry, direction, g_ExtraGrandPrixUnlocked);
    if (next != frontend->selectedEntry) {
        PlaySoundCue(kCueMove);
        frontend->selectedEntry = next;
    }
    // Confirm is tested after the move, so a frame with both a move and a confirm accepts the
    // newly highlighted entry.
    if ((g_PadPressed & kMainMenuConfirm) != 0) {
        ConfirmMainMenuEntry(frontend);
    }
    DrawMainMenuRows();
}

// The scene the chosen entry leads to once the fade is over.
static void LeaveMainMenu(int32_t entry)
{
    switch (entry) {
    case kMainMenuGrandPrix:
    case kMainMenuExtraGrandPrix:
        g_GrandPrixMode = 1;
        g_SceneId = kSceneMenuModeEntry;
        // classReached is set to 0 here, so the prologue plays only on the first entry into that
        // series.
        if (g_RaceProgress != nullptr && g_RaceProgress->classReached == kNeverStarted) {
            g_RaceProgress->classReached = 0;
            g_GrandPrixSeries = 0;
            g_SceneId = kScenePrologue;
        }
        break;
    case kMainMenuTimeAttack:
    case kMainMenuCustom:
    case kMainMenuDuel:
        g_GrandPrixMode = 0;
        g_SceneId = kSceneMenuModeEntry;
        break;
    case kMainMenuSaveLoad:
        g_SceneId = kSceneMemoryCardLoad;
        break;
    case kMainMenuOption:
        g_SceneId = kSceneOption;
        break;
    default:
        break;
    }
}

void UpdateMainMenuExit(void)
{
    FrontendMenuState *frontend = MenuFrontend();
    // before holds the count prior to this frame, so the fade argument runs 2, 4, 6… from the
    // first exit frame.
    const int32_t before = frontend->exitCount++;
    DrawFullscreenFadeTile(2 * before + 2, kExitFadePage);
    // The scene is chosen only once exitCount passes kTitleMenuExitFrames.
    if (frontend->exitCount > kTitleMenuExitFrames) {
        LeaveMainMenu(frontend->selectedEntry);
    }
    DrawMainMenuRows();
}
