// The asset builder's archive, which many tests build a disc from: one fill
// of all 135 entries (the course ovals built once per direction, so every
// fill after the first reuses them), and what one course oval costs to build,
// the work the reuse saves for each of the 24 runtime packs.
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/disc_builder/disc_builder.h"

#include <benchmark/benchmark.h>

static void BM_AssetArchiveFill(benchmark::State &state)
{
    for (auto _ : state) {
        DiscBuilderOptions options;
        AssetBuilderFillDiscArchive(&options);
        benchmark::DoNotOptimize(options.archiveAssets.data());
    }
}
BENCHMARK(BM_AssetArchiveFill)->Unit(benchmark::kMillisecond);

static void BM_AssetCourseOvalBuild(benchmark::State &state)
{
    TrackOvalSpec spec = TrackOvalRivalRaceSpec();
    spec.packGap = 0;
    for (auto _ : state) {
        const TrackOvalBuilt built = TrackOvalBuild(spec);
        benchmark::DoNotOptimize(built.pack.bytes.data());
    }
}
BENCHMARK(BM_AssetCourseOvalBuild)->Unit(benchmark::kMillisecond);
