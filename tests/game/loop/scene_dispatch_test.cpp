// Scene changes through the dispatcher: what the runtime record and the
// scene globals keep, and what an id without a handler does.
#include "tests/game/loop/loop_recorder.h"

#include "game/scene/main_loop.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"
#include "game/cd/cd_audio.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

using zvtest::g_loop;

// Each test starts from an empty loop recorder and a reset runtime record, which the
// first-dispatch test relies on to see sceneId -1 and entrySerial 0.
class SceneDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is cleared before the runtime so that the call list and handler count only
        // hold what this test does.
        zvtest::ResetLoopRecorder();
        SceneRuntimeReset();
    }
};

// All four scene globals get one marker value, so a check can tell a cleared global (0) from a
// kept one (the marker).
void SetSceneGlobals(int32_t value)
{
    g_SceneTimer = value;
    g_FadeLevel = value;
    g_FadeStep = value;
    g_CdTrackEnded = value;
}

// Recorded id from -> new id to, with the area and the four scene globals
// filled before the change.
TEST_F(SceneDispatchTest, SceneChangesKeepOrClearByPair)
{
    // Each case gives a recorded id, a new id, and whether the area bytes and the four globals
    // survive the change.
    struct Case {
        int32_t from, to;
        bool areaKept, globalsKept;
    };
    const Case cases[] = {
        // The pairs that keep both.
        {11, 12, true, true}, {13, 14, true, true}, {20, 21, true, true}, {24, 26, true, true},
        {25, 26, true, true}, {27, 28, true, true}, {29, 30, true, true}, {31, 32, true, true},
        // Entering scenes that set the next scene's timer or fade.
        {10, 11, false, true}, {12, 17, false, true}, {15, 16, false, true}, {33, 34, false, true},
        // Everything else clears both, the reverse of a kept pair too.
        {9, 12, false, false}, {12, 11, false, false}, {14, 11, false, false}, {26, 24, false, false},
        {16, 6, false, false}, {4, 5, false, false}, {5, 3, false, false}, {17, 18, false, false},
        {18, 19, false, false}, {22, 23, false, false}, {12, 13, false, false},
    };
    // Each case enters `from` at asset generation 40, then fills the area with 0xA5 and the
    // globals with -2, then enters `to` at generation 41. For example, {11, 12} expects every byte
    // 0xA5 and every global -2, and the reverse {12, 11} expects all zeros.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        SceneRuntimeReset();
        g_loop.assetGeneration = 40;
        SceneRuntimeBeforeDispatch(c.from);
        SceneRuntime *runtime = SceneRuntimeCurrent();
        // The serial is read after the first entry, so the second entry must raise it by exactly
        // one.
        const int32_t serial = runtime->entrySerial;
        memset(runtime->area, 0xA5, sizeof(runtime->area));
        SetSceneGlobals(-2);
        g_loop.assetGeneration = 41;
        SceneRuntimeBeforeDispatch(c.to);
        EXPECT_EQ(runtime->sceneId, c.to);
        EXPECT_EQ(runtime->entrySerial, serial + 1);
        // The generation must be the one current at the second entry (41), not the one from the
        // first entry (40).
        EXPECT_EQ(runtime->assetGeneration, 41);
        const uint8_t expectedByte = c.areaKept ? 0xA5 : 0;
        int differing = 0;
        // Mismatching bytes are counted rather than checked one by one, so a failing case reports
        // once instead of once per byte.
        for (uint8_t byte : runtime->area) {
            differing += byte != expectedByte;
        }
        EXPECT_EQ(differing, 0);
        const int32_t expectedGlobal = c.globalsKept ? -2 : 0;
        EXPECT_EQ(g_SceneTimer, expectedGlobal);
        EXPECT_EQ(g_FadeLevel, expectedGlobal);
        EXPECT_EQ(g_FadeStep, expectedGlobal);
        EXPECT_EQ(g_CdTrackEnded, expectedGlobal);
    }
}

TEST_F(SceneDispatchTest, FirstDispatchIsASceneChangeIntoTheBootLogo)
{
    SceneRuntime *runtime = SceneRuntimeCurrent();
    EXPECT_EQ(runtime->sceneId, -1);
    EXPECT_EQ(runtime->entrySerial, 0);
    SetSceneGlobals(9);
    g_loop.assetGeneration = 3;
    // The dispatcher takes the scene to run from g_SceneId. Because the reset record holds -1, id
    // 1 counts as a change.
    g_SceneId = 1;
    DispatchCurrentScene();
    EXPECT_EQ(runtime->sceneId, 1);
    EXPECT_EQ(runtime->entrySerial, 1);
    EXPECT_EQ(runtime->assetGeneration, 3);
    const BootLogoState *logo = SceneRuntimeBootLogo();
    EXPECT_EQ(logo->phase, 0);
    EXPECT_EQ(logo->holdCount, 150);
    EXPECT_EQ(logo->frameCount, 1); // the logo's first frame ran
    EXPECT_EQ(g_SceneTimer, 0);
    EXPECT_EQ(g_FadeLevel, 0);
    EXPECT_EQ(g_CdTrackEnded, 0);
    // The only recorded call is the drawing done by the logo's first frame.
    EXPECT_EQ(g_loop.calls, (std::vector<std::string>{"DrawEndingStill"}));
}

// The second dispatch of id 5 is not a change. The serial stays 1 and the generation keeps the 0
// it had at entry, not 99. The area and globals are untouched, yet the handler still runs on both
// passes.
TEST_F(SceneDispatchTest, RestoringTheSameIdChangesNothing)
{
    g_SceneId = 5;
    DispatchCurrentScene();
    SceneRuntime *runtime = SceneRuntimeCurrent();
    memset(runtime->area, 0x11, sizeof(runtime->area));
    SetSceneGlobals(7);
    g_loop.assetGeneration = 99;
    DispatchCurrentScene();
    EXPECT_EQ(runtime->entrySerial, 1);
    EXPECT_EQ(runtime->assetGeneration, 0);
    EXPECT_EQ(runtime->area[0], 0x11);
    EXPECT_EQ(runtime->area[sizeof(runtime->area) - 1], 0x11);
    EXPECT_EQ(g_SceneTimer, 7);
    EXPECT_EQ(g_loop.handlerCalls, 2);
}

// A retried race: the area is cleared entering 11 and kept from 11 to 12.
TEST_F(SceneDispatchTest, RetryClearsAtRaceSetUpAndKeepsIntoTheRace)
{
    // Entering 14 first makes the move into 11 a change from 14, which the pair table says clears
    // the area.
    SceneRuntimeBeforeDispatch(14);
    SceneRuntime *runtime = SceneRuntimeCurrent();
    memset(runtime->area, 0x33, sizeof(runtime->area));
    SceneRuntimeBeforeDispatch(11);
    EXPECT_EQ(runtime->area[0], 0);
    memset(runtime->area, 0x44, sizeof(runtime->area));
    SceneRuntimeBeforeDispatch(12);
    EXPECT_EQ(runtime->area[0], 0x44);
    // Byte 503 checks that the whole area is kept, not only its start.
    EXPECT_EQ(runtime->area[503], 0x44);
    // Three entries (14, 11, 12) from the reset serial of 0.
    EXPECT_EQ(runtime->entrySerial, 3);
}

// The serial counts in unsigned arithmetic and skips 0.
TEST_F(SceneDispatchTest, EntrySerialWrapsPastZero)
{
    struct Case {
        int32_t before, after;
    };
    // Traced cases: 0 becomes 1. -1 steps to 0, which is skipped, so it becomes 1. INT32_MAX wraps
    // to INT32_MIN with no signed overflow. -2 becomes -1.
    const Case cases[] = {{0, 1}, {-1, 1}, {INT32_MAX, INT32_MIN}, {-2, -1}, {41, 42}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        SceneRuntimeReset();
        SceneRuntimeCurrent()->entrySerial = c.before;
        SceneRuntimeBeforeDispatch(3);
        EXPECT_EQ(SceneRuntimeCurrent()->entrySerial, c.after);
    }
}

// No handler: one trace line per frame, no scene change noted, no call; the
// pass still presents and draws.
TEST_F(SceneDispatchTest, IdsWithoutAHandlerAreTracedAndTheFramePresents)
{
    // Both signed extremes and ids on either side of the handled range go through the same
    // no-handler path.
    for (int32_t id : {0, 35, 39, 40, -1, INT32_MIN}) {
        SCOPED_TRACE(id);
        zvtest::ResetLoopRecorder();
        SceneRuntimeReset();
        g_SceneId = id;
        g_SceneTimer = 12;
        g_FrameSyncThreshold = 128;
        // One answer is queued for each of the two passes below.
        g_loop.vsyncAnswers = {256, 256};
        ::testing::internal::CaptureStderr();
        MainLoopPass();
        MainLoopPass();
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The trace names the id and the scene timer. Two passes mean the identical line appears
        // exactly twice.
        const std::string line = "scene-unhandled id=" + std::to_string(id) + " timer=12\n";
        EXPECT_EQ(err, line + line);
        // An unhandled id leaves the record at its reset id of -1, so it is not noted as a scene
        // change.
        EXPECT_EQ(SceneRuntimeCurrent()->sceneId, -1);
        EXPECT_EQ(g_loop.handlerCalls, 0);
        int presents = 0;
        for (const std::string &call : g_loop.calls) {
            // VSync(0) is counted as the present, and each pass must make exactly one.
            presents += call == "VSync(0)";
        }
        EXPECT_EQ(presents, 2);
    }
}

// The fade adds the step and clamps the result to 0..508, storing it back through the pointer. A
// step of 0 yields 0 whatever the level. For example, -5 + 10 gives 5, 600 - 10 gives 590 which
// clamps to 508, and INT32_MAX + 20 still gives 508.
TEST(MenuScreenFillers, AdvanceMenuFadeStepsWithin0To508)
{
    struct Case {
        int32_t level, step, expected;
    };
    const Case cases[] = {
        {500, 20, 508}, {5, -10, 0}, {10, -10, 0}, {30, -10, 20}, {0, 20, 20}, {488, 20, 508}, {508, 20, 508},
        {300, 0, 0}, {-40, 0, 0}, {-40, 20, 0}, {-5, 10, 5}, {600, -10, 508}, {INT32_MAX, 20, 508},
        {INT32_MIN, -10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " + " + std::to_string(c.step));
        int32_t level = c.level;
        EXPECT_EQ(AdvanceMenuFade(&level, c.step), c.expected);
        EXPECT_EQ(level, c.expected);
    }
    // The no-op draw returns 0 and leaves the level it is given unchanged.
    int32_t level = 77;
    EXPECT_EQ(DrawMenuScreenNoOp(&level, 20), 0);
    EXPECT_EQ(level, 77);
}

} // namespace
