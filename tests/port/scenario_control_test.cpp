// The scenario's step against scripted scene sequences, one call a frame as
// the before-scene hook makes it: confirm presses after their waits in the
// title, main menu, menus and results, skipped sequences, the launch
// selection, the three after-finish actions, the custom grid at the race
// entry and the direct boot's hold of the boot logo.
#include "tests/port/scenario_fixture.h"

#include "game/race/race_records.h"
#include "game/scene/scene_runtime.h"
#include "game/track/track_events.h"
#include "game/track/track_points.h"
#include "tesk/src/tesk/libgpu_local.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

using zvtest::ScenarioTest;
using zvtest::StderrCapture;

enum { kConfirm = 0x0860 };

// A stretch of frames in one phase.
struct Stretch {
    int32_t scene;
    uint32_t frontendStep;
    int32_t menuScreen;
    int32_t frames;
};

// What a run of frames did: the frames (counted from the run's first) at
// which confirm was pressed, and at which the buttons were held.
struct FrameLog {
    std::vector<int32_t> pressed;
    std::vector<int32_t> held;
    std::string messages;
    int exitFrame = -1; // the first frame after which the program would stop
};

// Each frame starts from the pad update's result: nothing pressed or held,
// the twist controller plugged in.
FrameLog RunFrames(const std::vector<Stretch> &stretches)
{
    FrameLog run;
    StderrCapture err;
    int32_t frame = 0;
    for (const Stretch &stretch : stretches) {
        for (int32_t i = 0; i < stretch.frames; i++, frame++) {
            g_SceneId = stretch.scene;
            MenuFrontend()->step = stretch.frontendStep;
            MenuRuntimeCurrent()->currentScreen = stretch.menuScreen;
            g_PadPressed = 0;
            g_PadHeld = 0;
            g_PadType = kPadTypeTorvane;
            PortScenarioBeforeSceneHandler();
            if (g_PadPressed != 0) {
                EXPECT_EQ(g_PadPressed, kConfirm) << "frame " << frame;
                EXPECT_EQ(g_PadType, kPadTypeDigital) << "frame " << frame;
                run.pressed.push_back(frame);
            }
            if (g_PadHeld != 0) {
                EXPECT_EQ(g_PadHeld, kConfirm) << "frame " << frame;
                EXPECT_EQ(g_PadType, kPadTypeDigital) << "frame " << frame;
                run.held.push_back(frame);
            }
            if (g_PadPressed == 0 && g_PadHeld == 0) {
                EXPECT_EQ(g_PadType, kPadTypeTorvane) << "frame " << frame;
            }
            if (run.exitFrame < 0 && PortScenarioShouldExit()) {
                run.exitFrame = frame;
            }
        }
    }
    run.messages = err.take();
    return run;
}

std::vector<int32_t> Span(int32_t first, int32_t count)
{
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < count; i++) {
        frames.push_back(first + i);
    }
    return frames;
}

TEST_F(ScenarioTest, ConfirmsComeAfterTheirWaits)
{
    struct Case {
        const char *what;
        std::vector<Stretch> stretches;
        std::vector<int32_t> pressed;
    };
    const std::vector<Case> cases = {
        // Title: more than 19 frames in the phase and 59 since the last.
        {"title", {{4, kFrontendTitle, 0, 130}}, {60, 120}},
        // Main menu input: more than 9 and 29.
        {"main menu", {{4, kFrontendMainMenuInput, 0, 100}}, {30, 60, 90}},
        // A change of frontend step is a new phase: the title's 50 frames
        // do not count toward the main menu's wait.
        {"title then main menu",
         {{4, kFrontendTitle, 0, 50}, {4, kFrontendMainMenuOpening, 0, 5}, {4, kFrontendMainMenuInput, 0, 31}},
         {85}},
        {"menus", {{8, kFrontendTitle, 3, 121}}, {60, 120}},
        // A new menu screen starts the wait again.
        {"menu screens", {{8, kFrontendTitle, 3, 50}, {8, kFrontendTitle, 4, 61}}, {110}},
        // The lost-race screen (scene 14): more than 29 and 59, TRY AGAIN.
        {"lost race", {{14, 0, 0, 130}}, {60, 120}},
        {"race then lost race", {{12, 0, 0, 50}, {14, 0, 0, 61}}, {110}},
        // The frontend's step means nothing outside the frontend.
        {"menus and steps", {{8, kFrontendTitle, 3, 30}, {8, kFrontendMainMenuInput, 3, 31}}, {60}},
        // Opening and closing steps, the race and results without a finish
        // are never confirmed.
        {"no confirm",
         {{4, kFrontendMainMenuOpening, 0, 100},
          {4, kFrontendMainMenuExit, 0, 100},
          {17, 0, 0, 100},
          {19, 0, 0, 100},
          {12, 0, 0, 100}},
         {}},
    };
    for (const Case &c : cases) {
        zvtest::ResetPortState();
        zvtest::ResetScenarioWorld();
        Settings({});
        const FrameLog run = RunFrames(c.stretches);
        EXPECT_EQ(run.pressed, c.pressed) << c.what;
        EXPECT_TRUE(run.held.empty()) << c.what;
    }
}

TEST_F(ScenarioTest, AConfirmSaysWhereItWas)
{
    Settings({});
    const FrameLog run = RunFrames({{4, kFrontendMainMenuInput, 6, 31}, {8, kFrontendTitle, 3, 61}});
    EXPECT_EQ(run.pressed, (std::vector<int32_t>{30, 91}));
    const std::string selection =
        "zorv-port: scenario launch selection applied mode=1 series=0 class=0 course=0 car=3\n";
    EXPECT_EQ(run.messages, "zorv-port: scenario mode=grand-prix series=grand-prix class=0 course=0 car=3 "
                            "grid=default after_finish=menu\n"
                            "zorv-port: scenario boot=menus skip=on\n"
                            "zorv-port: scenario confirm scene=4 phase=2 screen=6\n" +
                                selection + "zorv-port: scenario confirm scene=8 phase=0 screen=3\n");
}

TEST_F(ScenarioTest, SequencesAreSkippedUnlessSkippingIsOff)
{
    struct Case {
        int32_t scene;
        const char *skip; // null: absent
        int pressed, held;
    };
    const Case cases[] = {
        {kScenarioSceneBootLogo, nullptr, 0, 1}, {kScenarioSceneMovie, nullptr, 1, 0},
        {kScenarioScenePrologue, "1", 1, 0},     {kScenarioSceneBootLogo, "off", 0, 0},
        {kScenarioSceneMovie, "0", 0, 0},        {kScenarioScenePrologue, "false", 0, 0},
        {3, nullptr, 0, 0},                      {12, nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        zvtest::ResetPortState();
        zvtest::ResetScenarioWorld();
        if (c.skip != nullptr) {
            Settings({{"boot.skip_sequences", c.skip}});
        } else {
            Settings({});
        }
        const FrameLog run = RunFrames({{c.scene, 0, 0, 40}});
        EXPECT_EQ(run.pressed, c.pressed ? Span(0, 40) : std::vector<int32_t>{}) << "scene " << c.scene;
        EXPECT_EQ(run.held, c.held ? Span(0, 40) : std::vector<int32_t>{}) << "scene " << c.scene;
    }
}

// The main menu's entry: the series in grand prix, entry 2 in time attack;
// set once per visit, so the player's (or the menu's) later moves stand.
TEST_F(ScenarioTest, TheMainMenuEntryIsPickedOncePerVisit)
{
    Settings({{"race.series", "extra-gp"}});
    RunFrames({{4, kFrontendTitle, 0, 2}});
    EXPECT_EQ(MenuFrontend()->selectedEntry, 1);
    MenuFrontend()->selectedEntry = 0;
    RunFrames({{4, kFrontendMainMenuInput, 0, 2}});
    EXPECT_EQ(MenuFrontend()->selectedEntry, 0);
    RunFrames({{8, 0, 0, 1}, {4, kFrontendTitle, 0, 1}});
    EXPECT_EQ(MenuFrontend()->selectedEntry, 1);

    zvtest::ResetPortState();
    zvtest::ResetScenarioWorld();
    Settings({{"race.mode", "time-attack"}});
    RunFrames({{4, kFrontendTitle, 0, 1}});
    EXPECT_EQ(MenuFrontend()->selectedEntry, 2);
}

TEST_F(ScenarioTest, TheMenusApplyTheLaunchSelection)
{
    struct Case {
        std::vector<std::pair<const char *, const char *>> settings;
        int16_t mode, seriesSelection, grandPrixSeries;
        int32_t classIndex, car, course;
    };
    const std::vector<Case> cases = {
        // Custom course 20 in the extra series: 20 + 32.
        {{{"race.series", "1"}, {"race.course", "20"}}, 1, 1, 1, 0, 3, 52},
        // The sixth class has no extra series of its own.
        {{{"race.series", "1"}, {"race.class", "5"}, {"race.course", "2"}}, 1, 1, 0, 5, 3, 6},
        {{{"race.series", "1"}, {"race.class", "4"}, {"race.course", "7"}}, 1, 1, 1, 4, 3, 7},
        {{{"race.mode", "time-attack"}, {"race.course", "5"}, {"race.car", "11"}}, 0, 0, 0, 0, 11, 1},
        {{{"race.course", "39"}}, 1, 0, 0, 0, 3, 39},
    };
    for (const Case &c : cases) {
        zvtest::ResetPortState();
        zvtest::ResetScenarioWorld();
        Settings({});
        for (const auto &pair : c.settings) {
            ASSERT_EQ(Store(pair.first, pair.second), 1);
        }
        RunFrames({{8, 0, 0, 3}});
        EXPECT_EQ(g_GrandPrixMode, c.mode);
        EXPECT_EQ(g_SeriesSelection, c.seriesSelection);
        EXPECT_EQ(g_GrandPrixSeries, c.grandPrixSeries);
        EXPECT_EQ(g_GrandPrixClass, c.classIndex);
        EXPECT_EQ(g_PlayerCarIndex, c.car);
        EXPECT_EQ(g_CourseIndex, c.course);
    }
}

// A grand prix run again and again goes through the class's rounds: the
// first race takes the scenario's course when one is given, else the
// class's first round not yet on the podium; later races take that round
// and the class the game has moved on to. Time attack keeps its course.
TEST_F(ScenarioTest, AGrandPrixRepeatedFollowsTheRounds)
{
    // One pass through the menus into a race and its finish, after the game
    // has put the places, the class and its menus' course in.
    struct Pass {
        uint8_t places[4];
        int32_t gameClass, menuCourse; // as the menus open
        int32_t classIndex, course;    // the race's
    };
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, const char *>> settings;
        std::vector<Pass> passes;
    };
    const std::vector<Case> cases = {
        {"no course: round after round",
         {},
         {{{0, 0, 0, 255}, 0, 0, 0, 0}, {{1, 0, 0, 255}, 0, 0, 0, 1}, {{1, 2, 0, 255}, 0, 1, 0, 2}}},
        {"no course: a round lost off the podium is raced again",
         {},
         {{{1, 0, 0, 255}, 0, 0, 0, 1}, {{1, 0, 0, 255}, 0, 1, 0, 1}}},
        {"a course: the first race, then the rounds",
         {{"race.course", "2"}},
         {{{0, 0, 0, 255}, 0, 0, 0, 2}, {{0, 0, 1, 255}, 0, 2, 0, 0}, {{1, 0, 1, 255}, 0, 0, 0, 1}}},
        {"a class: the first race, then the class the game reached",
         {{"race.class", "0"}},
         {{{1, 1, 0, 255}, 0, 1, 0, 2}, {{0, 0, 0, 255}, 1, 0, 1, 0}, {{3, 0, 0, 255}, 1, 0, 1, 1}}},
        {"a course in the extra series",
         {{"race.series", "1"}, {"race.course", "1"}},
         {{{0, 0, 0, 255}, 0, 4, 0, 5}, {{0, 1, 0, 255}, 0, 5, 0, 4}}},
        {"a complete class leaves the menus' course",
         {{"race.class", "2"}},
         {{{1, 1, 1, 1}, 2, 3, 2, 3}}},
        {"time attack keeps its course",
         {{"race.mode", "time-attack"}, {"race.course", "2"}},
         {{{0, 0, 0, 255}, 0, 0, 0, 2}, {{1, 0, 0, 255}, 0, 2, 0, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::ResetPortState();
        zvtest::ResetScenarioWorld();
        Settings({{"race.after_finish", "repeat"}});
        for (const auto &pair : c.settings) {
            ASSERT_EQ(Store(pair.first, pair.second), 1);
        }
        CourseProgress progress = {};
        g_CourseProgress = &progress;
        for (size_t i = 0; i < c.passes.size(); i++) {
            const Pass &pass = c.passes[i];
            memcpy(progress.place, pass.places, sizeof progress.place);
            g_GrandPrixClass = pass.gameClass;
            g_CourseIndex = pass.menuCourse;
            RunFrames({{8, 0, 0, 1}, {11, 0, 0, 1}, {12, 0, 0, 1}, {17, 0, 0, 1}});
            EXPECT_EQ(g_GrandPrixClass, pass.classIndex) << "race " << i + 1;
            EXPECT_EQ(g_CourseIndex, pass.course) << "race " << i + 1;
        }
        g_CourseProgress = nullptr;
    }
}

// Transmission and grade go into the player car's row of the table in use;
// as saved, the row stays.
TEST_F(ScenarioTest, TheCarRowTakesTransmissionAndVariant)
{
    struct Case {
        const char *transmission, *variant;
        uint8_t rowTransmission, rowStage;
    };
    const Case cases[] = {
        {"manual", "4", 1, 4},
        {"automatic", "0", 0, 0},
        {"default", nullptr, 1, 2},
    };
    for (const Case &c : cases) {
        zvtest::ResetPortState();
        zvtest::ResetScenarioWorld();
        Settings({{"race.car", "3"}, {"race.transmission", c.transmission}});
        if (c.variant != nullptr) {
            ASSERT_EQ(Store("race.variant", c.variant), 1);
        }
        g_CarTable = &g_GrandPrixCars;
        g_GrandPrixCars.cars[3].transmission = 1;
        g_GrandPrixCars.cars[3].tuneUpStage = 2;
        const CarSlot before = g_GrandPrixCars.cars[4];
        RunFrames({{8, 0, 0, 2}});
        EXPECT_EQ(g_GrandPrixCars.cars[3].transmission, c.rowTransmission) << c.transmission;
        EXPECT_EQ(g_GrandPrixCars.cars[3].tuneUpStage, c.rowStage) << c.transmission;
        EXPECT_EQ(memcmp(&before, &g_GrandPrixCars.cars[4], sizeof before), 0);
    }
}

TEST_F(ScenarioTest, TheCustomGridIsAppliedAtTheRaceEntryOnce)
{
    Settings({{"race.grid", "12,11,10,9,8,7,6,5,4,3,-1"}});
    const FrameLog run = RunFrames({{8, 0, 0, 1}, {11, 0, 0, 3}, {12, 0, 0, 2}});
    const int32_t expected[kGridSlotCount] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, -1, 77};
    for (int32_t i = 0; i < kGridSlotCount; i++) {
        EXPECT_EQ(g_RaceGridSlots[i], expected[i]) << "slot " << i;
    }
    size_t count = 0;
    for (size_t at = run.messages.find("zorv-port: custom rival grid applied\n"); at != std::string::npos;
         at = run.messages.find("zorv-port: custom rival grid applied\n", at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 1u);

    // The game's grid without one.
    zvtest::ResetPortState();
    zvtest::ResetScenarioWorld();
    Settings({{"race.grid", "default"}});
    RunFrames({{11, 0, 0, 2}});
    for (int32_t i = 0; i < kGridSlotCount; i++) {
        EXPECT_EQ(g_RaceGridSlots[i], 77) << "slot " << i;
    }
}

TEST_F(ScenarioTest, AfterTheMenuFinishTheScenarioStops)
{
    Settings({});
    const FrameLog run = RunFrames({{12, 0, 0, 3}, {17, 0, 0, 100}, {19, 0, 0, 100}, {8, 0, 0, 100}, {5, 0, 0, 3}});
    EXPECT_TRUE(run.pressed.empty());
    EXPECT_EQ(run.exitFrame, -1);
    EXPECT_EQ(g_ScenarioState.enabled, 0);
    EXPECT_NE(run.messages.find("zorv-port: scenario race finished after_finish=menu\n"
                                "zorv-port: scenario automation stopped after finish\n"),
              std::string::npos);
    EXPECT_EQ(run.messages.find("launch selection"), std::string::npos);
}

// With exit the program stops on the first frame after scenes 17..21.
TEST_F(ScenarioTest, AfterTheExitFinishTheProgramStopsPastTheResults)
{
    Settings({{"race.after_finish", "exit"}});
    const FrameLog run = RunFrames({{12, 0, 0, 3},
                               {17, 0, 0, 100},
                               {18, 0, 0, 10},
                               {19, 0, 0, 100},
                               {20, 0, 0, 10},
                               {21, 0, 0, 10},
                               {8, 0, 0, 3}});
    EXPECT_EQ(run.exitFrame, 233);
    EXPECT_TRUE(run.pressed.empty());
    EXPECT_NE(run.messages.find("zorv-port: scenario race finished after_finish=exit\n"
                                "zorv-port: scenario results complete; exiting\n"),
              std::string::npos);
    EXPECT_EQ(run.messages.rfind("exiting"), run.messages.find("exiting"));
    // Movies after the finish are not pressed past.
    zvtest::ResetPortState();
    zvtest::ResetScenarioWorld();
    Settings({{"race.after_finish", "exit"}});
    const FrameLog movie = RunFrames({{12, 0, 0, 1}, {17, 0, 0, 1}, {5, 0, 0, 3}});
    EXPECT_TRUE(movie.pressed.empty());
    EXPECT_EQ(movie.exitFrame, 2);
}

// With repeat: confirms through the replay and the prize money, the race
// entered again through the menus with the grid and starts applied again.
TEST_F(ScenarioTest, AfterTheRepeatFinishTheNextRaceRunsThroughTheMenus)
{
    TrackOvalBuilt oval = TrackOvalBuild(TrackOvalSpec{});
    ASSERT_EQ(InstallTrackPoints(oval.road.data(), oval.road.size()), 1);
    ASSERT_EQ(InstallTrackEventData(oval.events.data(), oval.events.size()), 1);
    Settings({{"race.after_finish", "repeat"},
              {"race.grid", "1,2,3,4,5,6,7,8,9,10,11"},
              {"start.player_track_point", "5"}});
    const std::vector<Stretch> race = {{8, 0, 0, 1}, {11, 0, 0, 1}, {12, 0, 0, 2}};
    RunFrames(race);
    ASSERT_EQ(g_ScenarioState.startsApplied, 1);

    for (int32_t &slot : g_RaceGridSlots) {
        slot = 77;
    }
    g_PlayerCar.x = 123456;
    const FrameLog run = RunFrames({{17, 0, 0, 61}, {18, 0, 0, 70}, {19, 0, 0, 121}, {20, 0, 0, 40}, {8, 0, 0, 61},
                               {11, 0, 0, 1}, {12, 0, 0, 2}});
    // 17 at 60; 19 at 60 and 120 (from 131); 8 at 60 (from 292).
    EXPECT_EQ(run.pressed, (std::vector<int32_t>{60, 191, 251, 352}));
    EXPECT_EQ(run.exitFrame, -1);
    const std::string messages = run.messages;
    const size_t finished = messages.find("zorv-port: scenario race finished after_finish=repeat\n");
    const size_t selection = messages.find("zorv-port: scenario launch selection applied");
    const size_t repeat = messages.find("zorv-port: scenario repeat entered next race via menus\n");
    const size_t grid = messages.find("zorv-port: custom rival grid applied\n");
    const size_t start = messages.find("zorv-port: custom track start applied player=5 rivals=0 points=24\n");
    EXPECT_NE(finished, std::string::npos);
    EXPECT_NE(start, std::string::npos);
    EXPECT_TRUE(finished < selection && selection < repeat && repeat < grid && grid < start) << messages;
    EXPECT_EQ(g_RaceGridSlots[0], 1);
    EXPECT_EQ(g_RaceGridSlots[10], 11);
    EXPECT_EQ(g_PlayerCar.x, TrackPointAt(5).x);
    EXPECT_EQ(g_ScenarioState.finished, 0);
}

// The direct boot holds the boot logo with the display off until the boot
// assets are in; scenes other than its own and the menus only keep count.
TEST_F(ScenarioTest, TheDirectBootHoldsTheBootLogo)
{
    Settings({{"boot.direct", "1"}});
    g_AssetLoadState = 3; // the boot assets still loading
    memset(&g_gpuInfo.dispEnv, 0, sizeof g_gpuInfo.dispEnv);
    SceneRuntimeBootLogo()->frameCount = 40;
    const FrameLog logo = RunFrames({{kScenarioSceneBootLogo, 0, 0, 30}});
    EXPECT_EQ(SceneRuntimeBootLogo()->frameCount, 0);
    const uint8_t *disp = (const uint8_t *)&g_gpuInfo.dispEnv;
    EXPECT_EQ(disp[0], 0xFF); // masked: the display environment forgotten
    EXPECT_TRUE(logo.held.empty()); // not skipped: held by the boot instead
    EXPECT_TRUE(logo.pressed.empty());
    EXPECT_EQ(g_ScenarioState.lastScene, -1);

    const FrameLog movie = RunFrames({{kScenarioSceneMovie, 0, 0, 5}});
    EXPECT_TRUE(movie.pressed.empty());
    EXPECT_EQ(g_ScenarioState.lastScene, kScenarioSceneMovie);
    EXPECT_EQ(g_ScenarioState.phaseFrames, 4);

    const FrameLog menus = RunFrames({{8, 0, 2, 61}});
    EXPECT_EQ(menus.pressed, (std::vector<int32_t>{60}));
    EXPECT_EQ(g_ScenarioState.selectionApplied, 1);
}

// The first finish ends the direct boot: a repeat goes through the menus.
TEST_F(ScenarioTest, TheFinishEndsTheDirectBoot)
{
    Settings({{"boot.direct", "1"}, {"race.after_finish", "repeat"}});
    RunFrames({{12, 0, 0, 1}});
    g_ScenarioState.directBootStep = kScenarioDirectBootInRace;
    RunFrames({{12, 0, 0, 2}, {17, 0, 0, 1}});
    EXPECT_EQ(g_ScenarioState.directBoot, 0);
    EXPECT_EQ(g_ScenarioState.finished, 1);
}

// While the direct boot waits in the front end (here for the round's
// assets, step 4), the title's scene timer is held at 448 and the main
// menu's idle count at 800, below the limits that would start the attract
// demo; smaller values stay, and without the direct boot nothing is held.
TEST_F(ScenarioTest, TheDirectBootHoldsTheFrontEndBelowItsAttractLimits)
{
    const struct {
        const char *name;
        bool directBoot;
        int32_t timer, idle, timerAfter, idleAfter;
    } cases[] = {
        {"just past", true, 449, 801, 448, 800},
        {"at the caps", true, 448, 800, 448, 800},
        {"far past", true, 100000, 5000, 448, 800},
        {"below", true, 100, 20, 100, 20},
        {"no direct boot", false, 449, 801, 449, 801},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::ResetScenarioWorld();
        Settings({{"boot.direct", c.directBoot ? "1" : "0"}});
        g_ScenarioState.directBootStep = 4;
        g_AssetLoadState = 3; // the round's assets still loading
        g_SceneId = kScenarioSceneFrontend;
        g_SceneTimer = c.timer;
        MenuFrontend()->idleFrames = c.idle;
        PortScenarioBeforeSceneHandler();
        EXPECT_EQ(g_SceneTimer, c.timerAfter);
        EXPECT_EQ(MenuFrontend()->idleFrames, c.idleAfter);
        EXPECT_EQ(g_ScenarioState.directBootStep, 4) << "still waiting";
    }
}

} // namespace
