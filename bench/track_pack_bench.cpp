// Validating and installing a track runtime pack runs inside one loader step
// of a frame: the minimal pack, the test disc's course oval, and a large one
// with a road of 20,000 points and 1023 terrain cell models of 16 faces each.
#include "data/track_pack.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/asset_builder/track_oval_builder.h"
#include "tools/asset_builder/track_pack_builder.h"

#include <benchmark/benchmark.h>

static void RunInstall(benchmark::State &state, const TrackPackBuilt &built)
{
    for (auto _ : state) {
        int done = InstallTrackRuntimeAssetPack(built.bytes.data(), built.bytes.size(), 88, 1);
        if (!done) {
            state.SkipWithError("the pack was rejected");
            break;
        }
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)built.bytes.size());
}

static void BM_TrackPackInstallMinimal(benchmark::State &state)
{
    RunInstall(state, TrackPackBuildMinimal(1));
}
BENCHMARK(BM_TrackPackInstallMinimal);

static void BM_TrackPackInstallCourseOval(benchmark::State &state)
{
    RunInstall(state, AssetCourseOval(0).pack);
}
BENCHMARK(BM_TrackPackInstallCourseOval);

static void BM_TrackPackInstallLarge(benchmark::State &state)
{
    std::vector<uint8_t> blocks[kTrackBuiltBlocks] = {
        TrackBuildRenderTable(), TrackBuildEnvPalette(),     TrackBuildEnvScript(),
        TrackBuildModelBank(4),  TrackBuildRoadSized(20000), TrackBuildCourseModels(),
        TrackBuildModelBank(4),  TrackBuildTerrainSized(1023, 16), TrackBuildPlacements(),
        TrackBuildEvents(),      TrackBuildCameras(),
    };
    RunInstall(state, TrackPackAssemble(blocks, 1));
}
BENCHMARK(BM_TrackPackInstallLarge)->Unit(benchmark::kMicrosecond);
