// Scripted scenarios, the per-frame control: after the autopilot's step,
// one step a frame before the scene runs. It notices the finish, holds the
// boot for the direct boot, drives the menus like a player (the selection
// written into the game, confirm presses after fixed waits, movies and the
// boot logo skipped), applies the rival grid at the race entry and the
// start places in the race, and after the finish stops, repeats through the
// menus or asks to exit once the results are over.
#include "port/scenario.h"

#include "data/asset_loader.h"
#include "game/car/car_tables.h"
#include "game/data/game_data.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/track/track_points.h"
#include "port/debug_autopilot.h"
#include "port/scenario_local.h"
#include "tesk/src/tesk/libgpu.h"

#include <stdint.h>
#include <stdio.h>

ScenarioState g_ScenarioState;

int32_t ScenarioCourseValue(int32_t directBoot)
{
    const ScenarioState *s = &g_ScenarioState;
    if (s->course >= kFirstCustomCourseValue && directBoot) {
        return s->course;
    }
    const int32_t course = s->course < kFirstCustomCourseValue ? (s->course & 3) : s->course;
    return AssetCourseValue(s->series, course);
}

int32_t ScenarioNextRound(const CourseProgress *progress, int32_t classIndex)
{
    if (progress == nullptr) {
        return -1;
    }
    const int32_t rounds = GrandPrixCourseCount(classIndex);
    for (int32_t round = 0; round < rounds && round < kGrandPrixRoundSlots; round++) {
        if (progress->place[round] == 0) {
            return round;
        }
    }
    return -1;
}

void ScenarioApplySelection(int32_t directBoot)
{
    const ScenarioState *s = &g_ScenarioState;
    // After the first race a grand prix goes on as the game leads it: the
    // class it has reached and that class's first round not yet on the
    // podium, the one a player would pick next.
    const int followRounds = s->mode != 0 && s->raceEntered;
    const int32_t gameClass = (uint32_t)g_GrandPrixClass < kGrandPrixClassCount ? g_GrandPrixClass : 0;
    const int32_t classIndex = followRounds ? gameClass : s->classIndex;
    g_GrandPrixMode = (int16_t)s->mode;
    g_SeriesSelection = (int16_t)s->series;
    if (s->mode != 0) {
        g_GrandPrixSeries = (int16_t)g_GrandPrixClassRules[classIndex].column[kClassRuleDirection + s->series];
    } else {
        g_GrandPrixSeries = (int16_t)s->series;
    }
    g_GrandPrixClass = classIndex;
    g_PlayerCarIndex = s->car;
    if (s->mode == 0 || (s->courseSet && !followRounds)) {
        g_CourseIndex = ScenarioCourseValue(directBoot);
        return;
    }
    const int32_t round = ScenarioNextRound(g_CourseProgress, classIndex);
    if (round >= 0) {
        g_CourseIndex = AssetCourseValue(s->series, round);
    }
}

void ScenarioApplyCarRow(void)
{
    const ScenarioState *s = &g_ScenarioState;
    if (g_CarTable == nullptr) {
        return;
    }
    CarSlot *row = &g_CarTable->cars[s->car];
    if (s->transmission >= 0) {
        row->transmission = (uint8_t)s->transmission;
    }
    if (s->variant >= 0) {
        row->tuneUpStage = (uint8_t)s->variant;
    }
}

void ScenarioWriteLaunchSelection(void)
{
    const ScenarioState *s = &g_ScenarioState;
    fprintf(stderr, "zorv-port: scenario launch selection applied mode=%d series=%d class=%d course=%d car=%d\n",
            (int)s->mode, (int)s->series, (int)g_GrandPrixClass, (int)g_CourseIndex, (int)s->car);
}

void ScenarioApplyGrid(void)
{
    ScenarioState *s = &g_ScenarioState;
    if (!s->gridSet || s->gridApplied) {
        return;
    }
    for (int32_t i = 0; i < kScenarioRivalCount; i++) {
        g_RaceGridSlots[i] = s->grid[i];
    }
    s->gridApplied = 1;
    fprintf(stderr, "zorv-port: custom rival grid applied\n");
}

namespace {

enum {
    kConfirmButtons = kPadStart | kPadCross | kPadCircle,
    kTitleSceneTimerCap = 448, // the title's timer held below its attract limit
    kFrontendIdleCap = 800,    // the main menu's idle count likewise
    kTimeAttackMenuEntry = 2,
};

// One confirm rule: in a phase, after more than phaseFrames frames in it and
// more than confirmFrames since the last confirm.
struct ConfirmWait {
    int32_t phaseFrames;
    int32_t confirmFrames;
};

const ConfirmWait kTitleWait = {19, 59};
const ConfirmWait kMainMenuWait = {9, 29};
const ConfirmWait kMenuWait = {19, 59};
const ConfirmWait kResultsWait = {29, 59};

int32_t CountUp(int32_t n)
{
    return n < INT32_MAX ? n + 1 : n;
}

void Confirm(ScenarioState *s, int32_t scene, int32_t frontendStep, int32_t menuScreen)
{
    g_PadPressed |= kConfirmButtons;
    g_PadType = kPadTypeDigital;
    s->framesSinceConfirm = 0;
    fprintf(stderr, "zorv-port: scenario confirm scene=%d phase=%d screen=%d\n", (int)scene, (int)frontendStep,
            (int)menuScreen);
}

int IsResultsScene(int32_t scene)
{
    return scene >= kScenarioSceneReplay && scene <= kScenarioSceneResultsLast;
}

// The finish: the race scene handing over to the replay. 0 when the
// scenario stopped with it.
int NoteFinish(ScenarioState *s, int32_t scene)
{
    if (s->lastScene != kScenarioSceneRace || scene != kScenarioSceneReplay) {
        return 1;
    }
    s->directBoot = 0;
    s->finished = 1;
    s->resultsSeen = 1;
    fprintf(stderr, "zorv-port: scenario race finished after_finish=%s\n",
            s->afterFinish == kScenarioAfterFinishExit     ? "exit"
            : s->afterFinish == kScenarioAfterFinishRepeat ? "repeat"
                                                           : "menu");
    if (s->afterFinish == kScenarioAfterFinishMenu) {
        s->enabled = 0;
        fprintf(stderr, "zorv-port: scenario automation stopped after finish\n");
        return 0;
    }
    return 1;
}

// With exit after the finish: the first frame past the results scenes asks
// to exit. 1 when this frame belongs to that wait.
int WaitForResultsToEnd(ScenarioState *s, int32_t scene)
{
    if (!s->finished || s->afterFinish != kScenarioAfterFinishExit) {
        return 0;
    }
    if (IsResultsScene(scene)) {
        s->resultsSeen = 1;
    } else if (s->resultsSeen && !s->exitRequested) {
        s->exitRequested = 1;
        fprintf(stderr, "zorv-port: scenario results complete; exiting\n");
    }
    s->lastScene = scene;
    return 1;
}

// The direct boot holds the boot logo (or the title) and runs its steps
// there. 1 when this frame is the boot's.
int StepDirectBoot(ScenarioState *s, int32_t scene)
{
    if (scene == kScenarioSceneBootLogo) {
        SetDispMask(0);
        SceneRuntimeBootLogo()->frameCount = 0;
        if (s->directBootStep != 0 || AssetLoadCompletedSuccessfully()) {
            ScenarioDirectBoot();
        }
        return 1;
    }
    if (scene == kScenarioSceneFrontend) {
        if (g_SceneTimer > kTitleSceneTimerCap) {
            g_SceneTimer = kTitleSceneTimerCap;
        }
        FrontendMenuState *frontend = MenuFrontend();
        if (frontend->idleFrames > kFrontendIdleCap) {
            frontend->idleFrames = kFrontendIdleCap;
        }
        ScenarioDirectBoot();
        return 1;
    }
    return 0;
}

// A phase is a scene, in the frontend its step, in the menus their screen.
void TrackPhase(ScenarioState *s, int32_t scene, int32_t frontendStep, int32_t menuScreen)
{
    const int changed = scene != s->lastScene ||
                        (scene == kScenarioSceneFrontend && frontendStep != s->lastFrontendStep) ||
                        (scene == kScenarioSceneMenu && menuScreen != s->lastMenuScreen);
    if (!changed) {
        s->phaseFrames = CountUp(s->phaseFrames);
        s->framesSinceConfirm = CountUp(s->framesSinceConfirm);
        return;
    }
    if (s->lastScene == kScenarioSceneRace && scene != kScenarioSceneRace) {
        // The next race applies them again.
        s->startsApplied = 0;
        s->gridApplied = 0;
        s->selectionApplied = 0;
    }
    if (scene != s->lastScene && scene != kScenarioSceneFrontend) {
        s->mainMenuEntrySet = 0;
    }
    s->lastScene = scene;
    s->lastFrontendStep = frontendStep;
    s->lastMenuScreen = menuScreen;
    s->phaseFrames = 0;
    s->framesSinceConfirm = 0;
}

void DriveMenus(ScenarioState *s, int32_t scene)
{
    if (scene == kScenarioSceneFrontend && !s->mainMenuEntrySet) {
        MenuFrontend()->selectedEntry = s->mode != 0 ? s->series : kTimeAttackMenuEntry;
        s->mainMenuEntrySet = 1;
    }
    if (scene == kScenarioSceneMenu && !s->selectionApplied) {
        ScenarioApplySelection(0);
        ScenarioApplyCarRow();
        ScenarioWriteLaunchSelection();
        s->selectionApplied = 1;
    }
}

int WaitedFor(const ScenarioState *s, ConfirmWait wait)
{
    return s->phaseFrames > wait.phaseFrames && s->framesSinceConfirm > wait.confirmFrames;
}

void PressConfirms(ScenarioState *s, int32_t scene, int32_t frontendStep, int32_t menuScreen)
{
    int confirm = 0;
    if (scene == kScenarioSceneFrontend && frontendStep == kFrontendTitle) {
        confirm = WaitedFor(s, kTitleWait);
    } else if (scene == kScenarioSceneFrontend && frontendStep == kFrontendMainMenuInput) {
        confirm = WaitedFor(s, kMainMenuWait);
    } else if (scene == kScenarioSceneMenu) {
        confirm = WaitedFor(s, kMenuWait);
    } else if (scene == kScenarioSceneLostRace) {
        // TRY AGAIN, the screen's first choice: the round is raced again.
        confirm = WaitedFor(s, kResultsWait);
    } else if (s->finished && s->afterFinish == kScenarioAfterFinishRepeat &&
               (scene == kScenarioSceneReplay || scene == kScenarioScenePrizeMoney)) {
        confirm = WaitedFor(s, kResultsWait);
    }
    if (confirm) {
        Confirm(s, scene, frontendStep, menuScreen);
    }
}

// The boot logo is held through, movies and the prologue pressed past.
// 1 when this frame was skipped.
int SkipSequences(const ScenarioState *s, int32_t scene)
{
    if (!s->skipSequences || s->finished) {
        return 0;
    }
    if (scene == kScenarioSceneBootLogo) {
        g_PadHeld |= kConfirmButtons;
    } else if (scene == kScenarioSceneMovie || scene == kScenarioScenePrologue) {
        g_PadPressed |= kConfirmButtons;
    } else {
        return 0;
    }
    g_PadType = kPadTypeDigital;
    return 1;
}

void EnterRace(ScenarioState *s)
{
    s->raceEntered = 1;
    if (s->finished) {
        s->finished = 0;
        s->resultsSeen = 0;
        fprintf(stderr, "zorv-port: scenario repeat entered next race via menus\n");
    }
    ScenarioApplyGrid();
}

void RunRace(ScenarioState *s)
{
    if (!s->startsApplied) {
        if ((s->startsSet || s->startCamera >= 0) && g_TrackPointCount > 0) {
            ScenarioApplyRaceStart();
        }
        return;
    }
    if (s->freeze && s->startsSet) {
        ScenarioFreezeStarts();
    }
}

} // namespace

void PortScenarioBeforeSceneHandler(void)
{
    DebugAutopilotBeforeScene();
    ScenarioState *s = &g_ScenarioState;
    if (!s->initialised) {
        ScenarioReadSettings();
    }
    if (!s->enabled) {
        return;
    }
    const int32_t scene = g_SceneId;
    if (!NoteFinish(s, scene) || WaitForResultsToEnd(s, scene)) {
        return;
    }
    const int32_t frontendStep = (int32_t)MenuFrontend()->step;
    const int32_t menuScreen = MenuRuntimeCurrent()->currentScreen;
    if (s->directBoot && s->directBootStep != kScenarioDirectBootInRace) {
        if (StepDirectBoot(s, scene)) {
            return;
        }
        if (scene != kScenarioSceneMenu) {
            TrackPhase(s, scene, frontendStep, menuScreen);
            return;
        }
    }
    TrackPhase(s, scene, frontendStep, menuScreen);
    DriveMenus(s, scene);
    PressConfirms(s, scene, frontendStep, menuScreen);
    if (SkipSequences(s, scene)) {
        return;
    }
    if (scene == kScenarioSceneRaceEntry) {
        EnterRace(s);
    } else if (scene == kScenarioSceneRace) {
        RunRace(s);
    }
}

int PortScenarioShouldExit(void)
{
    return g_ScenarioState.exitRequested != 0 || DebugAutopilotShouldExit() != 0 ? 1 : 0;
}

void ScenarioResetForTests(void)
{
    g_ScenarioState = ScenarioState{};
}
