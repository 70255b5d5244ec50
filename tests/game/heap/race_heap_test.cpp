// A few hundred race frames on the software GPU driver, each drawn, submitted
// and presented as the main loop does it, must not keep faulting in fresh
// pages once the first frames have run: the heap keeps what a frame freed.
// With the C library trimming its heap after every frame (TESK_KEEP_HEAP=0)
// the same 300 frames fault in about 280,000 pages; kept, about 1,100.
#include "game/race/race_scene.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/track/track_model.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libgpu.h"
#include "tests/game/gpu/frame_draw.h"
#include "tests/game/gpu/oval_race.h"
#include "tests/gpu/gpu_test_kit.h"

#include <sys/resource.h>

namespace {

using namespace zvgame;
using namespace zvgpu;

// The first frames build the driver's pipelines and caches; after them a
// frame may touch a few new pages (a grown list, a new stack page), not the
// thousand a trimmed heap costs.
constexpr int32_t kWarmUpFrames = 60;
constexpr int32_t kMeasuredFrames = 300;
constexpr long kFaultsPerFrame = 10;

long MinorFaults(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void RunRaceFrames(int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        FrameContext &context = BeginFrame(g_SceneTimer & 1);
        UpdateRaceScene();
        PutDrawEnv(&context.draw);
        PutDispEnv(&context.disp);
        DrawOTag(&context.ot0[kOrderingTableLast]);
        DrawOTag(&context.ot1[kOrderingTableLast]);
        DrawSync(0);
        VSync(0);
    }
}

TEST_F(GpuTest, RaceFramesStopFaultingInPagesAfterTheFirstFrames)
{
    ASSERT_EQ(Tesk_VideoSetVsyncMode(3), 0);
    ASSERT_TRUE(EnterBuilderOvalRace());
    RunRaceFrames(kWarmUpFrames);
    const long before = MinorFaults();
    RunRaceFrames(kMeasuredFrames);
    const long faults = MinorFaults() - before;
    EXPECT_LE(faults, kMeasuredFrames * kFaultsPerFrame) << faults << " minor page faults in " << kMeasuredFrames
                                                         << " frames";
    ASSERT_EQ(Tesk_VideoSetVsyncMode(0), 0);
    EndFrame();
    UninstallTrackData();
}

} // namespace
