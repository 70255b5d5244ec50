// The publisher's own cost per logic frame in a race: the frame's begin
// (the published world copied into the building one), the camera and
// mirror camera published and the end (the lamp levels of twelve car
// bodies found in a published world of 4,096 instances and stepped, the
// rotation); the instances' submission is left out of the time. "frame_share" is that time over the 16.7 ms frame; the
// target is below 0.2 ms a logic frame, a share under 0.012.
#include "render/game_render_world.h"

#include "game/camera/game_camera.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kCarBodies = 12;

void SubmitFullWorld(RenderWorld *world)
{
    RenderInstance instance = {};
    instance.kind = kAssetKindCourse;
    for (uint32_t n = 0; n + kCarBodies < kGameRenderWorldInstanceCapacity; n++) {
        instance.id = kRenderIdCourseObject + n;
        RenderWorldSubmitMesh(world, &instance);
    }
}

void SubmitCarBodies(RenderWorld *world)
{
    RenderInstance body = {};
    for (uint32_t id = 0; id < kCarBodies; id++) {
        body.id = id;
        body.kind = id == kRenderIdPlayerCar ? kAssetKindModel : kAssetKindTrackModel1;
        body.assetId = id == kRenderIdPlayerCar ? 10 : 88;
        body.subId = id == kRenderIdPlayerCar ? 0 : 5 * (id % 7);
        RenderWorldSubmitMesh(world, &body);
    }
}

void BM_PublisherRaceFrame(benchmark::State &state)
{
    GameRenderWorldResetForTests();
    g_SceneId = 12;
    g_RacePhase = 2;
    g_FrameSyncThreshold = 384;
    int64_t frame = 1;
    // Two full worlds published first, so the bodies are looked for among
    // 4,096 instances every frame.
    for (int32_t i = 0; i < 2; i++) {
        GameRenderWorldBeginFrame(frame++);
        SubmitFullWorld(GameRenderWorldBuilding());
        SubmitCarBodies(GameRenderWorldBuilding());
        GameRenderWorldEndFrame();
    }
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        g_Camera.x = (int32_t)(frame * 40);
        auto start = std::chrono::steady_clock::now();
        GameRenderWorldBeginFrame(frame++);
        GameRenderWorldSetCamera(g_Camera.x, g_Camera.y, g_Camera.z, g_Camera.pitch, g_Camera.yaw, g_Camera.roll);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The instance publications are not the publisher's own cost: the
        // course objects go in ahead of the cars, as they are published.
        SubmitFullWorld(GameRenderWorldBuilding());
        SubmitCarBodies(GameRenderWorldBuilding());
        start = std::chrono::steady_clock::now();
        GameRenderWorldPublishCurrentCamera();
        GameRenderWorldEndFrame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames++;
    }
    state.counters["ms_per_frame"] = frames > 0 ? total / (double)frames * 1e3 : 0;
    state.counters["frame_share"] = frames > 0 ? total / (double)frames / kFrameSeconds : 0;
}
BENCHMARK(BM_PublisherRaceFrame)->Unit(benchmark::kMicrosecond);

} // namespace
