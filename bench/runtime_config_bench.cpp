// Settings lookups run outside start-up only where a module reads a setting
// on first use, but a full store must still answer quickly.
#include "port/base/runtime_config.h"

#include <benchmark/benchmark.h>

#include <string>

static void FillStore(void)
{
    RuntimeConfigReset();
    for (int i = 0; i < kRuntimeConfigCapacity; i++) {
        Store(("section.key" + std::to_string(i)).c_str(), "value");
    }
}

static void BM_RuntimeConfigGetStored(benchmark::State &state)
{
    FillStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RuntimeConfigGet("section.key0"));
    }
}
BENCHMARK(BM_RuntimeConfigGetStored);

// A key that is not stored walks the store, the alias table and the
// environment.
static void BM_RuntimeConfigGetAbsent(benchmark::State &state)
{
    FillStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RuntimeConfigGet("video.renderer"));
    }
}
BENCHMARK(BM_RuntimeConfigGetAbsent);
