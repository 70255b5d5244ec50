// The cost of VSync(0) (present plus event pump) per frame in a real window
// on the software Vulkan driver, unpaced; and the spread of frame lengths
// over 600 frames paced at 60 Hz, reported as counters in microseconds.
// Both need an X display (scripts/bench runs them when DISPLAY is set).
#include "bench/bench_window.h"
#include "tesk/src/platform/draw_backend.h"
#include "tesk/src/platform/sdl3_gpu_window.h"

#include <benchmark/benchmark.h>

#include <math.h>

#include <algorithm>
#include <vector>

static void BM_VSyncPresentAndPumpUnpaced(benchmark::State &state)
{
    if (!BenchStartWindow(state)) {
        return;
    }
    Tesk_VideoSetVsyncMode(kVsyncModeUnpaced);
    for (auto _ : state) {
        Tesk_VideoVSync(0);
    }
    SDL_WaitForGPUIdle(g_platform.device);
    Tesk_VideoSetVsyncMode(kVsyncModeAuto);
}
BENCHMARK(BM_VSyncPresentAndPumpUnpaced)->Unit(benchmark::kMicrosecond);

static void BM_FrameLengthSpreadAt60Hz(benchmark::State &state)
{
    if (!BenchStartWindow(state)) {
        return;
    }
    const int kFrames = 600;
    std::vector<double> lengths;
    for (auto _ : state) {
        Tesk_VideoSetVsyncMode(kVsyncModeAuto);
        Tesk_VideoSetTargetFramerate(60.0);
        lengths.clear();
        for (int i = 0; i < kFrames; i++) {
            Tesk_VideoVSync(0);
            VideoStats stats;
            if (i > 0 && Tesk_VideoStats(&stats) == 0) {
                lengths.push_back(stats.frameMicroseconds); // the first frame starts at the rate change
            }
        }
    }
    if (lengths.empty()) {
        return;
    }
    double sum = 0.0;
    for (double l : lengths) {
        sum += l;
    }
    const double mean = sum / (double)lengths.size();
    double squares = 0.0;
    for (double l : lengths) {
        squares += (l - mean) * (l - mean);
    }
    std::sort(lengths.begin(), lengths.end());
    state.counters["mean_us"] = mean;
    state.counters["stddev_us"] = sqrt(squares / (double)lengths.size());
    state.counters["min_us"] = lengths.front();
    state.counters["p99_us"] = lengths[lengths.size() * 99 / 100];
    state.counters["max_us"] = lengths.back();
}
BENCHMARK(BM_FrameLengthSpreadAt60Hz)->Iterations(1)->Unit(benchmark::kMillisecond);
