// One race frame of every scenery kind on the builder's oval, with all its
// course and bank models present and every cell seen: the course scenery of
// course type T (boards, spinners, shuttles, static and high-class
// objects), the start-grid object during the countdown and the scripted
// route, flyby and path, each updated and drawn, in a class that shows
// them all. "frame_share" is the time per frame over the 16.7 ms frame
// (the target is under 0.02).
#include "data/model_assets.h"
#include "data/track_pack.h"
#include "game/camera/game_camera.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scenery/scenery.h"
#include "game/track/track_model.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"
#include "render/game_render_world.h"
#include "tools/asset_builder/track_oval_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdint.h>
#include <string.h>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kCountdownFrame = 120; // the start-grid object is moving

void SetUpScenery(int32_t courseType)
{
    static const TrackOvalBuilt s_oval = TrackOvalBuild(TrackOvalSpec{});
    InstallTrackRuntimeAssetPack(s_oval.pack.bytes.data(), s_oval.pack.bytes.size(), 120, 1);
    InitGeom();
    SetupDisplay240(0, 0, 0);
    InitRenderState(kModelDepthShiftWorld);
    g_RenderState.courseModels = g_NativeCourseModels;
    for (uint32_t &row : g_MainVisibleCellMask) {
        row = 0xFFFFFFFFu;
    }
    g_Camera = GameCamera{};
    g_Camera.x = 44146, g_Camera.y = 6002, g_Camera.z = 12288, g_Camera.yaw = 3008;
    g_CourseIndex = courseType;
    g_GrandPrixMode = 1;
    g_GrandPrixClass = 4;
    g_RacePhase = 1;
    g_LapCount = 3;
    g_FrameParity = 0;
    g_DrawBuffer = &g_FrameContexts[0];
    SeedRouteScenery();
    SeedFlybyScenery();
    InitPathScenery();
    InitShuttleScenery();
}

void TearDownScenery(void)
{
    UninstallTrackData();
    g_RenderState.courseModels = nullptr;
    g_CourseIndex = 0;
    g_GrandPrixMode = 0;
    g_GrandPrixClass = 0;
    g_RacePhase = 0;
    g_LapCount = 0;
    g_DrawBuffer = nullptr;
}

void BM_SceneryFrame(benchmark::State &state)
{
    const int32_t courseType = (int32_t)state.range(0);
    SetUpScenery(courseType);
    FrameContext &context = *g_DrawBuffer;
    int32_t timer = 1;
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // The render world's frame around it is the publisher's cost.
        GameRenderWorldBeginFrame(timer);
        const auto start = std::chrono::steady_clock::now();
        memset(context.ot0, 0, sizeof(context.ot0));
        g_RenderState.currentOt = context.ot0;
        g_RenderState.primWrite = context.primitives;
        SetCameraRotMatrix(&g_RenderState, &g_Camera);
        if (g_FlybyScenery.active == 0) {
            g_FlybyScenery.active = 1; // keep the flyby running
        }
        DrawStartGridScenery(kCountdownFrame + (timer & 63));
        DrawScriptedScenery(1);
        DrawCourseScenery(courseType, timer, 1);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        GameRenderWorldEndFrame();
        frames++;
        timer++;
        benchmark::DoNotOptimize(g_RenderState.primWrite);
    }
    TearDownScenery();
    state.counters["frame_share"] = frames > 0 ? total / (double)frames / kFrameSeconds : 0;
}
BENCHMARK(BM_SceneryFrame)->DenseRange(0, 3)->ArgNames({"course_type"});

} // namespace
