/*
 * Helpers for benchmarks that run whole scene frames on a GPU device. SceneFrameStart opens the
 * device and sets presentation unpaced; after each scene update SceneFrameEnd submits the frame
 * context's two ordering tables, presents, waits for the device to go idle, and records each
 * phase's microseconds and the page faults into SceneFramePhases. SceneFramesWanted says when
 * enough frames are gathered. SceneFrameReport then turns the phases into percentiles and
 * per-frame GPU counter deltas against the counters the caller read before the frames, and
 * publishes a figure line naming the largest phase.
 */
#include "bench/scene_frame_kit.h"

#include "bench/bench_figures.h"
#include "bench/bench_stats.h"
#include "bench/gpu_bench_device.h"
#include "game/scene/frame_context.h"
#include "tesk/src/platform/sdl3_gpu_window.h"
#include "tesk/src/platform/video.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libgpu.h"

#include <SDL3/SDL_gpu.h>

#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

namespace zvbench {

namespace {

double NowUs(void)
{
    return ClockUs(CLOCK_MONOTONIC);
}

// Minor page faults of every thread so far: the driver's threads fault on
// memory its heap gave back and takes again.
double PageFaults(void)
{
    rusage usage = {};
    // The count covers the whole process; only the difference around each frame is kept.
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_minflt;
}

// What each phase is, in the words of the figure line: what stands in the
// way when it takes most of the frame.
struct PhaseName {
    // A pointer to one vector of SceneFramePhases, so a single loop reads every phase.
    const std::vector<double> SceneFramePhases::*times;
    const char *counter;
    const char *obstacle;
};
// Order decides ties: the strict comparison in SceneFrameReport keeps the earlier phase.
const PhaseName kPhases[] = {
    {&SceneFramePhases::scene, "scene", "the scene's update on the processor"},
    {&SceneFramePhases::draw, "draw", "the ordering tables decoded, corrected and batched on the processor"},
    {&SceneFramePhases::present, "present", "the frame's batches recorded and submitted"},
    {&SceneFramePhases::gpu, "gpu", "the software driver's vertex and triangle setup on one thread (the wait for the GPU)"},
};

} // namespace

bool SceneFrameStart(benchmark::State &state)
{
    if (!BenchStartGpuDevice(state)) {
        return false;
    }
    Tesk_VideoSetVsyncMode(kVsyncModeUnpaced);
    return true;
}

void SceneFrameEnd(FrameContext &context, double sceneUs, SceneFramePhases *phases)
{
    // Faults and time are taken before submission, so neither includes the scene update.
    const double faults = PageFaults();
    const double start = NowUs();
    PutDrawEnv(&context.draw);
    PutDispEnv(&context.disp);
    DrawOTag(&context.ot0[kOrderingTableLast]);
    DrawOTag(&context.ot1[kOrderingTableLast]);
    DrawSync(0);
    const double drawn = NowUs();
    VSync(0);
    const double presented = NowUs();
    SDL_GPUDevice *device = nullptr;
    SDL_Window *window = nullptr;
    // The GPU wait is made only when a presentation device exists; otherwise the gpu phase is near
    // zero.
    if (Tesk_VideoGetPresentationDevice_SDL3GPU(&window, &device) != 0 && device != nullptr) {
        SDL_WaitForGPUIdle(device);
    }
    const double finished = NowUs();
    phases->pageFaults += PageFaults() - faults;
    phases->scene.push_back(sceneUs);
    phases->draw.push_back(drawn - start);
    phases->present.push_back(presented - drawn);
    phases->gpu.push_back(finished - presented);
    // The frame is the caller's scene time plus all phases here; 2,000 us of scene and 5,000 us
    // since start give 7,000.
    phases->frame.push_back(sceneUs + finished - start);
}

bool SceneFramesWanted(const SceneFramePhases &phases, int maxFrames)
{
    constexpr size_t kLeastFrames = 30;
    constexpr double kMostUs = 15e6;
    double totalUs = 0.0;
    for (double us : phases.frame) {
        totalUs += us;
    }
    const size_t frames = phases.frame.size();
    // At least 30 frames always; beyond that, more only while under maxFrames and under 15 s of
    // frame time. Thirty frames of 600,000 us stop at 30; 100 frames of 1,000 us with maxFrames
    // 200 continue.
    return frames < kLeastFrames || (frames < (size_t)maxFrames && totalUs < kMostUs);
}

void SceneFrameReport(benchmark::State &state, const char *name, const SceneFramePhases &phases,
                      const VideoGpuCounters &before)
{
    const double p50 = Percentile(phases.frame, 0.50), p99 = Percentile(phases.frame, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["target_us"] = kFrameTargetUs;
    const PhaseName *largest = &kPhases[0];
    // Starting at -1 lets any median, zero included, replace the first phase.
    double largestUs = -1.0;
    for (const PhaseName &phase : kPhases) {
        const double us = Percentile(phases.*phase.times, 0.50);
        state.counters[std::string(phase.counter) + "_p50_us"] = us;
        if (us > largestUs) {
            largestUs = us;
            largest = &phase;
        }
    }
    VideoGpuCounters after = {};
    Tesk_VideoGpuCounters(&after);
    // With no frames the divisor is 1, so the per-frame counters stay finite.
    const double frames = phases.frame.empty() ? 1.0 : (double)phases.frame.size();
    state.counters["gpu_draws_per_frame"] = (double)(after.draws - before.draws) / frames;
    state.counters["gpu_render_passes_per_frame"] = (double)(after.renderPasses - before.renderPasses) / frames;
    state.counters["gpu_upload_bytes_per_frame"] = (double)(after.uploadBytes - before.uploadBytes) / frames;
    state.counters["gpu_submits_per_frame"] = (double)(after.submits - before.submits) / frames;
    state.counters["gpu_waits_per_frame"] = (double)(after.waits - before.waits) / frames;
    const double faults = phases.pageFaults / frames;
    state.counters["page_faults_per_frame"] = faults;
    char obstacle[384];
    // The message is cut to fit the 384-byte buffer if the obstacle text is long.
    snprintf(obstacle, sizeof obstacle, "%s, %.1f ms of the frame's %.1f ms at p50; %.0f page faults a frame",
             largest->obstacle, largestUs / 1000.0, p50 / 1000.0, faults);
    PublishFigure(FigureLine(name, p50, p99, obstacle));
}

} // namespace zvbench
