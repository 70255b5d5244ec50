// The car-select screen's widgets on the processor: the turntable car from
// the asset builder's car model (and the builder's bank as the turntable
// base), the light burst at full level, the browse arrows, the plate, a
// cursor box and a hint caption. Each frame's thread CPU time, p50 and p99
// in microseconds and as a share of the 16,667 us frame at 60 Hz; the
// target is below 2%.
#include "bench/bench_stats.h"
#include "data/car_model.h"
#include "data/model_assets.h"
#include "game/car/car_tables.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/menu_views.h"
#include "game/menu/menu_widgets.h"
#include "game/menu/showroom_car.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "tesk/src/tesk/libgpu.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kFrames = 1000;
constexpr double kFrameBudgetUs = 1e6 / 60.0;

void CarSelectFrame(void)
{
    struct MenuWidgetState *widgets = MenuWidgetState();
    DrawMenuLightBurst(widgets, 8);
    DrawMenuCarView();
    DrawBrowseArrows(MenuBrowseArrows(), 1, 0, 1, 0);
    DrawTimeAttackPlate(widgets);
    DrawMenuCursorBox(40, 300, 120, 24, 0);
    DrawOptionHintBar(0);
}

} // namespace

static void BM_CarSelectWidgetsFrame(benchmark::State &state)
{
    std::vector<uint8_t> car = AssetBuildCarModelAsset(AssetBuildMinimalModelBank(), 3);
    if (InstallCarModelAsset(car.data(), car.size(), 0, 12, kModelOwnerUnknown) != 1 ||
        ActivateShowroomCarModel(0) != 1) {
        state.SkipWithError("the builder's car model was refused");
        return;
    }
    const ModelBank savedBase = g_ModelBanks[kModelBankSlotCarSelect];
    g_ModelBanks[kModelBankSlotCarSelect] = g_ModelBanks[0];
    CarSlotTable table{};
    CarSlotTable *savedTable = g_CarTable;
    g_CarTable = &table;
    ResetMenuCar();
    StartMenuCarRotation();
    g_MenuViewAngle = g_MenuViewAngleTarget = kMenuSpinCarWidth;
    g_CarSwapFromIndex = 12;
    g_CarSwapToIndex = -1;
    struct MenuWidgetState *widgets = MenuWidgetState();
    widgets->lightBurstLevel = kLightBurstLevelMax;
    widgets->plateLevel = kTimeAttackPlateLevelMax;
    widgets->plateDirection = 1;
    MenuBrowseArrows()->level = kBrowseArrowsLevelMax;

    std::vector<double> times;
    int64_t queued = 0;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kFrames; i++) {
            g_DrawBuffer = &g_FrameContexts[0];
            g_RenderState.currentOt = g_DrawBuffer->ot0;
            g_RenderState.primWrite = g_DrawBuffer->primitives;
            ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
            ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
            const double start = zvbench::ThreadCpuUs();
            CarSelectFrame();
            times.push_back(zvbench::ThreadCpuUs() - start);
            queued = g_RenderState.primWrite - g_DrawBuffer->primitives;
        }
    }
    const double p50 = zvbench::Percentile(times, 0.50), p99 = zvbench::Percentile(times, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["p50_share_pct"] = 100.0 * p50 / kFrameBudgetUs;
    state.counters["p99_share_pct"] = 100.0 * p99 / kFrameBudgetUs;
    state.counters["queued_bytes"] = (double)queued;

    g_ModelBanks[kModelBankSlotCarSelect] = savedBase;
    g_CarTable = savedTable;
    g_DrawBuffer = nullptr;
    ClearCarModelSlot(0);
}
BENCHMARK(BM_CarSelectWidgetsFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
