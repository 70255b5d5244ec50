// The modern renderer's VSync-wait tick in a real window on the software
// Vulkan driver, with published captures of one 3D face in a race: the
// tick's processor time per call when no present is due, less that of its
// 100 us sleep alone ("cost_besides_sleep_us", target under 5 us), and the
// display-rate presents its clock achieves per second at 60, 120 and 144
// frames a second ("rate_ratio", target within 2 % of 1). Then one classic
// presentation frame at scale 4, 16:9, recorded and submitted from a capture
// of a race's size (8,192 packets: sprites, flat and shaded quads across
// the screen), a new logic frame each time so video memory is sampled
// again: processor time per frame, target under 2 ms, with at most two
// frames in flight as presenting allows (the frames' wall time, GPU work
// included, beside it).
#include "bench/bench_stats.h"
#include "bench/capture_packets_kit.h"
#include "bench/bench_window.h"
#include "game/render/render_state.h"
#include "game/scene/frame_context.h"
#include "game/scene/scene_state.h"
#include "modern/modern.h"
#include "modern/modern_present.h"
#include "port/base/port_config.h"
#include "render/frame_capture.h"
#include "tesk/src/platform/sdl3_gpu_local.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libgpu.h"

#include <benchmark/benchmark.h>

#include <SDL3/SDL_timer.h>

#include <stdio.h>
#include <time.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kRaceThreshold = 384;
constexpr uint64_t kTickSleepNs = 100000;
constexpr int kWarmFrames = 120; // the new window's first presents are slow
uint64_t s_presents;

void CountPresent(PresentSourceRecord *)
{
    s_presents++;
}

int QuietPrintf(const char *, ...)
{
    return 0;
}

void PublishFace(void);

// The renderer started at the frame rate (classic-enhanced at scale 1, so
// the clock rather than the frame's pixels is measured), race captures of
// one face published.
bool StartRenderer(benchmark::State &state, int32_t fps)
{
    if (!BenchStartWindow(state)) {
        return false;
    }
    for (int i = 0; i < kWarmFrames; i++) {
        Tesk_VideoPresentIntermediate();
    }
    Tesk_PresentSource_SDL3GPU(CountPresent);
    PortConfig config;
    PortConfigDefaults(&config);
    config.modern = 0;
    config.internal_scale = 1.0f;
    config.fps = fps;
    if (!ModernInit(&config)) {
        state.SkipWithError("the renderer did not start");
        return false;
    }
    GPU_printf = QuietPrintf;
    // Two captures: the renderer presents the one before the current.
    for (int capture = 0; capture < 2; capture++) {
        PublishFace();
    }
    if (CapturePrevious()->faceCount != 1) {
        state.SkipWithError("no face was captured");
        return false;
    }
    return true;
}

// A race capture of one 3D face, published.
void PublishFace(void)
{
    ResetGraph(5);
    g_SceneId = kSceneRace;
    g_SceneTimer = 200;
    FrameContextBegin(1);
    CaptureFrameBegin();
    GteShortVector vertex = {0, 0, 100, 0};
    int32_t projected[4] = {};
    uint8_t colours[4] = {128, 128, 128, 0};
    CaptureFaceInput face{};
    face.packet = (uint64_t)(uintptr_t)g_RenderState.primWrite;
    face.depthCue = -1;
    face.cellIndex = -1;
    for (auto &v : face.vertices) {
        v = &vertex;
    }
    face.projected = projected;
    face.colours = colours;
    face.colourCount = 1;
    CaptureModelBegin(0, 7, 0);
    CaptureFace3D(&face);
    CaptureSubmitEnd();
    CaptureFrameEnd();
}

void StopRenderer(void)
{
    ModernShutdown();
    Tesk_PresentSource_SDL3GPU(nullptr);
    CaptureResetForTests();
}

void BM_WaitTickWhenNothingIsDue(benchmark::State &state)
{
    // One present a second: after the first, none is due for the run.
    if (!StartRenderer(state, 1)) {
        return;
    }
    while (s_presents == 0) {
        ModernFrameWaitTick(kRaceThreshold);
    }
    constexpr int kCalls = 1000;
    double cpu = 0.0, wall = 0.0, sleepCpu = 0.0;
    for (auto _ : state) {
        double cpuStart = zvbench::ThreadCpuUs();
        const uint64_t wallStart = SDL_GetTicksNS();
        for (int i = 0; i < kCalls; i++) {
            ModernFrameWaitTick(kRaceThreshold);
        }
        wall = (double)(SDL_GetTicksNS() - wallStart) / 1e3;
        cpu = zvbench::ThreadCpuUs() - cpuStart;
        // The tick's own sleep alone, for what the tick costs besides it.
        cpuStart = zvbench::ThreadCpuUs();
        for (int i = 0; i < kCalls; i++) {
            SDL_DelayNS(kTickSleepNs);
        }
        sleepCpu = zvbench::ThreadCpuUs() - cpuStart;
    }
    state.counters["cpu_us_per_call"] = cpu / kCalls;
    state.counters["sleep_cpu_us_per_call"] = sleepCpu / kCalls;
    state.counters["cost_besides_sleep_us"] = (cpu - sleepCpu) / kCalls;
    state.counters["wall_us_per_call"] = wall / kCalls;
    state.counters["presents_during"] = (double)(s_presents - 1);
    StopRenderer();
}
BENCHMARK(BM_WaitTickWhenNothingIsDue)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DisplayRatePresents(benchmark::State &state)
{
    const int32_t fps = (int32_t)state.range(0);
    if (!StartRenderer(state, fps)) {
        return;
    }
    constexpr uint64_t kRunNs = 3000000000ull;
    double rate = 0.0;
    for (auto _ : state) {
        const uint64_t start = SDL_GetTicksNS();
        const uint64_t first = s_presents;
        while (SDL_GetTicksNS() - start < kRunNs) {
            ModernFrameWaitTick(kRaceThreshold);
        }
        rate = (double)(s_presents - first) * 1e9 / (double)(SDL_GetTicksNS() - start);
    }
    state.counters["presents_per_second"] = rate;
    state.counters["rate_ratio"] = rate / fps;
    StopRenderer();
}
BENCHMARK(BM_DisplayRatePresents)->Arg(60)->Arg(120)->Arg(144)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ClassicFrameAtScale4(benchmark::State &state)
{
    if (!BenchStartWindow(state)) {
        return;
    }
    PortConfig config;
    PortConfigDefaults(&config);
    config.modern = 0;
    config.internal_scale = 4.0f;
    config.aspect = kPortAspect16x9;
    config.fps = 0;
    if (!ModernInit(&config) || !ModernCreateFrameResources()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    GPU_printf = QuietPrintf;
    std::unique_ptr<CaptureSnapshot> capture = zvbench::MixedPacketCapture(8192);
    capture->scene = kSceneRace;
    std::vector<double> cpu;
    uint32_t frame = 1;
    for (int i = 0; i < 10; i++) {
        capture->frame = frame++;
        ModernRender(capture.get());
    }
    SDL_WaitForGPUIdle(g_platform.device);
    const uint64_t wallStart = SDL_GetTicksNS();
    for (auto _ : state) {
        capture->frame = frame++;
        const double start = zvbench::ThreadCpuUs();
        if (!ModernRender(capture.get())) {
            state.SkipWithError("a frame was not submitted");
            break;
        }
        cpu.push_back(zvbench::ThreadCpuUs() - start);
        // At most two frames in flight, as presenting allows: an unbounded
        // queue would make every frame's buffers new ones.
        if (frame % 2 == 0) {
            SDL_WaitForGPUIdle(g_platform.device);
        }
    }
    SDL_WaitForGPUIdle(g_platform.device);
    state.counters["wall_ms_per_frame"] =
        cpu.empty() ? 0.0 : (double)(SDL_GetTicksNS() - wallStart) / 1e6 / (double)cpu.size();
    const double p50 = zvbench::Percentile(cpu, 0.5);
    state.counters["cpu_p50_us"] = p50;
    state.counters["cpu_p99_us"] = zvbench::Percentile(cpu, 0.99);
    state.counters["share_of_2ms"] = p50 / 2000.0;
    StopRenderer();
}
BENCHMARK(BM_ClassicFrameAtScale4)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
