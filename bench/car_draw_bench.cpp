// Car drawing's cost: DrawCars with all eleven rivals close to the camera,
// each assembled from six submitted models (the builder's track bank of
// car bodies); time per frame, cars per second and bytes queued per frame.
#include "data/model_assets.h"
#include "game/camera/game_camera.h"
#include "game/car/car_draw.h"
#include "game/car/car_state.h"
#include "game/math/game_math.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/track/track_world.h"
#include "tools/asset_builder/track_car_builder.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>
#include <vector>

namespace {

void BM_DrawCars_ElevenClose(benchmark::State &state)
{
    static const AssetBytes s_bank = TrackBuildCarBank(TrackCarBankDefault(true));
    TrackCarRow rows[kTrackCarRenderRows];
    for (int32_t e = 0; e < kTrackCarRenderRows; e++) {
        rows[e] = TrackCarRowDefault(e);
    }
    static const std::vector<uint8_t> s_table = TrackBuildCarRenderTable(rows);
    RegisterModelBank(s_bank.data(), s_bank.size(), kModelBankSlotTrackPrimary, kModelOwnerUnknown);
    const uint8_t *const savedTable = g_TrackRenderTable;
    g_TrackRenderTable = s_table.data();

    InitGeom();
    SetGeomOffset(160, 120);
    SetGeomScreen(320);
    g_DrawBuffer = &g_FrameContexts[0];
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    g_RenderState.screen = {0, 0, 320, 240};
    g_RenderState.modelDepthShift = kModelDepthShiftWorld;
    g_RenderState.mirrorFlag = 0;
    g_MirrorMode = 0;
    // Looking down at 45 degrees at a row of cars 2,000 units ahead, all
    // closer than 3,328 (Manhattan).
    g_Camera = {};
    g_Camera.y = -2000;
    g_Camera.pitch = 512;
    SetCameraRotMatrix(&g_RenderState, &g_Camera);
    for (int32_t i = 0; i < kRivalCarCount; i++) {
        CarState &car = g_Cars[i];
        memset(&car, 0, sizeof(car));
        car.rival.placed = 1;
        car.model = (int16_t)i;
        car.x = (i - 5) * 100;
        car.z = 2000 + 100 * (i % 3);
        car.heading = car.previousHeading = 2048 + 64 * i;
        car.wheelAngle = 40 * i;
        car.wheelSpin = 300 * i;
    }

    int64_t bytes = 0;
    for (auto _ : state) {
        memset(g_DrawBuffer->ot0, 0, sizeof(g_DrawBuffer->ot0));
        g_RenderState.primWrite = g_DrawBuffer->primitives;
        DrawCars();
        bytes = g_RenderState.primWrite - g_DrawBuffer->primitives;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRivalCarCount);
    state.counters["bytes_queued"] = (double)bytes;

    memset(g_Cars, 0, sizeof(g_Cars));
    g_TrackRenderTable = savedTable;
    ClearModelBank(kModelBankSlotTrackPrimary);
    g_DrawBuffer = nullptr;
    g_RenderState.primWrite = nullptr;
    g_RenderState.currentOt = nullptr;
}
BENCHMARK(BM_DrawCars_ElevenClose);

} // namespace
