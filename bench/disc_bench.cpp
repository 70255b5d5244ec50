// Disc reading speed on a builder disc of a few megabytes: raw sector reads
// from the BIN forms, CHD reads in the patterns the game makes (one stream,
// two streams by turns, a burst of twelve by turns, random) with the hunks
// each pattern decompresses, and identification per image form. Whole
// images against chdman and hashing against sha256sum are in
// disc_whole_bench.cpp.
#include "bench/disc_bench_kit.h"
#include "data/disc_chd.h"
#include "data/disc_identify.h"
#include "data/host_disc.h"
#include "tesk/src/tesk/libcd.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

enum { kFormBin, kFormCue, kFormChdNone, kFormChdZlib, kFormChdLzma, kFormChdFlac };

const char *const kFormNames[] = {"bin", "cue", "chd-none", "chd-cdzl", "chd-cdlz", "chd-cdfl"};

const zvbench::BenchDisc &Disc(void)
{
    static zvbench::BenchDisc s_disc;
    static bool s_tried = false;
    if (!s_tried) {
        s_tried = true;
        DiscBuilderOptions options;
        options.archiveEntryMaxBytes = 40000;
        options.audioTracks = {DiscBuilderAudioTrack{1500}, DiscBuilderAudioTrack{1500}};
        options.chds = {{"none", 0}, {"cdzl", 0}, {"cdlz", 0}, {"cdfl", 0}};
        options.outputs = kDiscOutputCue | kDiscOutputRawBin;
        zvbench::BuildBenchDisc(options, &s_disc);
    }
    return s_disc;
}

std::string FormPath(int form)
{
    const DiscBuilderManifest &disc = Disc().manifest;
    switch (form) {
    case kFormBin:
        return disc.rawBinPath;
    case kFormCue:
        return disc.cuePath;
    default:
        return disc.chdPaths[(size_t)(form - kFormChdNone)];
    }
}

int OpenImage(int form)
{
    const std::string path = FormPath(form);
    return Disc().ready && zvbench::Quietly([&] { return HostOpenDiscImage(path.c_str()); }) == 1;
}

enum { kPatternSequential, kPatternTwoStreams, kPatternTwelveStreams, kPatternRandom };

const char *const kPatternNames[] = {"sequential", "two streams", "twelve streams", "random"};

// The sectors a pattern reads, from the data track's first sector and the
// first music track's: the data track in order; the data track and the
// music a sector each by turns (the game loading while the audio thread
// plays); twelve places across the data track each read onwards by turns (a
// burst of asset reads); or the data track's sectors in one fixed random
// order.
std::vector<int32_t> PatternSectors(int pattern, int32_t dataStart, int32_t musicStart)
{
    const DiscBuilderManifest &disc = Disc().manifest;
    const int32_t data = disc.dataTrackSectors;
    std::vector<int32_t> order;
    if (pattern == kPatternTwoStreams) {
        for (int32_t k = 0; k < disc.tracks[1].sectors && k < data; k++) {
            order.push_back(dataStart + k);
            order.push_back(musicStart + k);
        }
    } else if (pattern == kPatternTwelveStreams) {
        const int32_t length = data / 12;
        for (int32_t k = 0; k < length; k++) {
            for (int32_t place = 0; place < 12; place++) {
                order.push_back(dataStart + place * length + k);
            }
        }
    } else {
        for (int32_t s = 0; s < data; s++) {
            order.push_back(dataStart + s);
        }
        uint32_t seed = 12345;
        for (int32_t i = data - 1; pattern == kPatternRandom && i > 0; i--) {
            seed = seed * 1664525u + 1013904223u;
            std::swap(order[(size_t)i], order[seed % (uint32_t)(i + 1)]);
        }
    }
    return order;
}

// Reads the sectors through the open image's reader: the data track's
// reader for the BIN forms, the CHD's own for the CHDs.
int ReadAll(const std::vector<int32_t> &order, bool chd)
{
    uint8_t sector[kCdSectorBytes];
    int ok = 1;
    for (int32_t s : order) {
        ok &= chd ? ChdReadRawSector(s, sector) : HostReadRawSector(nullptr, s, sector);
    }
    return ok;
}

// The BIN forms: every data-track sector in order or at random.
void BM_BinReadSectors(benchmark::State &state)
{
    const int form = (int)state.range(0);
    const int pattern = (int)state.range(1);
    if (!OpenImage(form)) {
        state.SkipWithError("the builder disc did not open");
        return;
    }
    state.SetLabel(std::string(kFormNames[form]) + " " + kPatternNames[pattern]);
    const std::vector<int32_t> order = PatternSectors(pattern, 0, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAll(order, false));
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)order.size() * kCdSectorBytes);
    HostCloseDiscImage();
}
BENCHMARK(BM_BinReadSectors)
    ->ArgsProduct({{kFormBin, kFormCue}, {kPatternSequential, kPatternRandom}})
    ->Unit(benchmark::kMillisecond);

// A CHD read in each pattern, timed per sector against reading as many
// sectors in order in the same iteration: "vs_sequential" is the pattern's
// time per sector as a multiple of the sequential one's, and
// "hunks_per_sector" the hunks it decompressed per sector read (one in
// eight when each hunk of chdman's eight sectors is read once).
void BM_ChdReadPattern(benchmark::State &state)
{
    const int form = (int)state.range(0);
    const int pattern = (int)state.range(1);
    if (!OpenImage(form)) {
        state.SkipWithError("the builder disc did not open");
        return;
    }
    state.SetLabel(std::string(kFormNames[form]) + " " + kPatternNames[pattern]);
    const int32_t dataStart = Tesk_CdGetTrackSector(1);
    const int32_t musicStart = Tesk_CdGetTrackSector(2);
    const std::vector<int32_t> order = PatternSectors(pattern, dataStart, musicStart);
    const std::vector<int32_t> sequential = PatternSectors(kPatternSequential, dataStart, musicStart);
    double patternSeconds = 0.0;
    double sequentialSeconds = 0.0;
    uint64_t hunks = 0;
    int ok = 1;
    for (auto _ : state) {
        zvbench::Stopwatch reference;
        ok &= ReadAll(sequential, true);
        sequentialSeconds += reference.elapsed().wall;
        uint64_t before = ChdHunkReads();
        zvbench::Stopwatch watch;
        ok &= ReadAll(order, true);
        double seconds = watch.elapsed().wall;
        hunks += ChdHunkReads() - before;
        patternSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    HostCloseDiscImage();
    if (!ok) {
        state.SkipWithError("a sector did not read");
        return;
    }
    const double sectors = (double)state.iterations() * (double)order.size();
    state.counters["vs_sequential"] =
        (patternSeconds / sectors) / (sequentialSeconds / ((double)state.iterations() * (double)sequential.size()));
    state.counters["hunks_per_sector"] = (double)hunks / sectors;
    state.SetBytesProcessed(state.iterations() * (int64_t)order.size() * kCdSectorBytes);
}
BENCHMARK(BM_ChdReadPattern)
    ->ArgsProduct({{kFormChdZlib, kFormChdLzma, kFormChdFlac},
                   {kPatternSequential, kPatternTwoStreams, kPatternTwelveStreams, kPatternRandom}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int IdentifyReader(void *user, int32_t sector, uint8_t *buffer)
{
    return HostReadRawSector(user, sector, buffer);
}

void BM_DiscIdentify(benchmark::State &state)
{
    const int form = (int)state.range(0);
    if (!OpenImage(form)) {
        state.SkipWithError("the builder disc did not open");
        return;
    }
    state.SetLabel(kFormNames[form]);
    DiscIdentity identity;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DiscIdentify(IdentifyReader, nullptr, &identity));
    }
    if (!identity.identified) {
        state.SkipWithError("not identified");
    }
    HostCloseDiscImage();
}
BENCHMARK(BM_DiscIdentify)->DenseRange(kFormBin, kFormChdFlac)->Unit(benchmark::kMillisecond);

} // namespace
