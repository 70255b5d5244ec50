// What the scene-frame benchmarks share: a game frame ended on the real GPU
// backend the way the main loop ends it, unpaced, and the frame figure
// against the 16,667 us frame at 60 Hz.
//
// A frame is queued by the scene into the frame context, then its
// environments are put and both ordering tables drawn (the processor's
// decoding, correction and batching), DrawSync, VSync(0) (the present path:
// the batches recorded, the frame submitted, the frame before waited for;
// vsync mode 3, so no pacing) and a wait until the GPU has finished this
// frame too, so the software driver's work is inside the frame's time.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

struct FrameContext;
struct VideoGpuCounters;

namespace zvbench {

// Where a frame's time went, microseconds per frame.
struct SceneFramePhases {
    std::vector<double> scene;   // the scene's update, queuing its packets
    std::vector<double> draw;    // environments and both ordering tables into batches
    std::vector<double> present; // DrawSync and VSync(0)
    std::vector<double> gpu;     // the wait for the GPU to finish the frame
    std::vector<double> frame;   // all four
    double pageFaults = 0.0;     // the process's minor faults over the frames
};

// The GPU device headless on the display, unpaced (vsync mode 3). False,
// the benchmark marked as failed, when no device comes up.
bool SceneFrameStart(benchmark::State &state);

// Ends a frame the scene queued into the context; sceneUs is the scene's
// time, recorded with the others.
void SceneFrameEnd(FrameContext &context, double sceneUs, SceneFramePhases *phases);

// True while fewer than maxFrames frames were timed and they took less
// than 15 s together (a slow frame keeps the run short), or fewer than 30.
bool SceneFramesWanted(const SceneFramePhases &phases, int maxFrames);

// p50 and p99 of the frame and the p50 of each phase as counters, the GPU
// backend's work per frame since before (draw calls, render passes, upload
// bytes, submissions and the backend's own waits), and the figure line "NAME: p50 X ms, p99 Y ms (target 16.7 ms):
// met" (or "not met: " and the phase that takes most of the frame),
// published (bench/bench_figures.h).
void SceneFrameReport(benchmark::State &state, const char *name, const SceneFramePhases &phases,
                      const VideoGpuCounters &before);

} // namespace zvbench
