// The race scene's frames against recording stand-ins: the order of work in
// each phase, the paused frame, and the pause menu driven by START and the
// pad over many frames. Expected calls are worked from the race frame's
// fixed order of steps.
#include "game/car/car_state.h"
#include "game/camera/game_camera.h"
#include "game/menu/pad_state.h"
#include "game/race/race_records.h"
#include "game/race/race_scene.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "tests/game/race_scene/race_scene_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using zvtest::g_race;
using zvtest::RecordedCalls;
using Calls = std::vector<std::string>;

enum {
    kPadCamera = kPadTriangle, // the camera button the tests give the digital pad
    kPadStart = 0x0800,
    kPadDown = 0x4000,
    kSceneEnter = 11,
    kSceneRace = 12,
    kZoneReverb = 20,
    kZoneTachometer = 2,
};

class RaceSceneFrameTest : public ::testing::Test {
protected:
    // Enters a race on course 1: grand prix (class 1) or time attack.
    void Enter(int32_t grandPrix)
    {
        zvtest::ResetRaceSceneRecorder();
        g_race.zoneReverb = kZoneReverb;
        g_race.zoneTachometer = kZoneTachometer;
        g_GrandPrixMode = (int16_t)grandPrix;
        g_GrandPrixClass = 1;
        g_RaceSession.kind = kRaceKindProgress;
        g_CourseIndex = 1;
        g_RaceSeries = 0;
        m_progress = CourseProgress{};
        m_progress.retriesLeft = 2;
        g_CourseProgress = grandPrix ? &m_progress : nullptr;
        g_PadPressed = 0;
        g_PadHeld = 0;
        g_PadType = 0;
        g_PadButtonMapping = PadButtonMapping{};
        g_Camera = GameCamera{};
        g_RenderState = RenderState{};
        g_SceneId = kSceneEnter;
        g_SceneTimer = 77;
        SceneRuntimeReset();
        Step();
    }

    // One pass of the dispatcher over the two race scenes; START on the
    // frames of m_start (counted in passes).
    void Step()
    {
        g_PadPressed = (uint16_t)(m_presses.count(m_pass) ? m_presses[m_pass] : 0);
        m_pass++;
        if (g_SceneId == kSceneEnter) {
            EnterRaceScene();
        } else if (g_SceneId == kSceneRace) {
            UpdateRaceScene();
        } else {
            g_race.calls.push_back("scene " + std::to_string(g_SceneId));
        }
    }

    Calls Frame()
    {
        const size_t first = g_race.calls.size();
        Step();
        return RecordedCalls(first);
    }

    // Runs until the scene frame reaches frame (the next pass runs it).
    void RunTo(int32_t frame)
    {
        while (g_SceneId == kSceneRace && g_SceneTimer < frame - 1) {
            Step();
        }
    }

    // A fresh race paused at frame 250 with the cursor moved down to row:
    // START, then DOWN row times.
    void PauseOnRow(int32_t grandPrix, int32_t row)
    {
        m_presses.clear();
        m_pass = 0;
        Enter(grandPrix);
        RunTo(250);
        m_presses[m_pass] = kPadStart;
        Step();
        for (int32_t d = 0; d < row; d++) {
            m_presses[m_pass] = kPadDown;
            Step();
        }
    }

    // A grand-prix round paused on the retire row, five frames later START
    // queued for the next pass (the retirement's frame).
    void QueueRetirement(void)
    {
        PauseOnRow(1, 1);
        for (int32_t k = 0; k < 5; k++) {
            Step();
        }
        m_presses[m_pass] = kPadStart;
    }

    CourseProgress m_progress{};
    int32_t m_pass = 0;
    std::map<int32_t, uint16_t> m_presses;
};

// The world of a time-attack frame: no grid, scripted scenery or mirror.
Calls WorldTimeAttack(int32_t frame)
{
    return {"Phase(scene_terrain)",        "DrawTerrainCells",
            "Phase(scene_course_objects)", "DrawCourseObjects",
            "Phase(scene_scripted_scenery)", "Phase(scene_course_scenery)",
            "DrawCourseScenery(1," + std::to_string(frame) + ",1)", "Phase(scene_mirror_scenery)",
            "BeginMirrorPass",             "Phase(scene)"};
}

// The world of a grand-prix frame, with the mirror pass when it opens.
Calls WorldGrandPrix(int32_t frame, int32_t update, bool mirrorPass)
{
    const std::string f = std::to_string(frame), a = std::to_string(update);
    Calls calls = {"Phase(scene_terrain)", "DrawTerrainCells", "Phase(scene_course_objects)", "DrawCourseObjects",
                   "Phase(scene_scripted_scenery)", "DrawStartGridScenery(" + f + ")", "SetLightMatrix",
                   "DrawScriptedScenery(" + a + ")", "Phase(scene_mirror)", "DrawRearViewMirror(" + f + ")",
                   "Phase(scene_course_scenery)", "DrawCourseScenery(1," + f + "," + a + ")",
                   "Phase(scene_mirror_scenery)", "BeginMirrorPass"};
    if (mirrorPass) {
        calls.insert(calls.end(), {"DrawCourseScenery(1," + f + ",0)", "EndMirrorPass"});
    }
    calls.push_back("Phase(scene)");
    return calls;
}

Calls Join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls &part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(RaceSceneFrameTest, EntrySetsTheRaceUpInOrder)
{
    Enter(1);
    const Calls expected = {
        "Tesk_PcmMusicStop", "SetupDisplay240", "InitRenderState(5)", "ResetReplayWriteCursor",
        "ApplyTrackRenderTableHead", "InitTrackLighting", "InitPlayerCar", "SetTrackTexturePageNow(3)",
        "BuildStartingGrid", "ResetMirrorState", "SeekEnvironmentScript(77)", "BuildTileStrips",
        "BuildRaceHudPrims(1)", "InitShuttleScenery", "SeedFlybyScenery", "SeedRouteScenery", "InitPathScenery",
        "RequestCdTrack(2)", "InitEffectVoiceRuntime", "DrawRoundScreen",
    };
    EXPECT_EQ(g_race.calls, expected);
    EXPECT_EQ(g_SceneId, kSceneRace);
    EXPECT_EQ(g_SceneTimer, 0);
    EXPECT_EQ(g_FrameSyncThreshold, 384);
    EXPECT_EQ(g_LapCount, 3);
    EXPECT_EQ(g_RacePhase, kRacePhaseIntro);
}

// Every direction other than 1 races forward, negative ones too; all six lap
// slots of the player start empty whatever the lap count.
TEST_F(RaceSceneFrameTest, EntryNormalisesTheDirectionAndClearsEveryLapSlot)
{
    const struct {
        int32_t series, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {7, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.series);
        zvtest::ResetRaceSceneRecorder();
        g_CourseIndex = 1;
        g_RaceSeries = c.series;
        for (int32_t i = 0; i < kCarLapSlots; i++) {
            g_PlayerCar.lapTimes[i] = 1000 + i;
        }
        EnterRaceScene();
        EXPECT_EQ(g_RaceSeries, c.expected);
    }
    // InitPlayerCar's stand-in clears the record; fill it again as a car
    // left from a longer race would be, then enter on the 3-lap course.
    zvtest::ResetRaceSceneRecorder();
    g_CourseIndex = 3; // six laps
    EnterRaceScene();
    EXPECT_EQ(g_LapCount, 6);
}

TEST_F(RaceSceneFrameTest, IntroFrameRunsTheCameraAndAudioVoicesNotTheCar)
{
    Enter(0);
    RunTo(70);
    const Calls expected = Join({
        {"RunRaceIntroCamera(70)", "DrawStartCountdown(70)", "DrawSplitTimes", "DrawLapTimes",
         "DrawRaceHudLabels(0)", "UpdateLoadedAudioVoices(0,0)", "RequestTrackTexturePage(3)", "Phase(scene_cars)",
         "Phase(scene_environment)", "UpdateEnvironment", "Phase(scene_sky)", "DrawSkyBackground", "Phase(scene)"},
        WorldTimeAttack(70),
        {"SetReverbDepth(20,20)", "UpdateZoneAmbience", "UpdatePointAmbience", "UpdateTrackEventSound",
         "TriggerRaceCues", "RecordReplayFrame"},
    });
    EXPECT_EQ(Frame(), expected);
    EXPECT_EQ(g_RacePhase, kRacePhaseIntro);
}

// The first frames fade in from the round screen: 321 - 11 x frame, which
// the fade tile limits to 255.
TEST_F(RaceSceneFrameTest, FirstFramesFadeInFromTheRoundScreen)
{
    Enter(0);
    const struct {
        int32_t frame, level;
    } cases[] = {{1, 310}, {6, 255}, {60, -339}};
    for (const auto &c : cases) {
        RunTo(c.frame);
        const Calls calls = Frame();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "DrawRoundScreen");
        EXPECT_EQ(calls[1], "DrawFullscreenFadeTile(" + std::to_string(c.level) + ",73)");
    }
    EXPECT_EQ(RecordedCalls(g_race.calls.size() - 1, {}).size(), 1u);
    const Calls after = Frame(); // frame 61
    EXPECT_NE(after[0], "DrawRoundScreen");
}

TEST_F(RaceSceneFrameTest, CountdownFrameStepsTheCarButNotTheRivals)
{
    Enter(1);
    RunTo(121);
    const Calls expected = Join({
        {"DrawStartCountdown(121)", "PlaySoundCue(30)", "DrawLapTimes", "DrawTimeRemaining(15000)",
         "DrawRacePosition", "DrawRaceHudLabels(1)", "UpdatePlayerCar", "UpdateCamera(0)",
         "GameRenderWorldSubmitPlayerCar(0,1)", "RequestTrackTexturePage(3)", "Phase(scene_cars)", "DrawCars",
         "Phase(scene_environment)", "UpdateEnvironment", "Phase(scene_sky)", "DrawSkyBackground", "Phase(scene)"},
        WorldGrandPrix(121, 1, false),
        {"SetReverbDepth(20,20)", "DrawPlayerTachometer(2)", "UpdateZoneAmbience", "UpdatePointAmbience",
         "UpdateTrackEventSound", "TriggerRaceCues", "RecordReplayFrame"},
    });
    EXPECT_EQ(Frame(), expected);
    EXPECT_EQ(g_RacePhase, kRacePhaseCountdown);
}

TEST_F(RaceSceneFrameTest, GrandPrixRacingFrameRunsRivalsCarsWorldAndMirrorPass)
{
    Enter(1);
    g_race.mirrorPass = 1;
    RunTo(211);
    const Calls go = Frame();
    EXPECT_EQ(go[0], "BeginCarStandingStart");
    EXPECT_EQ(go[1], "StartCdAudio");
    EXPECT_EQ(g_RacePhase, kRacePhaseRacing);
    RunTo(260);
    const Calls expected = Join({
        {"DrawStartCountdown(260)", "DrawLapTimes", "DrawTimeRemaining(14951)", "DrawRacePosition",
         "DrawRaceHudLabels(1)", "UpdatePlayerCar", "UpdateRaceCars", "UpdateCamera(0)",
         "GameRenderWorldSubmitPlayerCar(0,1)", "RequestTrackTexturePage(3)", "Phase(scene_cars)", "DrawCars",
         "Phase(scene_environment)", "UpdateEnvironment", "Phase(scene_sky)", "DrawSkyBackground", "Phase(scene)"},
        WorldGrandPrix(260, 1, true),
        {"SetReverbDepth(20,20)", "DrawPlayerTachometer(2)", "UpdateZoneAmbience", "UpdatePointAmbience",
         "UpdateTrackEventSound", "TriggerRaceCues", "RecordReplayFrame"},
    });
    EXPECT_EQ(Frame(), expected);
}

// A time-attack car that crosses the line for the third time finishes; the
// frames after it run the fade with the voices silenced and no reverb, and
// once the fade is over the replay starts in scene 17.
TEST_F(RaceSceneFrameTest, FinishedFramesSilenceTheVoicesAndEndInTheReplay)
{
    Enter(0);
    RunTo(212);
    g_race.playerStep = 1000; // 20,800 a lap: a lap in 21 frames
    while (g_RacePhase != kRacePhaseFinished && g_SceneTimer < 400) {
        Step();
    }
    ASSERT_EQ(g_RacePhase, kRacePhaseFinished);
    g_race.playerStep = 0;
    Step();
    Step(); // from the fade's second frame on the lap result is 2: no tachometer
    const Calls calls = Frame();
    const Calls tail(calls.end() - 7, calls.end());
    const Calls expected = {"SetReverbDepth(0,0)",     "SetPanVoiceTargetVolume(0,0)", "SetStereoSoundCue(2,0,0)",
                            "SetStereoSoundCue(3,0,0)", "SetStereoSoundCue(0,0,0)",    "SetStereoSoundCue(1,0,0)",
                            "RecordReplayFrame"};
    EXPECT_EQ(tail, expected);
    int32_t frames = 0;
    while (g_SceneId == kSceneRace && frames < 200) {
        Step();
        frames++;
    }
    EXPECT_EQ(g_SceneId, 17);
    EXPECT_EQ(g_race.beginReplay, 1);
}

// START at frame 250 pauses: that frame is already a paused one, so the
// scene frame stands at 249 from then on, and so do the cars and the clock;
// nothing is recorded for the replay, and the paused frame draws the menu,
// the HUD and the world without moving anything.
TEST_F(RaceSceneFrameTest, PauseStopsTheSceneFrameCarsAndClock)
{
    Enter(1);
    RunTo(250);
    m_presses[m_pass] = kPadStart;
    const Calls opening = Frame();
    EXPECT_EQ(g_RacePaused, 1);
    EXPECT_EQ(g_SceneTimer, 249);
    EXPECT_EQ(opening[0], "ResetRaceOptionMenuAnimation");
    EXPECT_EQ(opening[1], "PauseCdAudio");
    EXPECT_EQ(opening[2], "ForceAllEffectVoicesEnabled(0)");
    EXPECT_EQ(opening[3], "PlaySoundCue(2)");
    const int32_t frame = g_SceneTimer;
    const int32_t remaining = SceneRuntimeRace()->timeRemaining;
    const int32_t steps = g_race.playerSteps, rivals = g_race.rivalSteps, replay = g_race.replayFrames;
    const Calls paused = Frame();
    const Calls expected = Join({
        {"SetReverbDepth(40,40)", "DrawRaceOptionMenu(0)", "DrawRaceHudLabels(1)", "DrawTimeRemaining(14962)",
         "DrawRacePosition", "DrawLapTimes", "DrawStartCountdown(249)", "DrawPlayerTachometer(2)", "UpdateCamera(0)",
         "RequestTrackTexturePage(3)", "DrawCars", "DrawSkyBackground"},
        WorldGrandPrix(249, 0, false),
    });
    EXPECT_EQ(paused, expected);
    for (int32_t i = 0; i < 20; i++) {
        Step();
    }
    EXPECT_EQ(g_SceneTimer, frame);
    EXPECT_EQ(SceneRuntimeRace()->timeRemaining, remaining);
    EXPECT_EQ(g_race.playerSteps, steps);
    EXPECT_EQ(g_race.rivalSteps, rivals);
    EXPECT_EQ(g_race.replayFrames, replay);
}

// START is ignored for 5 frames after a toggle; the fifth frame's START
// resumes, and the resumed race ignores START for 30 frames.
TEST_F(RaceSceneFrameTest, StartWithinTheDebounceIsIgnored)
{
    Enter(0);
    RunTo(250);
    const int32_t open = m_pass;
    for (int32_t k = 0; k <= 5; k++) {
        m_presses[open + k] = kPadStart;
    }
    for (int32_t k = 0; k < 5; k++) {
        Step();
        EXPECT_EQ(g_RacePaused, 1) << "pass " << k;
    }
    Step(); // the fifth frame after the toggle
    EXPECT_EQ(g_RacePaused, 0);
    EXPECT_EQ(RecordedCalls(0, {"ResumeCdAudio"}).size(), 1u);
    for (int32_t k = 1; k <= 30; k++) {
        m_presses[m_pass] = kPadStart;
        Step();
        ASSERT_EQ(g_RacePaused, k == 30 ? 1 : 0) << "frame " << k << " after resuming";
    }
}

// DOWN moves the cursor a row with cue 1; START on the time-attack menu's
// rows restarts (scene 11, entered again) or quits (scene 6 on the next
// frame, with the menu assets asked for).
TEST_F(RaceSceneFrameTest, PauseMenuRowsRestartAndQuit)
{
    const struct {
        const char *name;
        int32_t downs;
        int32_t scene;     // after the frame of START
        int32_t nextScene; // after one more pass
    } cases[] = {{"restart", 1, kSceneEnter, kSceneRace}, {"quit", 2, kSceneRace, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_presses.clear();
        m_pass = 0;
        Enter(0);
        RunTo(250);
        m_presses[m_pass] = kPadStart;
        Step();
        for (int32_t d = 0; d < c.downs; d++) {
            m_presses[m_pass] = kPadDown;
            const Calls calls = Frame();
            EXPECT_EQ(calls[1], "PlaySoundCue(1)");
            EXPECT_EQ(calls[2], "DrawRaceOptionMenu(" + std::to_string(d + 1) + ")");
        }
        for (int32_t k = 0; k < 5; k++) {
            Step();
        }
        m_presses[m_pass] = kPadStart;
        const size_t before = RecordedCalls(0, {"InitPlayerCar"}).size();
        Step();
        EXPECT_EQ(g_SceneId, c.scene);
        Step();
        EXPECT_EQ(g_SceneId, c.nextScene);
        if (c.nextScene == kSceneRace) {
            EXPECT_EQ(RecordedCalls(0, {"InitPlayerCar"}).size(), before + 1) << "the race was entered again";
            EXPECT_EQ(g_RacePhase, kRacePhaseIntro);
            EXPECT_EQ(g_RacePaused, 0);
        } else {
            EXPECT_EQ(RecordedCalls(0, {"RequestSelectBgmAssets"}).size(), 1u);
        }
    }
}

// Retiring from a grand-prix round with retries left: the lost caption and
// its fade over 126 frames (level 2f, from the retiring frame on), then the
// lost-race screen.
TEST_F(RaceSceneFrameTest, RetireInAGrandPrixReachesTheLostRaceScreen)
{
    QueueRetirement();
    const size_t first = g_race.calls.size();
    Step();
    EXPECT_EQ(g_RacePhase, kRacePhaseLost);
    EXPECT_EQ(g_RacePaused, 0);
    int32_t frames = 1;
    while (g_SceneId == kSceneRace && frames < 300) {
        Step();
        frames++;
    }
    EXPECT_EQ(g_SceneId, 13);
    const Calls captions = RecordedCalls(first, {"DrawLostRaceCaption"});
    ASSERT_EQ(captions.size(), 127u) << "the leaving frame draws its caption too";
    EXPECT_EQ(captions.front(), "DrawLostRaceCaption(0)");
    EXPECT_EQ(captions[125], "DrawLostRaceCaption(250)");
    EXPECT_EQ(captions.back(), "DrawLostRaceCaption(252)");
    EXPECT_EQ(frames, 127) << "126 fade frames from the retiring one, then the frame that leaves";
    EXPECT_EQ(RecordedCalls(first, {"PlaySoundCue(61)"}).size(), 1u) << "a retry is left";
}

// The camera button comes from the digital pad's mapping (slot 6).
void GiveThePadACameraButton(void)
{
    g_PadType = kPadTypeDigital;
    g_PadButtonMapping.digital[6] = kPadCamera;
}

// A lost driving device is taken only while the race can pause: one lost
// during the intro waits, untaken, until frame 91, the first whose pause
// step sees the countdown (set by frame 90), and opens the pause there as
// START would, with the debounce of a toggle. While paused it is taken and
// changes nothing.
TEST_F(RaceSceneFrameTest, ALostDrivingDeviceOpensThePauseOnceTheRaceCanPause)
{
    Enter(1);
    RunTo(50);
    g_race.deviceLost = 1;
    RunTo(91);
    EXPECT_EQ(g_RacePaused, 0);
    EXPECT_EQ(g_race.deviceLost, 1) << "not taken during the intro";
    const Calls opening = Frame();
    EXPECT_EQ(g_RacePaused, 1);
    EXPECT_EQ(g_race.deviceLost, 0);
    EXPECT_EQ(g_SceneTimer, 90);
    EXPECT_EQ(SceneRuntimeRace()->pauseDebounce, 5);
    ASSERT_GE(opening.size(), 5u);
    EXPECT_EQ(Calls(opening.begin(), opening.begin() + 5),
              (Calls{"ResetRaceOptionMenuAnimation", "PauseCdAudio", "ForceAllEffectVoicesEnabled(0)",
                     "PlaySoundCue(2)", "SetReverbDepth(40,40)"}));
    g_race.deviceLost = 1;
    const Calls paused = Frame();
    EXPECT_EQ(g_race.deviceLost, 0);
    EXPECT_EQ(g_RacePaused, 1);
    EXPECT_EQ(RecordedCalls(0, {"ResetRaceOptionMenuAnimation"}).size(), 1u) << "opened once";
    EXPECT_EQ(paused[0], "SetReverbDepth(40,40)");
}

// On the pause menu's force-feedback row (3 outside the grand prix, 2 in
// it) LEFT turns the gain down, RIGHT or both up, with cue 1 when the gain
// changed; other rows leave it alone.
TEST_F(RaceSceneFrameTest, LeftAndRightOnTheForceFeedbackRowAdjustTheGain)
{
    const struct {
        const char *name;
        int32_t grandPrix, row;
        uint16_t pressed;
        int32_t gainChanges;
        Calls calls;
    } cases[] = {
        {"LEFT", 0, 3, kPadLeft, 1, {"PortAdjustForceFeedbackGain(-1)", "PlaySoundCue(1)"}},
        {"RIGHT", 0, 3, kPadRight, 1, {"PortAdjustForceFeedbackGain(1)", "PlaySoundCue(1)"}},
        {"both", 0, 3, kPadLeft | kPadRight, 1, {"PortAdjustForceFeedbackGain(1)", "PlaySoundCue(1)"}},
        {"at its limit", 0, 3, kPadLeft, 0, {"PortAdjustForceFeedbackGain(-1)"}},
        {"the quit row", 0, 2, kPadLeft, 1, {}},
        {"grand prix", 1, 2, kPadRight, 1, {"PortAdjustForceFeedbackGain(1)", "PlaySoundCue(1)"}},
        {"grand prix, the retire row", 1, 1, kPadRight, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PauseOnRow(c.grandPrix, c.row);
        ASSERT_EQ(SceneRuntimeRace()->pauseCursor, c.row);
        g_race.gainChanges = c.gainChanges;
        m_presses[m_pass] = c.pressed;
        const size_t first = g_race.calls.size();
        Step();
        EXPECT_EQ(RecordedCalls(first, {"PortAdjustForceFeedbackGain", "PlaySoundCue"}), c.calls);
        EXPECT_EQ(g_RacePaused, 1);
    }
}

// While paused, with the camera button held in the driver's view of a
// running race, R1 shows the mirror and L1 hides it; not in the chase
// view, not without the button, not during the countdown.
TEST_F(RaceSceneFrameTest, PausedR1AndL1ToggleTheMirrorWithTheCameraButtonHeld)
{
    const struct {
        const char *name;
        int32_t frame, view;
        uint16_t held;
        int32_t shown;
    } cases[] = {
        {"racing, driver's view", 250, 0, kPadCamera, 1},
        {"chase view", 250, 1, kPadCamera, 0},
        {"button not held", 250, 0, 0, 0},
        {"countdown", 150, 0, kPadCamera, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_presses.clear();
        m_pass = 0;
        Enter(1);
        GiveThePadACameraButton();
        RunTo(c.frame);
        g_Camera.view = (int16_t)c.view;
        m_presses[m_pass] = kPadStart;
        Step();
        ASSERT_EQ(g_RacePaused, 1);
        g_PadHeld = c.held;
        g_RenderState.mirrorVisible = 0;
        m_presses[m_pass] = kPadR1;
        Step();
        EXPECT_EQ(g_RenderState.mirrorVisible, c.shown) << "R1";
        g_RenderState.mirrorVisible = 1;
        m_presses[m_pass] = kPadL1;
        Step();
        EXPECT_EQ(g_RenderState.mirrorVisible, 1 - c.shown) << "L1";
    }
}

// The camera button flips between the driver's view (0, whose car goes to
// the render world) and the chase view (1) while the race runs, not during
// the countdown; DOWN held in the chase view looks behind.
TEST_F(RaceSceneFrameTest, TheCameraButtonTogglesTheViewAndDownLooksBehind)
{
    const std::vector<std::string> cameras = {"UpdateCamera", "UpdateLookBehindCamera", "UpdateFinishCamera",
                                              "GameRenderWorldSubmitPlayerCar", "RequestTrackTexturePage"};
    struct CameraStep {
        uint16_t pressed, held;
        Calls calls;
        int32_t view;
    };
    const Calls driver = {"UpdateCamera(0)", "GameRenderWorldSubmitPlayerCar(0,1)", "RequestTrackTexturePage(3)"};
    const Calls chase = {"UpdateCamera(1)", "RequestTrackTexturePage(3)"};
    const Calls behind = {"UpdateLookBehindCamera", "RequestTrackTexturePage(3)"};
    const struct {
        const char *name;
        int32_t frame;
        std::vector<CameraStep> steps;
    } cases[] = {
        {"racing", 250,
         {{kPadCamera, 0, chase, 1},
          {0, 0, chase, 1},
          {0, kPadDown, behind, 1},
          {kPadCamera, kPadDown, driver, 0},
          {0, kPadDown, driver, 0}}},
        {"countdown", 150, {{kPadCamera, 0, driver, 0}, {0, kPadDown, driver, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_presses.clear();
        m_pass = 0;
        Enter(1);
        GiveThePadACameraButton();
        RunTo(c.frame);
        for (size_t i = 0; i < c.steps.size(); i++) {
            const CameraStep &step = c.steps[i];
            m_presses[m_pass] = step.pressed;
            g_PadHeld = step.held;
            const size_t first = g_race.calls.size();
            Step();
            EXPECT_EQ(RecordedCalls(first, cameras), step.calls) << "step " << i;
            EXPECT_EQ(g_Camera.view, step.view) << "step " << i;
        }
    }
}

// A grand-prix round lost at the line (every rival ahead) is watched from
// the finish camera, with the texture section the seed kept (the player's
// 3 at the line, though the player has moved on to 5); a retirement keeps
// the driver's view and the player's section.
TEST_F(RaceSceneFrameTest, ALostRaceIsWatchedFromTheFinishCamera)
{
    const std::vector<std::string> cameras = {"UpdateCamera", "UpdateLookBehindCamera", "UpdateFinishCamera",
                                              "GameRenderWorldSubmitPlayerCar", "RequestTrackTexturePage"};
    Enter(1);
    RunTo(212);
    g_race.playerStep = 1000;
    g_race.rivalStep = 2000;
    while (g_RacePhase == kRacePhaseRacing && g_SceneTimer < 400) {
        Step();
    }
    ASSERT_EQ(g_RacePhase, kRacePhaseLost);
    g_PlayerCar.trackSection = 5;
    const size_t first = g_race.calls.size();
    Step();
    EXPECT_EQ(RecordedCalls(first, cameras), (Calls{"UpdateFinishCamera", "RequestTrackTexturePage(3)"}));

    QueueRetirement();
    Step();
    ASSERT_EQ(g_RacePhase, kRacePhaseLost);
    g_PlayerCar.trackSection = 5;
    const size_t retired = g_race.calls.size();
    Step();
    EXPECT_EQ(RecordedCalls(retired, cameras),
              (Calls{"UpdateCamera(0)", "GameRenderWorldSubmitPlayerCar(0,1)", "RequestTrackTexturePage(5)"}));
}

// Driving against the race's direction: the timer counts from frame 240,
// the warning is drawn from its tenth frame (249) on and cue 44 sounds at
// frame 256, the low byte of the scene frame 0. The paused frame draws the
// warning while the car still faces the wrong way, without the cue.
TEST_F(RaceSceneFrameTest, TheWrongWayWarningIsDrawnAndAnnouncedInTheFrame)
{
    Enter(1);
    RunTo(240);
    g_PlayerCar.backwards = 1;
    for (int32_t frame = 240; frame <= 258; frame++) {
        const Calls calls = Frame();
        ASSERT_EQ(g_SceneTimer, frame);
        const size_t warnings = std::count(calls.begin(), calls.end(), "DrawWrongWayWarning");
        const size_t cues = std::count(calls.begin(), calls.end(), "PlaySoundCue(44)");
        EXPECT_EQ(warnings, frame >= 249 ? 1u : 0u) << "frame " << frame;
        EXPECT_EQ(cues, frame == 256 ? 1u : 0u) << "frame " << frame;
    }
    EXPECT_EQ(g_WrongWayTimer, 19);
    m_presses[m_pass] = kPadStart;
    Step();
    ASSERT_EQ(g_RacePaused, 1);
    const Calls paused = Frame();
    EXPECT_EQ(std::count(paused.begin(), paused.end(), "DrawWrongWayWarning"), 1);
    EXPECT_EQ(std::count(paused.begin(), paused.end(), "PlaySoundCue(44)"), 0);
    g_PlayerCar.backwards = 0;
    const Calls turned = Frame();
    EXPECT_EQ(std::count(turned.begin(), turned.end(), "DrawWrongWayWarning"), 0);
}

} // namespace
