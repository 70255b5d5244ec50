// The GPU device for benchmarks: headless, on the display when there is
// one, else SDL's offscreen driver. False, with the benchmark marked as
// failed, when no device comes up.
#pragma once

#include <benchmark/benchmark.h>

bool BenchStartGpuDevice(benchmark::State &state);
