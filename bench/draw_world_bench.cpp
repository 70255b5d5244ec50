// A race-like world frame: the visible-cell scan over 64 cells, 300 course
// objects of 8 faces in the cells around the camera and the sky, with the
// rear-view mirror off and on. The mirror run reports the mirror's share of
// the frame ("mirror_share") and both report the bytes queued. Terrain and
// car drawing are stand-ins here until they land, so their own cost is not
// in these numbers.
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/draw/draw_world.h"
#include "game/math/game_math.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/env_script.h"
#include "game/track/track_world.h"
#include "game/track/visible_cells.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdint.h>
#include <string.h>
#include <vector>

namespace {

constexpr int32_t kObjects = 300;
constexpr int32_t kFaces = 8;
// 16 * 2048 + 1024 = 33792 is the x and z both the camera and the object lattice are centred on.
constexpr int32_t kCentre = 16 * 2048 + 1024;

// Owns the bytes that the globals set in SetUpRace point into. row points into vertices and faces,
// so WorldData must not move or change size afterwards.
struct WorldData {
    std::vector<uint8_t> grid, visibility, vertices, faces, objects;
    NativeCourseModel row{};
};

// Every cell seen by group 0 with a cell model; a course model of eight flat
// squares in a ring; 300 objects on a 20 x 15 lattice around the camera.
WorldData &World(void)
{
    // The static is built once, and a non-empty grid marks it as built.
    static WorldData world;
    if (!world.grid.empty()) {
        return world;
    }
    // 1024 grid entries of 16-bit value 1, then 1024 visibility words of 1.
    for (int32_t cell = 0; cell < 1024; cell++) {
        AssetAppend16(world.grid, 1);
    }
    for (int32_t cell = 0; cell < 1024; cell++) {
        AssetAppend32(world.visibility, 1);
    }
    for (int32_t f = 0; f < kFaces; f++) {
        // Four squares a row, 300 units apart: face 0 is centred at (-450, -300) and face 5 at
        // (-150, 0).
        const int32_t cx = (f % 4) * 300 - 450, cy = (f / 4) * 300 - 300;
        const int32_t xs[4] = {cx - 100, cx + 100, cx - 100, cx + 100}, ys[4] = {cy - 100, cy - 100, cy + 100, cy + 100};
        for (int32_t k = 0; k < 4; k++) {
            AssetAppend16(world.vertices, (uint16_t)xs[k]);
            AssetAppend16(world.vertices, (uint16_t)ys[k]);
            AssetAppend32(world.vertices, 0);
        }
    }
    // The face count is in the upper 16 bits; the type in the lower 16 is 0.
    AssetAppend32(world.faces, (uint32_t)kFaces << 16);
    for (int32_t f = 0; f < kFaces; f++) {
        for (int32_t k = 0; k < 4; k++) {
            AssetAppend16(world.faces, (uint32_t)(f * 4 + k));
        }
        // After its four indices, each face has the word 0x00406080 and a zero word.
        AssetAppend32(world.faces, 0x00406080);
        AssetAppend32(world.faces, 0);
    }
    AssetAppend32(world.faces, 0);
    // 8 bytes per vertex give 32 vertices here.
    world.row = {world.vertices.data(), (uint32_t)(world.vertices.size() / 8), world.faces.data()};
    for (int32_t i = 0; i < kObjects; i++) {
        // x steps by 600 from kCentre-6000 to kCentre+5400 over 20 columns. z steps by 1500 from
        // kCentre-7500 to kCentre+13500 over 15 rows.
        const int32_t x = kCentre + ((i % 20) - 10) * 600, z = kCentre + ((i / 20) - 5) * 1500;
        AssetAppend16(world.objects, 0);
        // (i*97)&0xFFF varies this 12-bit field per object, and i&5 in the last word takes only 0,
        // 1, 4 or 5.
        AssetAppend16(world.objects, (uint32_t)(i * 97) & 0xFFF);
        AssetAppend32(world.objects, (uint32_t)x);
        AssetAppend32(world.objects, 0);
        AssetAppend32(world.objects, (uint32_t)z);
        AssetAppend32(world.objects, (uint32_t)(i & 5));
    }
    return world;
}

// Must run before any draw call in BM_WorldFrame, because the drawers read the grid, visibility,
// object and model pointers set here. TearDownRace clears them afterwards.
void SetUpRace(void)
{
    WorldData &world = World();
    g_TerrainCellGrid = world.grid.data();
    g_CellVisibilityTable = world.visibility.data();
    g_CourseObjects = world.objects.data();
    g_CourseObjectCount = kObjects;
    g_RenderState.courseModels = &world.row;
    g_CourseModelCount = 1;
    g_SkyRowBase = 0;
    InitGeom();
    SetupDisplay240(0, 0, 0);
    InitRenderState(kModelDepthShiftWorld);
    g_Camera = GameCamera{};
    // The camera sits at the lattice centre, 256 units up on negative y, turned by yaw 40.
    g_Camera.x = kCentre, g_Camera.y = -256, g_Camera.z = kCentre, g_Camera.yaw = 40;
    g_GrandPrixMode = 1;
    g_RacePhase = 2;
    ResetMirrorState();
    g_MirrorPanelY = kMirrorPanelShown;
    g_FrameParity = 0;
    // Every frame is queued into context 0.
    g_DrawBuffer = &g_FrameContexts[0];
}

void TearDownRace(void)
{
    g_TerrainCellGrid = nullptr;
    g_CellVisibilityTable = nullptr;
    g_CourseObjects = nullptr;
    g_CourseObjectCount = 0;
    g_RenderState.courseModels = nullptr;
    g_CourseModelCount = 0;
    g_GrandPrixMode = 0;
    g_RacePhase = 0;
    g_DrawBuffer = nullptr;
}

void BM_WorldFrame(benchmark::State &state)
{
    const bool mirror = state.range(0) != 0;
    SetUpRace();
    FrameContext &context = *g_DrawBuffer;
    int64_t bytes = 0;
    double total = 0, inMirror = 0;
    for (auto _ : state) {
        // steady_clock splits each iteration into main view and mirror, which the benchmark's own
        // timing of the whole loop cannot do.
        const auto start = std::chrono::steady_clock::now();
        // Both ordering tables are cleared and primWrite is rewound each frame, so every frame
        // starts from an empty buffer.
        memset(context.ot0, 0, sizeof(context.ot0));
        memset(context.ot1, 0, sizeof(context.ot1));
        g_RenderState.currentOt = context.ot0;
        g_RenderState.primWrite = context.primitives;
        SetCameraRotMatrix(&g_RenderState, &g_Camera);
        DrawSkyBackground(&g_Camera);
        DrawTerrainCells(&g_Camera);
        DrawCourseObjects();
        // Everything before this mark is the main view: sky, terrain and course objects.
        const auto middle = std::chrono::steady_clock::now();
        if (mirror) {
            DrawRearViewMirror(&g_Camera, 400);
        }
        const auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(end - start).count();
        // inMirror spans only the mirror call; with the mirror off it measures an almost empty
        // span and is never reported.
        inMirror += std::chrono::duration<double>(end - middle).count();
        // With the mirror on, the count includes its primitives.
        bytes = g_RenderState.primWrite - context.primitives;
        benchmark::DoNotOptimize(bytes);
    }
    TearDownRace();
    state.counters["bytes_queued"] = (double)bytes;
    if (mirror && total > 0) {
        // For example, 0.2 s of mirror time in 1 s in total gives 0.2.
        state.counters["mirror_share"] = inMirror / total;
    }
}
// Arg 0 runs without the mirror and Arg 1 with it.
BENCHMARK(BM_WorldFrame)->Arg(0)->Arg(1)->ArgNames({"mirror"});

} // namespace
