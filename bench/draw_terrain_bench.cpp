// The terrain drawer's cost per frame: 64 cells of 64 faces, a quarter of
// them cut 4 × 4 (level 2) and 3 in 64 passing under the camera (rescued);
// and a frame of faces at level 6 that runs out of primitive buffer, where
// the stop must stay cheap. Faces per second and bytes queued are reported.
#include "data/track_pack.h"
#include "game/draw/draw_terrain.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "game/track/track_world.h"
#include "tools/asset_builder/terrain_builder.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

constexpr int32_t kCells = 64, kFacesPerCell = 64, kCellDepth = 2048, kCellSpacing = 320;

// One cell model: an 8 × 8 block of squares of the given size facing the
// camera, each on its own four vertices; faces whose index is 1 mod 4 (or
// all) take the level base, and faces 0, 21 and 42 are ground quads
// reaching from 32 units behind the camera to 64 in front of it.
AssetBytes BuildTerrain(int32_t size, uint8_t levelBase, bool allAtBase, std::vector<AssetVertex> *vertices)
{
    AssetTerrainGroup group{3, {}};
    for (int32_t f = 0; f < kFacesPerCell; f++) {
        const int32_t x = (f % 8 - 4) * size, y = (f / 8 - 4) * size;
        const uint16_t first = (uint16_t)vertices->size();
        if (f % 21 == 0) {
            // Corners 0 and 1 far, 2 and 3 near, as seen from above.
            const int16_t zs[4] = {(int16_t)(64 - kCellDepth), (int16_t)(64 - kCellDepth),
                                   (int16_t)(-32 - kCellDepth), (int16_t)(-32 - kCellDepth)};
            for (int32_t k = 0; k < 4; k++) {
                vertices->push_back({(int16_t)(x + (k & 1) * size), 40, zs[k]});
            }
        } else {
            for (int32_t k = 0; k < 4; k++) {
                vertices->push_back({(int16_t)(x + (k & 1) * size), (int16_t)(y + (k >> 1) * size), 0});
            }
        }
        AssetTerrainFace face;
        for (uint16_t k = 0; k < 4; k++) {
            face.vertices[k] = (uint16_t)(first + k);
        }
        const uint8_t uv[8] = {0, 0, 63, 0, 0, 63, 63, 63};
        memcpy(face.uv, uv, sizeof(uv));
        face.clut = 0x7F40;
        face.page = 0x1F;
        const bool cut = allAtBase || f % 4 == 1;
        face.columnBase = face.rowBase = cut ? levelBase : 0;
        face.seam = 0x48404040;
        group.faces.push_back(face);
    }
    return AssetBuildTerrain({{group}}, *vertices);
}

struct BenchTerrain {
    AssetBytes block;
    std::vector<TerrainCellDraw> cells;
};

BenchTerrain SetUpTerrain(int32_t size, uint8_t levelBase, bool allAtBase)
{
    BenchTerrain terrain;
    std::vector<AssetVertex> vertices;
    terrain.block = BuildTerrain(size, levelBase, allAtBase, &vertices);
    if (!InstallTerrainCellData(terrain.block.data(), terrain.block.size())) {
        fprintf(stderr, "terrain bench: the built block was refused\n");
    }
    for (int32_t c = 0; c < kCells; c++) {
        terrain.cells.push_back({(c % 8 - 4) * kCellSpacing, (c / 8 - 4) * kCellSpacing, kCellDepth, 0});
    }
    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(256);
    g_DrawBuffer = &g_FrameContexts[0];
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    g_RenderState.screen = {0, 0, 320, 240};
    g_RenderState.modelDepthShift = kModelDepthShiftWorld;
    g_RenderState.courseDepthShift = kCourseDepthShift;
    g_RenderState.secondDepthShift = kCourseDepthShift;
    g_RenderState.mirrorFlag = 0;
    GteMatrix identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
    g_RenderState.cameraMatrix = identity;
    SetRotMatrix(&identity); // the cells are placed under the loaded rotation
    return terrain;
}

void RunFrames(benchmark::State &state, const BenchTerrain &terrain)
{
    int64_t bytes = 0;
    for (auto _ : state) {
        memset(g_DrawBuffer->ot0, 0, sizeof(g_DrawBuffer->ot0));
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        SubmitTerrainCells(terrain.cells.data(), kCells);
        bytes = g_RenderState.primWrite - g_DrawBuffer->primitives;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kCells * kFacesPerCell);
    state.counters["bytes_queued"] = (double)bytes;
    g_TerrainCellCount = 0;
    memset(g_NativeTerrainCells, 0, sizeof(g_NativeTerrainCells));
    g_RenderState.terrainCells = nullptr;
    g_RenderState.terrainVertices = nullptr;
}

// Faces of 40 units (5 pixels) at mean depth 512: subdivision depth 0, so
// base 2 is level 2.
void BM_TerrainCells_64x64(benchmark::State &state)
{
    const BenchTerrain terrain = SetUpTerrain(40, 2, false);
    RunFrames(state, terrain);
}
BENCHMARK(BM_TerrainCells_64x64);

// Every face at level 6, 64 pixels a side, so each of its 4,096 cells is
// a pixel and queued: the buffer runs out after a few dozen faces and the
// rest of the frame is skipped. The refusal is reported once, in the first
// frame.
void BM_TerrainCells_Level6UntilExhausted(benchmark::State &state)
{
    const BenchTerrain terrain = SetUpTerrain(512, 6, true);
    g_FrameCounter = 0x7000000;
    RunFrames(state, terrain);
}
BENCHMARK(BM_TerrainCells_Level6UntilExhausted);

} // namespace
