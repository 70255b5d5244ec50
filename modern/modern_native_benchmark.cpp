// The preparation benchmark of the diagnostics: the prepared world prepared
// again and again as if each time were a new frame, CPU time only, with its
// median, 95th percentile and worst time written as one line. The world the
// renderer had prepared is prepared once more afterwards, so drawing goes
// on from the same state, its spot lights included.
#include "modern/modern_diagnostics.h"
#include "modern/modern_native_gpu.h"
#include "modern/modern_native_local.h"
#include "port/base/runtime_config.h"

#include <SDL3/SDL_timer.h>

#include <stdlib.h>

static uint64_t s_prepareTicks[kModernPrepareRepeatMax];

static int ComparePrepareTicks(const void *a, const void *b)
{
    const uint64_t x = *(const uint64_t *)a, y = *(const uint64_t *)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

// A prepared world worth measuring: built, seen by a camera and complete.
static int32_t PreparedWhole(void)
{
    const ModernNativeGpuState &n = g_NativeGpu;
    return n.world != nullptr && n.vertexCount > 0 && n.world->hasCamera && n.completeWorld;
}

static double TicksMs(uint64_t ticks)
{
    return (double)ticks * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

int ModernNativeGpuBenchmarkPrepare(FILE *file, int32_t repeats)
{
    ModernNativeGpuState &n = g_NativeGpu;
    // Traces would print from every run and be timed with it.
    if (file == nullptr || repeats < 1 || repeats > kModernPrepareRepeatMax || !PreparedWhole() || n.performanceTrace ||
        RuntimeConfigEnabled("diagnostics.performance_trace") ||
        RuntimeConfigEnabled("diagnostics.modern_asset_trace")) {
        return 0;
    }
    RenderWorldSnapshot copy = {};
    if (!RenderWorldSnapshotCopy(&copy, n.world)) {
        return 0;
    }
    // The prepared world already holds its car lamps: each preparation
    // adds them again, so the copy starts from the world's own lights.
    copy.world.spotLightCount = n.worldSpotLights;
    const uint64_t firstFrame = copy.world.frame;
    const float aspect = n.aspect;
    int32_t whole = 1;
    for (int32_t i = 0; i < repeats && whole; i++) {
        copy.world.frame = firstFrame + (uint64_t)i + 1; // a new frame each time: nothing is skipped
        const uint64_t start = SDL_GetPerformanceCounter();
        ModernNativeGpuPrepare(&copy.world, aspect);
        s_prepareTicks[i] = SDL_GetPerformanceCounter() - start;
        whole = PreparedWhole();
    }
    copy.world.frame = firstFrame;
    ModernNativeGpuPrepare(&copy.world, aspect);
    const uint32_t instances = copy.world.instanceCount;
    RenderWorldSnapshotRelease(&copy);
    if (!whole) {
        return 0;
    }
    qsort(s_prepareTicks, (size_t)repeats, sizeof(s_prepareTicks[0]), ComparePrepareTicks);
    return fprintf(file,
                   "native-live-prepare-benchmark repeats=%u instances=%u p50_ms=%.6f p95_ms=%.6f max_ms=%.6f "
                   "(CPU preparation only)\n",
                   (uint32_t)repeats, instances, TicksMs(s_prepareTicks[repeats / 2]),
                   TicksMs(s_prepareTicks[(repeats * 95 - 1) / 100]), TicksMs(s_prepareTicks[repeats - 1])) > 0;
}
