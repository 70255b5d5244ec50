// Start-up costs of the draw scripts, both paid before the first frame: the
// search of a 2 MiB boot executable that holds no image (every window is
// tried: the worst case), and laying out and converting the project's image.
#include "game/draw/draw_scripts.h"
#include "game/draw/ui_image_builder.h"

#include <benchmark/benchmark.h>

#include <stdint.h>
#include <vector>

static void BM_ScriptImageScanNoMatch(benchmark::State &state)
{
    std::vector<uint8_t> executable(2u * 1024 * 1024);
    uint32_t seed = 12345;
    for (uint8_t &b : executable) {
        seed = seed * 1664525u + 1013904223u;
        b = (uint8_t)(seed >> 24);
    }
    if (state.range(0) != 0) {
        // Filler whose every window passes the first checks: lone end records
        // of length 0 everywhere, so the per-table checks run each time.
        for (size_t at = 0; at + 12 <= executable.size(); at += 12) {
            const uint8_t end[12] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            for (int i = 0; i < 12; i++) {
                executable[at + i] = end[i];
            }
        }
    }
    for (auto _ : state) {
        uint64_t offset = 0;
        int found = UiScriptFindImage(executable.data(), executable.size(), &offset);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)executable.size());
}
BENCHMARK(BM_ScriptImageScanNoMatch)->Arg(0)->Arg(1)->ArgNames({"end_record_filler"})->Unit(benchmark::kMillisecond);

static void BM_ScriptImageBuildAndConvert(benchmark::State &state)
{
    for (auto _ : state) {
        int built = UiImageBuildAuthored(g_UiScriptData);
        int converted = UiScriptConvert(s_nativeUiScripts, kUiScriptTableCount);
        benchmark::DoNotOptimize(built + converted);
    }
}
BENCHMARK(BM_ScriptImageBuildAndConvert)->Unit(benchmark::kMicrosecond);
