// The boot logo frame by frame: the still, the fade in, the hold, the fade
// out and the movie start, with the display calls of each frame.
#include "tests/game/loop/loop_recorder.h"

#include "game/menu/pad_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_runtime.h"
#include "game/scene/scene_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvtest::g_loop;
using Calls = std::vector<std::string>;

struct Frame {
    int32_t phase, timer, holdCount;
    Calls calls;
};

// Runs the boot scene from its first dispatch for the given number of frames.
std::vector<Frame> RunBootLogo(int frames)
{
    SceneRuntimeReset();
    zvtest::ResetLoopRecorder();
    g_SceneId = 1;
    g_DrawBuffer = &g_FrameContexts[0];
    g_RenderState.primWrite = g_FrameContexts[0].primitives;
    g_PadHeld = 0;
    std::vector<Frame> run;
    for (int f = 0; f < frames && g_SceneId == 1; f++) {
        g_loop.calls.clear();
        DispatchCurrentScene();
        const BootLogoState *logo = SceneRuntimeBootLogo();
        run.push_back({logo->phase, g_SceneTimer, logo->holdCount, g_loop.calls});
    }
    return run;
}

const Calls kLogo = {
    "Sprite(ctx0.ot0[0])(100,236,124,24,128,0,16279,L)", "Sprite(ctx0.ot0[0])(220,196,8,16,0,32,16343,L)",
    "Sprite(ctx0.ot0[0])(100,196,120,32,0,0,16343,L)", "DrawMode(ctx0.ot0[0])(5)"};

// The logo's calls at level, then the display switched on when asked.
Calls Logo(int32_t level, bool displayOn)
{
    Calls calls;
    for (std::string call : kLogo) {
        const size_t at = call.find(",L)");
        if (at != std::string::npos) {
            call.replace(at, 3, "," + std::to_string(level) + ")");
        }
        calls.push_back(call);
    }
    if (displayOn) {
        calls.push_back("SetDispMask(1)");
    }
    return calls;
}

// Worked by hand: 111 frames of the still (display on from the 11th), the
// switch to 480 lines, the fade in by 8 to 256, the hold until 150 frames
// have passed since the logo began, the fade out by 8 and the movie on the
// 21st frame of phase 3.
TEST(BootLogo, TimelineFromStillToMovie)
{
    struct Row {
        int frame;
        int32_t phase, timer;
        Calls calls;
    };
    const Row rows[] = {
        {0, 0, 0, {"DrawEndingStill"}},
        {9, 0, 0, {"DrawEndingStill"}},
        {10, 0, 0, {"SetDispMask(1)", "DrawEndingStill"}},
        {109, 0, 0, {"SetDispMask(1)", "DrawEndingStill"}},
        {110, 0, 0, {"SetDispMask(0)", "SetupDisplay480(0,0,0)"}},
        {111, 0, 8, Logo(8, false)},
        {112, 0, 16, Logo(16, true)},
        {141, 0, 248, Logo(248, true)},
        {142, 0, 256, Logo(255, true)},
        {143, 1, 256, Logo(255, true)},
        {259, 1, 256, Logo(255, true)},
        {260, 2, 256, Logo(255, true)},
        {261, 2, 248, Logo(248, true)},
        {290, 2, 16, Logo(16, true)},
        {291, 2, 8, Logo(8, false)},
        {292, 3, 0, {"SetupDisplay240(0,0,0)"}},
        {293, 3, 1, {}},
        {312, 3, 20, {}},
        {313, 3, 21, {"BeginIntroFmv(3)"}},
    };
    const std::vector<Frame> run = RunBootLogo(400);
    ASSERT_EQ(run.size(), 314u); // the movie scene follows frame 313
    for (const Row &row : rows) {
        SCOPED_TRACE(row.frame);
        EXPECT_EQ(run[row.frame].phase, row.phase);
        EXPECT_EQ(run[row.frame].timer, row.timer);
        EXPECT_EQ(run[row.frame].calls, row.calls);
    }
    for (const Frame &frame : run) {
        EXPECT_GE(frame.timer, 0);
        EXPECT_LE(frame.timer, 256);
    }
}

// A held button skips the hold only once the boot load has completed.
TEST(BootLogo, HeldButtonSkipsOnlyAfterTheLoadCompleted)
{
    struct Case {
        int loadComplete;
        uint16_t held;
        bool skipped;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 0x0040, false}, {1, 0x0040, true}, {1, 0x0800, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.loadComplete) + " " + std::to_string(c.held));
        // Up to frame 150, in the hold phase, nothing held.
        RunBootLogo(150);
        const BootLogoState *logo = SceneRuntimeBootLogo();
        ASSERT_EQ(logo->phase, 1);
        ASSERT_EQ(logo->holdCount, 111); // 39 frames of the logo so far
        g_loop.loadComplete = c.loadComplete;
        g_PadHeld = c.held;
        DispatchCurrentScene();
        EXPECT_EQ(logo->phase, c.skipped ? 2 : 1);
        EXPECT_EQ(logo->holdCount, c.skipped ? 0 : 110);
        EXPECT_EQ(g_SceneTimer, 256);
    }
}

// The still's frames do not count against the hold, and a phase value the
// logo does not know starts the fade again.
TEST(BootLogo, UnknownPhaseRestartsTheFade)
{
    RunBootLogo(150);
    BootLogoState *logo = SceneRuntimeBootLogo();
    logo->phase = 7;
    g_loop.calls.clear();
    DispatchCurrentScene();
    EXPECT_EQ(logo->phase, 0);
    EXPECT_EQ(g_SceneTimer, 0);
    EXPECT_EQ(g_loop.calls, Logo(0, false));
    logo->phase = -1;
    g_SceneTimer = 40;
    g_loop.calls.clear();
    DispatchCurrentScene();
    EXPECT_EQ(logo->phase, -1);
    EXPECT_EQ(g_SceneTimer, 40);
    EXPECT_EQ(g_loop.calls, Logo(40, true));
}

} // namespace
