/*
 * Tests the frame hooks through the recording definitions. It covers the call order before and
 * after each scene, the hold while the overlay is open, publishing custom-course names when the
 * mod generation changes, and the exit check driven by stop.scene, stop.timer and capture.path.
 * Each case sets g_hookRecorder and the scene and race globals, calls one hook, and then compares
 * the recorded calls, the race session or stderr. SetUp clears the runtime config, the hooks' own
 * state, the recorder and these globals, so no test sees another's.
 */
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "port/base/runtime_config.h"
#include "port/frame_hooks.h"
#include "tests/port/frame_hooks_recorder.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

using zvtest::g_hookRecorder;
using zvtest::StderrCapture;
using Calls = std::vector<std::string>;

class FrameHooksTest : public zvtest::HermeticTest {
protected:
    void SetUp() override
    {
        HermeticTest::SetUp();
        RuntimeConfigReset();
        PortFrameHooksResetForTests();
        g_hookRecorder = zvtest::HookRecorder{};
        // Zeroing the session clears the custom-course mask and the names that the publishing test
        // checks.
        memset(&g_RaceSession, 0, sizeof(g_RaceSession));
        g_RacePaused = 0;
        g_SceneId = 0;
        g_SceneTimer = 0;
        g_FrameCounter = 0;
    }
};

TEST_F(FrameHooksTest, BeforeAndAfterSceneRunInOrder)
{
    g_FrameCounter = 7;
    PortBeforeSceneHandler();
    EXPECT_EQ(g_hookRecorder.calls,
              (Calls{"FmvAudioTick", "TimingApply", "ScenarioStep", "Smoke", "WorldBegin(7)", "CaptureBegin"}));

    struct Case {
        int modern;
        Calls expected;
    };
    // The modern renderer adds course, terrain and car publishing and the mirror discard between
    // the camera and the capture end; LogicFrameReady gets the frame counter, 7.
    const Case cases[] = {
        {0, {"PublishCamera", "CaptureEnd", "WorldEnd", "LogicFrameReady(7)"}},
        {1,
         {"PublishCamera", "PublishCourse", "PublishTerrain", "PublishCars", "DiscardMirror", "CaptureEnd",
          "WorldEnd", "LogicFrameReady(7)"}},
    };
    for (const Case &c : cases) {
        g_hookRecorder.calls.clear();
        g_hookRecorder.modernEnabled = c.modern;
        PortAfterSceneHandler();
        EXPECT_EQ(g_hookRecorder.calls, c.expected) << "modern " << c.modern;
    }

    g_hookRecorder.calls.clear();
    PortAfterFrameTransfers();
    PortDuringFrameWait(384);
    EXPECT_EQ(g_hookRecorder.calls, (Calls{"TexturesReady", "WaitTick(384)"}));
}

TEST_F(FrameHooksTest, HoldWhilePausedKeepsPresentingUntilTheOverlayCloses)
{
    struct Case {
        const char *name;
        int openPasses; // answers of "open" before it reports closed
        int racePaused;
        Calls expected;
    };
    // Each answer of open is used by one overlay check. Voices are muted and later restored only
    // when the race is running, so the pause menu's voices stay as they are while paused. An
    // overlay that is already closed calls nothing.
    const Case cases[] = {
        {"overlay closed", 0, 0, {}},
        {"open two passes, race running", 3, 0,
         {"EffectVoices(0)", "OverlayTick", "VSync(0)", "OverlayTick", "VSync(0)", "OverlayTick",
          "EffectVoices(1)", "VSync(0)"}},
        {"race paused keeps the pause menu's voices", 2, 1,
         {"OverlayTick", "VSync(0)", "OverlayTick", "VSync(0)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_hookRecorder = zvtest::HookRecorder{};
        g_hookRecorder.overlayOpenPasses = c.openPasses;
        g_RacePaused = c.racePaused;
        PortHoldWhilePaused();
        EXPECT_EQ(g_hookRecorder.calls, c.expected);
    }
}

TEST_F(FrameHooksTest, CustomCoursesArePublishedWhenTheModGenerationChanges)
{
    PortBeforeSceneHandler();
    EXPECT_EQ(g_RaceSession.customCourseMask, 0u);
    EXPECT_STREQ(g_RaceSession.customCourseNames[0], "") << "generation 0 publishes nothing";

    // Course 0 has both assets, course 1 only its first, course 31 both.
    g_hookRecorder.modGeneration = 2;
    // Mask bit n is course n, so 0x80000001 is courses 0 and 31; course 5 still gets a name and a
    // label although its assets are missing.
    g_hookRecorder.existingAssets = {135, 136, 137, 197, 198};
    g_hookRecorder.calls.clear();
    PortBeforeSceneHandler();
    EXPECT_EQ(g_RaceSession.customCourseMask, 0x80000001u);
    EXPECT_STREQ(g_RaceSession.customCourseNames[5], "course 5 name");
    EXPECT_STREQ(g_RaceSession.customCourseLabels[31], "label 31");
    int existsCalls = 0;
    for (const std::string &call : g_hookRecorder.calls) {
        existsCalls += call.rfind("Exists(", 0) == 0;
    }
    EXPECT_EQ(existsCalls, 32 + 3) << "the second asset is asked only when the first exists";

    g_hookRecorder.existingAssets.clear();
    PortBeforeSceneHandler();
    EXPECT_EQ(g_RaceSession.customCourseMask, 0x80000001u) << "same generation: not republished";
}

TEST_F(FrameHooksTest, ExitTestStopsAtTheConfiguredSceneAndTimer)
{
    struct Case {
        const char *name;
        const char *scene;
        const char *timer;
        const char *capture;
        int32_t sceneId;
        int32_t sceneTimer;
        int captureOk;
        int expected;
        const char *message;
    };
    // A stop needs scene and timer both set to valid numbers, the scene matching, and the scene
    // timer at or past the stop timer: timer 0 stops at 1, and timer 3 stops at 3 but not at 2.
    // With a non-empty path a capture is tried first, and its result is logged before the stop
    // line.
    const Case cases[] = {
        {"not configured", nullptr, nullptr, nullptr, 1, 100, 0, 0, ""},
        {"scene without timer", "1", nullptr, nullptr, 1, 100, 0, 0, ""},
        {"before the timer", "1", "3", nullptr, 1, 2, 0, 0, ""},
        {"other scene", "1", "3", nullptr, 2, 9, 0, 0, ""},
        {"at the timer", "1", "3", nullptr, 1, 3, 0, 1, "zorv-port: stopping at scene 1 timer 3\n"},
        {"timer zero", "1", "0", nullptr, 1, 1, 0, 1, "zorv-port: stopping at scene 1 timer 1\n"},
        {"bad values count as unset", "abc", "-5", nullptr, 1, 3, 0, 0, ""},
        {"capture written", "12", "5", "out.ppm", 12, 9, 1, 1,
         "zorv-port: frame written to out.ppm (PPM)\nzorv-port: stopping at scene 12 timer 9\n"},
        {"capture refused", "12", "5", "out.ppm", 12, 9, 0, 1,
         "zorv-port: cannot capture out.ppm; the modern renderer is not running\n"
         "zorv-port: stopping at scene 12 timer 9\n"},
        {"empty capture path", "12", "5", "", 12, 9, 0, 1, "zorv-port: stopping at scene 12 timer 9\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the config and the hooks' stop settings, so its own stored values are
        // read.
        RuntimeConfigReset();
        PortFrameHooksResetForTests();
        g_hookRecorder = zvtest::HookRecorder{};
        if (c.scene != nullptr) {
            Store("stop.scene", c.scene);
        }
        if (c.timer != nullptr) {
            Store("stop.timer", c.timer);
        }
        if (c.capture != nullptr) {
            Store("capture.path", c.capture);
        }
        g_hookRecorder.captureSucceeds = c.captureOk;
        g_SceneId = c.sceneId;
        g_SceneTimer = c.sceneTimer;
        StderrCapture capture;
        EXPECT_EQ(PortShouldExit(), c.expected);
        EXPECT_EQ(capture.take(), c.message);
    }

    // The settings are read once: later changes to the store do not count.
    RuntimeConfigReset();
    PortFrameHooksResetForTests();
    Store("stop.scene", "3");
    Store("stop.timer", "0");
    g_SceneId = 1;
    // This first call reads the stop settings; the scene 1 stored after it is not seen.
    EXPECT_EQ(PortShouldExit(), 0);
    Store("stop.scene", "1");
    EXPECT_EQ(PortShouldExit(), 0);

    // Without a stop rule the scenario decides.
    RuntimeConfigReset();
    PortFrameHooksResetForTests();
    // With no stop rule, the answer is the scenario's, set here through the recorder.
    g_hookRecorder.scenarioExit = 1;
    EXPECT_EQ(PortShouldExit(), 1);
}

TEST_F(FrameHooksTest, StopValuesComeFromTheirAliasVariables)
{
    // Nothing is stored, so the stop comes from these environment variables alone.
    setenv("ZORV_PORT_SMOKE_STOP_SCENE", "4", 1);
    setenv("ZORV_PORT_SMOKE_STOP_SCENE_TIMER", "2", 1);
    g_SceneId = 4;
    g_SceneTimer = 2;
    StderrCapture capture;
    EXPECT_EQ(PortShouldExit(), 1);
    EXPECT_EQ(capture.take(), "zorv-port: stopping at scene 4 timer 2\n");
}

} // namespace
