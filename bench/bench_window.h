// A real window for benchmarks on the software Vulkan driver: false, with
// the benchmark marked as failed, without an X display or when the platform
// does not start.
#pragma once

#include <benchmark/benchmark.h>

bool BenchStartWindow(benchmark::State &state);
