// The main loop's start and one pass against the calls they must make, in
// order, with recording stand-ins for everything they call.
#include "tests/game/loop/loop_recorder.h"

#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/main_loop.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvtest::g_loop;
using Calls = std::vector<std::string>;

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvtest::ResetLoopRecorder();
        SceneRuntimeReset();
        g_FrameCounter = 0;
        g_FrameSyncThreshold = 128;
        g_SceneId = 5; // the movie scene, a recording stand-in
        g_SceneTimer = 0;
        g_DrawBuffer = nullptr;
    }
};

TEST_F(MainLoopTest, StartRunsTheOneTimeStepsInOrder)
{
    g_FrameCounter = 77;
    g_SceneTimer = 5;
    g_FrameSyncThreshold = 384;
    MainLoopStart();
    const Calls expected = {
        "CdInit",
        // The subsystems.
        "InitSoundRuntime", "ResetGraph(0)", "SetGraphDebug(0)", "SetDispMask(0)", "InitGeom", "GameInitPad",
        "RestartMemoryCard", "ResetPadState", "LoadPadButtonMapping(0,0)", "InitRecordTables", "InitRenderState(5)",
        "InitSaveDefaults", "SetCameraRotMatrix(1,0,-64,-256,256,0,0)",
        // The rest of the start.
        "InitAssetSystem", "ResetGraph(3)", "InitCdAudio", "SetDispMask(0)", "SetupDisplay240(0,0,0)",
        "RequestBootAssets"};
    EXPECT_EQ(g_loop.calls, expected);
    EXPECT_EQ(g_FrameSyncThreshold, 128);
    EXPECT_EQ(g_SceneId, 1);
    EXPECT_EQ(g_SceneTimer, 0);
    EXPECT_EQ(g_FrameCounter, 0);
}

// The 16 steps of a pass: the parity's context cleared and drawn from its
// last entry, table 0 before table 1, the phases named at their starts.
TEST_F(MainLoopTest, OnePassMakesTheSixteenStepsOnTheParitysContext)
{
    for (int32_t frame : {0, 1}) {
        SCOPED_TRACE(frame);
        zvtest::ResetLoopRecorder();
        g_FrameCounter = frame;
        g_loop.vsyncAnswers = {128};
        const std::string ctx = "ctx" + std::to_string(frame);
        EXPECT_EQ(MainLoopPass(), 0);
        const Calls expected = {
            "HoldWhilePaused",
            "Phase(service)", "ClearOTagR(" + ctx + ".ot0[0],704)", "ClearOTagR(" + ctx + ".ot1[0],704)",
            "TickCdAudio", "TickSequenceAudio", "ServiceAssetLoad", "AdvanceSaveHeaderCounter",
            "BeforeScene",
            "Phase(scene)", "UpdateFmv",
            "Phase(publish)", "AfterScene",
            "Phase(draw_sync)", "DrawSync(0)",
            "Phase(texture_swap)", "StepTrackTextureSwap",
            "Phase(presentation_snapshot)", "AfterTransfers",
            "Phase(wait)", "VSync(1)=128",
            "Phase(present_ot)", "VSync(0)",
            "TraceContext(5,0)",
            "PutDrawEnv(" + ctx + ")", "PutDispEnv(" + ctx + ")",
            "DrawOTag(" + ctx + ".ot0[703])", "DrawOTag(" + ctx + ".ot1[703])",
            "SampleAnalogPad", "ForceFeedback", "UpdatePadState",
            "Phase()",
            "ShouldExit"};
        EXPECT_EQ(g_loop.calls, expected);
        EXPECT_EQ(g_FrameCounter, frame + 1);
        EXPECT_EQ(g_FrameParity, frame);
        EXPECT_EQ(g_DrawBuffer, &g_FrameContexts[frame]);
        EXPECT_EQ(g_RenderState.currentOt, g_FrameContexts[frame].ot0);
        EXPECT_EQ(g_RenderState.primWrite, g_FrameContexts[frame].primitives);
    }
}

TEST_F(MainLoopTest, PassEndsTheLoopWhenThePortSaysStop)
{
    g_loop.shouldExit = 1;
    EXPECT_EQ(MainLoopPass(), 1);
    EXPECT_EQ(g_FrameCounter, 1); // counted before the port is asked
}

// Only the calls between the wait phase and the present.
Calls WaitCalls(const Calls &calls)
{
    Calls wait;
    bool inWait = false;
    for (const std::string &call : calls) {
        if (call == "Phase(present_ot)") {
            break;
        }
        if (inWait) {
            wait.push_back(call);
        }
        inWait = inWait || call == "Phase(wait)";
    }
    return wait;
}

// VSync(1) answers whole display frames x 256 since the last present; the
// wait asks until the threshold is reached, lets the port use the time and
// sleeps between looks that fall short. The threshold is read once.
TEST_F(MainLoopTest, WaitAsksVSyncUntilTheThresholdReadOnce)
{
    struct Case {
        const char *name;
        int32_t threshold;
        std::vector<int32_t> answers;
        int32_t thresholdDuringWait;
        Calls expected;
    };
    const Case cases[] = {
        {"128, already there", 128, {256}, -1, {"VSync(1)=256"}},
        {"128, one display frame", 128, {0, 0, 256}, -1,
         {"VSync(1)=0", "DuringWait(128)", "VSync(1)=0", "Sleep", "DuringWait(128)", "VSync(1)=256"}},
        {"384, two display frames", 384, {0, 256, 512}, -1,
         {"VSync(1)=0", "DuringWait(384)", "VSync(1)=256", "Sleep", "DuringWait(384)", "VSync(1)=512"}},
        {"384, 256 is not enough", 384, {256, 384}, -1, {"VSync(1)=256", "DuringWait(384)", "VSync(1)=384"}},
        {"a scene lowering the threshold mid-wait does not end it", 384, {0, 256, 512}, 128,
         {"VSync(1)=0", "DuringWait(384)", "VSync(1)=256", "Sleep", "DuringWait(384)", "VSync(1)=512"}},
        {"a scene raising it mid-wait does not prolong it", 128, {0, 256, 256}, 384,
         {"VSync(1)=0", "DuringWait(128)", "VSync(1)=256"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::ResetLoopRecorder();
        g_FrameSyncThreshold = c.threshold;
        g_loop.vsyncAnswers = c.answers;
        g_loop.thresholdDuringWait = c.thresholdDuringWait;
        MainLoopPass();
        EXPECT_EQ(WaitCalls(g_loop.calls), c.expected);
    }
}

} // namespace
