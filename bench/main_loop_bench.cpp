// 1,000 passes (fewer when they take over 20 s, at least 100) of the game's
// main loop with a scene that queues a menu-sized frame (3,000 2D
// primitives) or nothing, through the real port hooks, the SDK and its
// pacing: the time of each frame phase (p50 and p99, in microseconds, beside
// the 16,667 us frame at 60 Hz), the period between VSync(0) returns, the
// processor time spent in the wait per
// pass (the empty frame shows the wait on its own), and what the GPU backend
// did per pass: batches flushed (and their triangles) and dropped, render
// passes, sample-copy refreshes, uploads and their bytes, upload buffers
// mapped and cycled, submissions and waits for the GPU. The heavy pass runs
// again with the modern renderer started on the default settings: the
// title-like frame has no 3D face, so its GPU counters and the wait's
// processor time stay those of the run without it. With DISPLAY set the
// frame is drawn on the GPU without a window; without it the SDK drops the
// drawing and still paces. The heavy pass's work (every phase but the wait)
// is the figure against the 16,667 us frame, with the phase that takes most
// of it and the page faults a pass.
#include "bench/bench_figures.h"
#include "bench/bench_stats.h"
#include "game/draw/draw_2d.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/main_loop.h"
#include "game/scene/scene_handlers.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "port/base/port_config.h"
#include "port/timing_control.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kPasses = 1000;
constexpr int kLeastPasses = 100;
constexpr double kMostPassesUs = 20e6; // a slow pass keeps the run short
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

// What stands in the way when the phase takes most of a pass.
std::string PhaseObstacle(const std::string &phase)
{
    if (phase == "present_ot") {
        return "present_ot: VSync(0) waiting for the software driver's vertex and triangle setup of the frame "
               "before, then the ordering tables drawn";
    }
    if (phase == "draw_sync") {
        return "draw_sync: the ordering tables decoded, corrected and batched on the processor";
    }
    return "the " + phase + " phase";
}

// Minor page faults of every thread so far.
double PageFaults(void)
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_minflt;
}

// The pass's work besides the wait, per pass: the figure of the heavy pass,
// and the phase that takes most of it at p50.
void PublishHeavyPass(benchmark::State &state, int primitives, int passes, double pageFaults)
{
    std::vector<double> work;
    work.resize((size_t)passes);
    std::string largest;
    double largestUs = -1.0;
    for (const auto &[phase, times] : s_clock.wall) {
        if (phase == "wait" || times.size() != work.size()) {
            continue;
        }
        for (size_t i = 0; i < times.size(); i++) {
            work[i] += times[i];
        }
        const double p50 = zvbench::Percentile(times, 0.50);
        if (p50 > largestUs) {
            largestUs = p50;
            largest = phase;
        }
    }
    const double p50 = zvbench::Percentile(work, 0.50), p99 = zvbench::Percentile(work, 0.99);
    state.counters["work_p50_us"] = p50;
    state.counters["work_p99_us"] = p99;
    const double faults = pageFaults / (double)passes;
    state.counters["page_faults_per_pass"] = faults;
    char name[128], obstacle[384];
    snprintf(name, sizeof name, "main loop heavy pass (%d primitives, software driver, work besides the wait)",
             primitives);
    snprintf(obstacle, sizeof obstacle, "%s, %.1f ms of the pass's %.1f ms at p50; %.0f page faults a pass",
             PhaseObstacle(largest).c_str(), largestUs / 1000.0, p50 / 1000.0, faults);
    zvbench::PublishFigure(zvbench::FigureLine(name, p50, p99, obstacle));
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
    const bool renderer = state.range(1) != 0;
    if (renderer) {
        PortConfig defaults;
        PortConfigDefaults(&defaults);
        // The defaults, not the rung the software driver would start at.
        Tesk_VideoSetDeviceKindForTests(kVideoDeviceHardware, "benchmark");
        if (!ModernInit(&defaults)) {
            state.SkipWithError("the renderer did not start");
            return;
        }
    }
    MainLoopStart();
    g_SceneId = kBenchScene;
    VideoGpuCounters before = {}, after = {};
    int passes = 0;
    double faults = 0.0;
    std::vector<double> periods;
    for (auto _ : state) {
        s_clock = PhaseClock{};
        periods.clear();
        Tesk_VideoGpuCounters(&before);
        faults = PageFaults();
        const double start = zvbench::ClockUs(CLOCK_MONOTONIC);
        for (passes = 0; passes < kPasses; passes++) {
            if (passes >= kLeastPasses && zvbench::ClockUs(CLOCK_MONOTONIC) - start > kMostPassesUs) {
                break;
            }
            MainLoopPass();
            VideoStats stats;
            if (passes > 0 && Tesk_VideoStats(&stats) == 0) {
                periods.push_back(stats.frameMicroseconds);
            }
        }
        faults = PageFaults() - faults;
        Tesk_VideoGpuCounters(&after);
    }
    g_SceneHandlers[kBenchScene] = nullptr;
    if (renderer) {
        ModernShutdown();
    }
    if (s_queued != s_sprites + s_sprites / 9) {
        state.SkipWithError("the scene did not queue the whole frame");
        return;
    }
    state.counters["primitives"] = s_queued;
    state.counters["passes"] = passes;
    state.counters["frame_budget_us"] = 1e6 / 60.0;
    // From one VSync(0)'s return to the next: the period the game runs at.
    if (!periods.empty()) {
        state.counters["period_p50_us"] = zvbench::Percentile(periods, 0.50);
        state.counters["period_p99_us"] = zvbench::Percentile(periods, 0.99);
    }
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
    state.counters["wait_cpu_us_per_pass"] = s_clock.cpu["wait"] / (double)passes;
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
        state.counters[std::string(name) + "_per_pass"] = (double)(after.*field - before.*field) / (double)passes;
    }
    if (s_sprites > 0 && !renderer) {
        PublishHeavyPass(state, s_queued, passes, faults);
    }
}
BENCHMARK(BM_MainLoopMenuFrame)
    ->Args({0, 0})
    ->Args({2700, 0})
    ->Args({2700, 1})
    ->ArgNames({"sprites", "renderer"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
