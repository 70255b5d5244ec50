// The heaviest single steps of the asset loader, from a builder disc whose
// archive holds the asset builder's assets: the race's car runtime pack
// (read and opened) and its track texture pack (read, validated and
// installed, the GPU library's transfers going nowhere), from a CUE sheet
// and from a CHD of each codec, each time another pack so that no read is
// served from a cache. The counter "frames" is the step's mean time in 60 Hz
// frames (16.7 ms): a step must stay well below 1.
#include "bench/disc_bench_kit.h"
#include "data/asset_install.h"
#include "data/asset_loader.h"
#include "data/car_model.h"
#include "data/host_disc.h"
#include "data/host_state_asset.h"
#include "tools/asset_builder/asset_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

const char *const kForms[] = {"cue", "chd-none", "chd-cdzl", "chd-cdlz", "chd-cdfl"};
constexpr double kFrameSeconds = 1.0 / 60.0;

const zvbench::BenchDisc &AssetDisc(void)
{
    static zvbench::BenchDisc s_disc;
    static bool s_tried = false;
    if (!s_tried) {
        s_tried = true;
        DiscBuilderOptions options;
        options.audioTracks.clear();
        options.outputs = kDiscOutputCue;
        options.chds = {{"none", 0}, {"cdzl", 0}, {"cdlz", 0}, {"cdfl", 0}};
        AssetBuilderFillDiscArchive(&options);
        zvbench::BuildBenchDisc(options, &s_disc);
    }
    return s_disc;
}

bool OpenForm(int form)
{
    const zvbench::BenchDisc &disc = AssetDisc();
    if (!disc.ready) {
        return false;
    }
    const std::string path = form == 0 ? disc.manifest.cuePath : disc.manifest.chdPaths[(size_t)form - 1];
    return zvbench::Quietly([&] {
               if (HostOpenDiscImage(path.c_str()) != 1) {
                   return 0;
               }
               return LoadDiscArchiveIndex();
           }) == 1;
}

// The mean step time, in frames.
void SetFrames(benchmark::State &state, std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double iterations = state.iterations() > 0 ? (double)state.iterations() : 1.0;
    state.counters["frames"] = elapsed.count() / iterations / kFrameSeconds;
}

// One step per iteration, each time the next of count assets from first
// (every second number), so that no step finds its sectors cached.
void RunSteps(benchmark::State &state, int32_t first, int32_t count, int (*step)(uint8_t *asset, int32_t size))
{
    const int form = (int)state.range(0);
    state.SetLabel(kForms[form]);
    if (!OpenForm(form)) {
        state.SkipWithError("the asset disc could not be built or opened");
        return;
    }
    uint8_t *destination = AssetMemoryArea();
    int32_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const int32_t size = LoadAsset(first + 2 * next, destination);
        next = (next + 1) % count;
        benchmark::DoNotOptimize(size > 0 && step(destination, size));
    }
    SetFrames(state, start);
    HostCloseDiscImage();
}

int OpenCarRuntimePack(uint8_t *asset, int32_t size)
{
    CarRuntimePack pack;
    return CarRuntimePackOpen(asset, (uint64_t)size, &pack);
}

int InstallTrackTextures(uint8_t *asset, int32_t size)
{
    return InstallTrackTextureAssetPack(asset, (uint64_t)size);
}

void BM_CarRuntimePackStep(benchmark::State &state)
{
    RunSteps(state, 11, 32, OpenCarRuntimePack);
}

void BM_TrackTexturePackStep(benchmark::State &state)
{
    RunSteps(state, 87, 24, InstallTrackTextures);
}

BENCHMARK(BM_CarRuntimePackStep)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackTexturePackStep)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
