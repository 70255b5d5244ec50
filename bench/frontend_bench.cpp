// The front end's frames on the processor: the title with the main menu
// fully open (seven labels drawn from the font as runs of 1-pixel tiles,
// about 3,000 of them, under the logo), a menu-mode frame with the hint
// bar open, and course select's frame in grand prix (card, class and prize
// panel, arrows, rows, chrome script, light burst; the course preview's
// model bank is not loaded here). Each frame's thread CPU time, p50 and p99 in microseconds and
// as a share of the 16,667 us frame at 60 Hz; the target is below 3%.
#include "bench/bench_stats.h"
#include "bench/title_menu_kit.h"
#include "game/draw/draw_scripts.h"
#include "game/menu/course_select.h"
#include "game/menu/frontend.h"
#include "game/menu/menu_mode.h"
#include "game/menu/menu_runtime.h"
#include "game/menu/pad_state.h"
#include "game/race/race_state.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "tesk/src/tesk/libgpu.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kFrames = 1000;
constexpr double kFrameBudgetUs = 1e6 / 60.0;

// A frame context as the main loop leaves it before the scene runs.
void BeginFrame(void)
{
    g_DrawBuffer = &g_FrameContexts[0];
    g_RenderState.currentOt = g_DrawBuffer->ot0;
    g_RenderState.primWrite = g_DrawBuffer->primitives;
    ClearOTagR(g_DrawBuffer->ot0, kOrderingTableEntries);
    ClearOTagR(g_DrawBuffer->ot1, kOrderingTableEntries);
}

// Bytes of packets the frame queued (a tile is 16).
int64_t QueuedBytes(void)
{
    return g_RenderState.primWrite - g_DrawBuffer->primitives;
}

void TimeFrames(benchmark::State &state, void (*prepare)(void), void (*frame)(void))
{
    std::vector<double> times;
    int64_t queued = 0;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kFrames; i++) {
            prepare();
            BeginFrame();
            const double start = zvbench::ThreadCpuUs();
            frame();
            times.push_back(zvbench::ThreadCpuUs() - start);
            queued = QueuedBytes();
        }
    }
    const double p50 = zvbench::Percentile(times, 0.50), p99 = zvbench::Percentile(times, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["p50_share_pct"] = 100.0 * p50 / kFrameBudgetUs;
    state.counters["p99_share_pct"] = 100.0 * p99 / kFrameBudgetUs;
    state.counters["queued_bytes"] = (double)queued;
}

void PrepareMenu(void)
{
    g_SceneTimer = 100;
}

// Browsing, the panel fully in and the chrome script open: the frame draws
// everything and takes no input.
void PrepareCourseSelect(void)
{
    g_SceneTimer = 100;
    GameMenuBusy = 0;
    g_PadPressed = 0;
    g_PadHeld = 0;
}

} // namespace

static void BM_TitleFrameMenuOpen(benchmark::State &state)
{
    *MenuFrontend() = FrontendMenuState{};
    TimeFrames(state, zvbench::HoldTitleMenuOpen, UpdateFrontend);
    g_ExtraGrandPrixUnlocked = 0;
}
BENCHMARK(BM_TitleFrameMenuOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_MenuModeFrameHintBar(benchmark::State &state)
{
    if (!InitNativeGameData()) {
        state.SkipWithError("the draw scripts were refused");
        return;
    }
    MenuRuntimeReset();
    MenuRuntimeCurrent()->currentScreen = kMenuScreenEmpty;
    struct MenuWidgetState *widgets = MenuWidgetState();
    widgets->hintBarStep = 1;
    widgets->hintBarGlyphs = 1;
    g_MenuOverlayPattern = -1;
    TimeFrames(state, PrepareMenu, UpdateMenuMode);
    MenuRuntimeReset();
}
BENCHMARK(BM_MenuModeFrameHintBar)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_CourseSelectFrameGrandPrix(benchmark::State &state)
{
    if (!InitNativeGameData()) {
        state.SkipWithError("the draw scripts were refused");
        return;
    }
    MenuRuntimeReset();
    MenuRuntime *menu = MenuRuntimeCurrent();
    menu->currentScreen = kMenuScreenCourseSelect;
    menu->enteringScreen = kMenuScreenCourseSelect;
    menu->transitionLevel[kMenuScreenCourseSelect] = kCourseSelectFadeMax;
    CourseSelectState *courseSelect = MenuCourseSelect();
    courseSelect->shownPlace = 1;
    courseSelect->pendingPlace = -1;
    courseSelect->pendingCourse = -1;
    MenuWidgetState()->lightBurstLevel = 512;
    g_RaceSession.kind = kRaceKindProgress;
    g_GrandPrixMode = 1;
    g_GrandPrixClass = 2;
    g_CourseIndex = 1;
    TimeFrames(state, PrepareCourseSelect, UpdateMenuMode);
    g_GrandPrixMode = 0;
    g_GrandPrixClass = 0;
    g_CourseIndex = 0;
    MenuRuntimeReset();
}
BENCHMARK(BM_CourseSelectFrameGrandPrix)->Iterations(1)->Unit(benchmark::kMillisecond);
