// The instance publications of one race frame after the scene: 500 course
// objects, a full 32 x 32 terrain grid (each cell through the region
// test), the player's car and eleven rivals republished near (twelve car
// assemblies of five parts), and the mirror's instances dropped.
// "frame_share" is that time over the 16.7 ms frame; the target is below
// 0.3 ms a logic frame, a share under 0.018.
#include "render/game_render_world.h"

#include "data/car_model.h"
#include "data/le_read.h"
#include "game/camera/game_camera.h"
#include "game/car/car_state.h"
#include "game/data/game_data.h"
#include "game/race/race_state.h"
#include "game/scene/scene_state.h"
#include "game/track/track_world.h"
#include "tools/asset_builder/track_car_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string.h>
#include <vector>

namespace {

// The frame is 1/60 s, so "frame_share" is the mean timed seconds over about 16.67 ms; 0.3 ms
// gives 0.3 / 16.67, about 0.018.
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kGrid = 32;
constexpr int32_t kCourseObjects = 500;

// Owns the byte blocks that UseTrack points the globals at, so it must outlive that installation;
// the benchmark uninstalls before the Track leaves scope.
struct Track {
    std::vector<uint8_t> grid, masks, objects, renderTable;
};

void BuildTrack(Track *t)
{
    // Two little-endian bytes per cell, 1,024 cells, each holding its index modulo 900, so cell
    // 901 holds 1.
    t->grid.assign((size_t)kGrid * kGrid * 2, 0);
    for (int32_t i = 0; i < kGrid * kGrid; i++) {
        LeWrite16(&t->grid[(size_t)i * 2], (uint32_t)(i % 900));
    }
    // Four bytes per cell, every bit set.
    t->masks.assign((size_t)kGrid * kGrid * 4, 0xFF);
    // Twenty-byte records: two 16-bit fields, then four 32-bit fields at offsets 4, 8, 12 and 16.
    // Object 250 gets 10, 9250, 32750, -50 as two's complement, 24250 and 2.
    t->objects.assign((size_t)kCourseObjects * 20, 0);
    for (int32_t i = 0; i < kCourseObjects; i++) {
        uint8_t *at = &t->objects[(size_t)i * 20];
        LeWrite16(at, (uint32_t)(i % 60));
        LeWrite16(at + 2, (uint32_t)(i * 37));
        LeWrite32(at + 4, (uint32_t)(i * 131 % 65536));
        LeWrite32(at + 8, (uint32_t)-(i % 200));
        LeWrite32(at + 12, (uint32_t)(i * 97 % 65536));
        LeWrite32(at + 16, (uint32_t)(i & 3));
    }
    TrackCarRow rows[kTrackCarRenderRows];
    for (int32_t e = 0; e < kTrackCarRenderRows; e++) {
        rows[e] = TrackCarRowDefault(e);
    }
    // Each render row starts from its default before the table is built from all
    // kTrackCarRenderRows rows.
    t->renderTable = TrackBuildCarRenderTable(rows);
}

// The track's blocks installed, or none.
void UseTrack(const Track *t)
{
    // A null track clears every pointer and sets the count to zero, so no global is left pointing
    // into a destroyed Track.
    g_TerrainCellGrid = t ? t->grid.data() : nullptr;
    g_CellVisibilityTable = t ? t->masks.data() : nullptr;
    g_CourseObjects = t ? t->objects.data() : nullptr;
    g_CourseObjectCount = t ? kCourseObjects : 0;
    g_TrackRenderTable = t ? t->renderTable.data() : nullptr;
}

void PlaceCars(void)
{
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState &car = g_Cars[i];
        // Each rival is zeroed first, so every field not set below stays zero.
        memset(&car, 0, sizeof(car));
        car.route = 0;
        car.rival.placed = 1;
        car.model = (int16_t)(i % kCarModelEntryCount);
        // Rivals stand 400 apart along x, so rival 3 is at x 2200; models cycle modulo
        // kCarModelEntryCount.
        car.x = 1000 + 400 * i, car.y = car.previousY = -50, car.z = 3000;
        car.heading = 300 * i, car.pitch = 20, car.roll = -10, car.wheelSpin = 100 * i, car.wheelAngle = 40;
    }
    g_PlayerCar = CarState{};
    g_PlayerCar.x = 800, g_PlayerCar.z = 2000, g_PlayerCar.player.tires = 2;
}

void BM_InstancePublication(benchmark::State &state)
{
    Track track;
    BuildTrack(&track);
    CarModelAsset asset{};
    // Four 16-bit values copied into the asset's header; the asset lives on this stack frame and
    // is unhooked before return.
    const int16_t header[4] = {300, 20, 500, 16};
    memcpy(asset.header, header, sizeof(header));
    // Reset before the globals are set so no earlier benchmark's worlds remain.
    GameRenderWorldResetForTests();
    g_SceneId = 12;
    g_GrandPrixMode = 1;
    g_RacePhase = 2;
    g_FrameSyncThreshold = 384;
    g_Camera = GameCamera{};
    g_Camera.x = 16000, g_Camera.z = 16000;
    UseTrack(&track);
    g_CarModelAsset = &asset;
    PlaceCars();
    double total = 0;
    int64_t frames = 0, instances = 0;
    int64_t frame = 1;
    for (auto _ : state) {
        GameRenderWorldBeginFrame(frame++);
        GameRenderWorldPublishCurrentCamera();
        // Only the five publication calls are timed into total; the frame's begin, camera
        // publication and end are outside it.
        const auto start = std::chrono::steady_clock::now();
        GameRenderWorldSubmitPlayerCar(&g_PlayerCar, 0, 0);
        GameRenderWorldPublishCourseObjects();
        GameRenderWorldPublishTerrainGrid();
        GameRenderWorldPublishRaceCars();
        GameRenderWorldDiscardLegacyMirror();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Read from the building world before EndFrame; the last iteration's count is the one
        // reported.
        instances = GameRenderWorldBuilding()->instanceCount;
        GameRenderWorldEndFrame();
        frames++;
    }
    // Uninstalled while the track still exists, before it is destroyed at scope end.
    UseTrack(nullptr);
    g_CarModelAsset = nullptr;
    GameRenderWorldResetForTests();
    state.counters["instances"] = (double)instances;
    // Mean seconds per frame times 1,000; zero frames gives 0 instead of dividing by zero.
    state.counters["ms_per_frame"] = frames > 0 ? total / (double)frames * 1e3 : 0;
    state.counters["frame_share"] = frames > 0 ? total / (double)frames / kFrameSeconds : 0;
}
BENCHMARK(BM_InstancePublication)->Unit(benchmark::kMicrosecond);

} // namespace
