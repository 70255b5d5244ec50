// 1,000 passes of the game's main loop with a scene that queues a menu-sized
// frame (3,000 2D primitives) or nothing, through the real port hooks, the SDK and its
// pacing: the time of each frame phase (p50 and p99, in microseconds, beside
// the 16,667 us frame at 60 Hz) and the processor time spent in the wait per
// pass (the empty frame shows the wait on its own), and what the GPU backend
// did per pass: batches flushed (and their triangles) and dropped, render
// passes, sample-copy refreshes, uploads and their bytes, upload buffers
// mapped and cycled, submissions and waits for the GPU. With DISPLAY set the
// frame is drawn on the GPU without a window; without it the SDK drops the
// drawing and still paces.
#include "bench/bench_stats.h"
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/main_loop.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "port/timing_control.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kPasses = 1000;
constexpr int kBenchScene = 39; // an empty slot

struct PhaseClock {
    std::string current;
    double wallStart = 0.0;
    double cpuStart = 0.0;
    std::map<std::string, std::vector<double>> wall; // per pass, microseconds
    std::map<std::string, double> cpu;               // summed, microseconds
};

PhaseClock s_clock;

// A menu-sized frame: 16 x 16 sprites over the screen in entry 0, a
// draw-mode packet after every ninth.
void QueueMenuFrame(int sprites)
{
    PacketTag *entry = &g_DrawBuffer->ot0[0];
    uint8_t *at = g_RenderState.primWrite;
    for (int i = 0; i < sprites; i++) {
        at = GameQueueShadedSprite(entry, at, (i * 16) % 320, (i / 20) % 15 * 16, 16, 16, (i * 8) & 0xF0, 0, 0x3FD7,
                                   128);
        if (i % 9 == 8) {
            at = QueueDrawModePrim(entry, at, 5);
        }
    }
    g_RenderState.primWrite = at;
}

int Count(uint8_t *end)
{
    return (int)((end - g_DrawBuffer->primitives) / 32);
}

} // namespace

// The phase profiler of this benchmark: each call ends the running phase.
void PortProfileFramePhase(const char *name)
{
    const double wall = zvbench::ClockUs(CLOCK_MONOTONIC);
    const double cpu = zvbench::ClockUs(CLOCK_THREAD_CPUTIME_ID);
    if (!s_clock.current.empty()) {
        s_clock.wall[s_clock.current].push_back(wall - s_clock.wallStart);
        s_clock.cpu[s_clock.current] += cpu - s_clock.cpuStart;
    }
    s_clock.current = name != nullptr ? name : "";
    s_clock.wallStart = wall;
    s_clock.cpuStart = cpu;
}

static void BM_MainLoopMenuFrame(benchmark::State &state)
{
    if (getenv("DISPLAY") != nullptr) {
        setenv("TESK_HEADLESS", "1", 1);
    }
    // Sprites, and a draw-mode packet after every ninth: 2,700 make 3,000.
    static int s_sprites;
    static int s_queued;
    s_sprites = (int)state.range(0);
    g_SceneHandlers[kBenchScene] = [] {
        uint8_t *start = g_RenderState.primWrite;
        QueueMenuFrame(s_sprites);
        s_queued = Count(g_RenderState.primWrite) - Count(start);
    };
    TimingSetStandard(kTimingNtsc); // 60 Hz: the 16,667 us frame
    MainLoopStart();
    g_SceneId = kBenchScene;
    VideoGpuCounters before = {}, after = {};
    for (auto _ : state) {
        s_clock = PhaseClock{};
        Tesk_VideoGpuCounters(&before);
        for (int pass = 0; pass < kPasses; pass++) {
            MainLoopPass();
        }
        Tesk_VideoGpuCounters(&after);
    }
    g_SceneHandlers[kBenchScene] = nullptr;
    if (s_queued != s_sprites + s_sprites / 9) {
        state.SkipWithError("the scene did not queue the whole frame");
        return;
    }
    state.counters["primitives"] = s_queued;
    state.counters["frame_budget_us"] = 1e6 / 60.0;
    for (const auto &[phase, times] : s_clock.wall) {
        state.counters[phase + "_p50_us"] = zvbench::Percentile(times, 0.50);
        state.counters[phase + "_p99_us"] = zvbench::Percentile(times, 0.99);
    }
    double waitWall = 0.0;
    for (double t : s_clock.wall["wait"]) {
        waitWall += t;
    }
    // Processor time over elapsed time while waiting: near 0 when the wait
    // sleeps, near 1 when it spins.
    state.counters["wait_cpu_us_per_pass"] = s_clock.cpu["wait"] / (double)kPasses;
    state.counters["wait_cpu_share"] = s_clock.cpu["wait"] / std::max(1.0, waitWall);
    const std::pair<const char *, uint64_t VideoGpuCounters::*> kGpuCounters[] = {
        {"gpu_batches", &VideoGpuCounters::batches},
        {"gpu_triangles", &VideoGpuCounters::triangles},
        {"gpu_dropped_batches", &VideoGpuCounters::droppedBatches},
        {"gpu_render_passes", &VideoGpuCounters::renderPasses},
        {"gpu_draws", &VideoGpuCounters::draws},
        {"gpu_sample_refreshes", &VideoGpuCounters::sampleRefreshes},
        {"gpu_uploads", &VideoGpuCounters::uploads},
        {"gpu_upload_bytes", &VideoGpuCounters::uploadBytes},
        {"gpu_transfer_maps", &VideoGpuCounters::transferMaps},
        {"gpu_transfer_cycles", &VideoGpuCounters::transferCycles},
        {"gpu_submits", &VideoGpuCounters::submits},
        {"gpu_waits", &VideoGpuCounters::waits},
    };
    for (const auto &[name, field] : kGpuCounters) {
        state.counters[std::string(name) + "_per_pass"] = (double)(after.*field - before.*field) / (double)kPasses;
    }
}
BENCHMARK(BM_MainLoopMenuFrame)->Arg(0)->Arg(2700)->Iterations(1)->Unit(benchmark::kMillisecond);
