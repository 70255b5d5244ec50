// The presentation's cost per presented frame in a full race world: 4,096
// instances published twice, 48 of them car parts (twelve cars of four
// parts) and 100 moving objects that are matched between the worlds, the
// rest course objects blended in place. GameRenderWorldPresentation runs
// once per display frame, and the renderer copies the world it draws with
// RenderWorldSnapshotCopy; "frame_share" is each one's time over a 6.9 ms
// frame (144 Hz); the target is under 0.3 ms each, a share under 0.043.
#include "render/game_render_presentation.h"
#include "render/game_render_world.h"
#include "render/render_snapshot.h"

#include "game/race/race_state.h"
#include "game/scene/scene_state.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double kFrameSeconds = 1.0 / 144.0;
constexpr uint32_t kCars = 12;
constexpr uint32_t kCarParts = 4;
constexpr uint32_t kMovingObjects = 100;
constexpr uint8_t kPartNumbers[kCarParts] = {0, 2, 3, 4};

RenderInstance Placed(uint32_t id, uint32_t kind, float x)
{
    RenderInstance instance = {};
    instance.id = id;
    instance.kind = kind;
    instance.current.position = {x, 0.0f, 2.0f * x};
    instance.current.eulerDegrees = {0.0f, x, 0.0f};
    instance.current.scale = {0.25f, 0.25f, 0.25f};
    instance.previous = instance.current;
    instance.previous.position.x -= 1.0f;
    return instance;
}

// One logic frame of a full world; the cars listed in a different order
// each frame, as the drawing order changes.
void PublishFullWorld(int64_t frame)
{
    GameRenderWorldBeginFrame(frame);
    GameRenderWorldSetCamera((int32_t)frame * 40, 0, 0, 0, 0, 0);
    GameRenderWorldPublishCurrentCamera();
    RenderWorld *world = GameRenderWorldBuilding();
    const float step = (float)frame;
    for (uint32_t n = 0; n < kCars * kCarParts; n++) {
        const uint32_t car = (uint32_t)((n / kCarParts + (uint32_t)frame * 5) % kCars);
        RenderInstance part = Placed(car, car == kRenderIdPlayerCar ? kAssetKindModel : kAssetKindTrackModel1,
                                     100.0f * (float)car + step);
        part.part = kPartNumbers[n % kCarParts];
        RenderWorldSubmitMesh(world, &part);
    }
    for (uint32_t n = 0; n < kMovingObjects; n++) {
        RenderInstance object = Placed(kRenderIdMovingObject + n, kAssetKindCourse, 50.0f * (float)n + step);
        RenderWorldSubmitMesh(world, &object);
    }
    for (uint32_t n = 0; world->instanceCount < kGameRenderWorldInstanceCapacity; n++) {
        RenderInstance object = Placed(kRenderIdCourseObject + n, kAssetKindCourse, (float)n);
        RenderWorldSubmitMesh(world, &object);
    }
    GameRenderWorldEndFrame();
}

void SetUpRace(void)
{
    GameRenderWorldResetForTests();
    g_SceneId = 12;
    g_RacePhase = 2;
    g_FrameSyncThreshold = 384;
    PublishFullWorld(1);
    PublishFullWorld(2);
}

void BM_RenderPresentation(benchmark::State &state)
{
    SetUpRace();
    double total = 0;
    int64_t runs = 0;
    float fraction = 0.0f;
    for (auto _ : state) {
        fraction = fraction >= 1.0f ? 0.0f : fraction + 0.125f;
        const auto start = std::chrono::steady_clock::now();
        const RenderWorld *shown = GameRenderWorldPresentation(fraction);
        benchmark::DoNotOptimize(shown);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs++;
        if (shown->droppedCount != 0 || shown->instanceCount != kGameRenderWorldInstanceCapacity) {
            state.SkipWithError("the presentation refused the full world");
            break;
        }
    }
    state.counters["frame_share"] = runs > 0 ? total / (double)runs / kFrameSeconds : 0;
}
BENCHMARK(BM_RenderPresentation)->Unit(benchmark::kMicrosecond);

void BM_RenderSnapshotCopy(benchmark::State &state)
{
    SetUpRace();
    const RenderWorld *shown = GameRenderWorldPresentation(0.5f);
    RenderWorldSnapshot snapshot = {};
    RenderWorldSnapshotCopy(&snapshot, shown); // the array, once
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t copied = RenderWorldSnapshotCopy(&snapshot, shown);
        benchmark::DoNotOptimize(copied);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        runs++;
    }
    RenderWorldSnapshotRelease(&snapshot);
    state.counters["frame_share"] = runs > 0 ? total / (double)runs / kFrameSeconds : 0;
}
BENCHMARK(BM_RenderSnapshotCopy)->Unit(benchmark::kMicrosecond);

} // namespace
