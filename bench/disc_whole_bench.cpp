// Like against like on a builder disc of about 240 MB (a 54 MB archive of
// placeholder bytes and two CD-DA tracks), built once per run into a
// temporary folder that is removed at the end:
// - each CHD of it read end to end through our reader and written out as
//   one BIN, as chdman extractcd writes it, beside chdman extractcd of the
//   same image in the same iteration;
// - the disc's BIN hashed by our file hash on each SHA-256 path beside
//   sha256sum on the same file in the same iteration.
// "vs_<tool>" is our wall time as a fraction of the tool's (below 1: we are
// faster), "vs_<tool>_cpu" the same by CPU time (user and system).
#include "bench/disc_bench_kit.h"
#include "data/disc_chd.h"
#include "data/sha256.h"
#include "data/sha256_internal.h"
#include "tesk/src/tesk/libcd.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace {

enum { kCodecNone, kCodecZlib, kCodecLzma, kCodecFlac };

const char *const kCodecNames[] = {"none", "cdzl", "cdlz", "cdfl"};

enum { kWriteSectors = 448 }; // about 1 MiB a write

const zvbench::BenchDisc &BigDisc(void)
{
    static zvbench::BenchDisc s_disc;
    static bool s_tried = false;
    if (!s_tried) {
        s_tried = true;
        DiscBuilderOptions options;
        options.archiveEntryMinBytes = 400000;
        options.archiveEntryMaxBytes = 400000;
        options.audioTracks = {DiscBuilderAudioTrack{40000}, DiscBuilderAudioTrack{40000}};
        options.chds = {{"none", 0}, {"cdzl", 0}, {"cdlz", 0}, {"cdfl", 0}};
        options.outputs = kDiscOutputCue;
        zvbench::BuildBenchDisc(options, &s_disc);
    }
    return s_disc;
}

int WriteAll(int fd, const uint8_t *bytes, size_t size)
{
    while (size > 0) {
        ssize_t wrote = write(fd, bytes, size);
        if (wrote <= 0) {
            return 0;
        }
        bytes += wrote;
        size -= (size_t)wrote;
    }
    return 1;
}

// Every sector of every track, from INDEX 01 to the track's end, read
// through our reader in disc order and written to one BIN with CD audio in
// little-endian order, as extractcd writes it (extractcd also writes the
// stored pregaps, 300 sectors here, which our reader does not serve).
int ExtractThroughReader(const std::string &chd, const std::string &bin, uint64_t *bytes)
{
    const DiscBuilderManifest &disc = BigDisc().manifest;
    if (!zvbench::Quietly([&] { return ChdOpen(chd.c_str()); })) {
        return 0;
    }
    int fd = open(bin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<uint8_t> buffer((size_t)kWriteSectors * kCdSectorBytes);
    int ok = fd >= 0;
    *bytes = 0;
    for (size_t t = 0; t < disc.tracks.size() && ok; t++) {
        const int32_t start = Tesk_CdGetTrackSector((int)t + 1);
        const int32_t sectors = disc.tracks[t].sectors;
        for (int32_t k = 0; k < sectors && ok; k += kWriteSectors) {
            const int32_t count = sectors - k < kWriteSectors ? sectors - k : kWriteSectors;
            for (int32_t i = 0; i < count && ok; i++) {
                uint8_t *sector = buffer.data() + (size_t)i * kCdSectorBytes;
                ok = ChdReadRawSector(start + k + i, sector);
                for (int b = 0; disc.tracks[t].audio && b < kCdSectorBytes; b += 2) {
                    std::swap(sector[b], sector[b + 1]);
                }
            }
            ok = ok && WriteAll(fd, buffer.data(), (size_t)count * kCdSectorBytes);
            *bytes += (uint64_t)count * kCdSectorBytes;
        }
    }
    if (fd >= 0 && close(fd) != 0) {
        ok = 0;
    }
    ChdClose();
    return ok;
}

void SetRatios(benchmark::State &state, const char *tool, const zvbench::Times &ours,
               const zvbench::Times &theirs)
{
    const double runs = (double)state.iterations();
    state.counters[std::string(tool) + "_s"] = theirs.wall / runs;
    state.counters["ours_cpu_s"] = ours.cpu / runs;
    state.counters[std::string(tool) + "_cpu_s"] = theirs.cpu / runs;
    state.counters["vs_" + std::string(tool)] = ours.wall / theirs.wall;
    state.counters["vs_" + std::string(tool) + "_cpu"] = ours.cpu / theirs.cpu;
}

void BM_ChdExtractVsChdman(benchmark::State &state)
{
    const int codec = (int)state.range(0);
    const zvbench::BenchDisc &disc = BigDisc();
    if (!disc.ready) {
        state.SkipWithError("the builder disc was not built");
        return;
    }
    state.SetLabel(kCodecNames[codec]);
    const std::string chd = disc.manifest.chdPaths[(size_t)codec];
    const std::string out = disc.directory + "/extract";
    zvbench::Times ours;
    zvbench::Times chdman;
    uint64_t bytes = 0;
    for (auto _ : state) {
        zvbench::Stopwatch watch;
        int ok = ExtractThroughReader(chd, out + "-ours.bin", &bytes);
        zvbench::Times run = watch.elapsed();
        ours += run;
        state.SetIterationTime(run.wall);
        zvbench::Times tool;
        if (!ok || !zvbench::RunTimed({"chdman", "extractcd", "-f", "-i", chd, "-o", out + "-chdman.cue", "-ob",
                                       out + "-chdman.bin"},
                                      "", &tool)) {
            state.SkipWithError(ok ? "chdman extractcd failed" : "our reader failed");
            return;
        }
        chdman += tool;
    }
    unlink((out + "-ours.bin").c_str());
    unlink((out + "-chdman.bin").c_str());
    unlink((out + "-chdman.cue").c_str());
    SetRatios(state, "chdman", ours, chdman);
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_ChdExtractVsChdman)
    ->DenseRange(kCodecNone, kCodecFlac)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_Sha256FileVsSha256sum(benchmark::State &state)
{
    const int path = (int)state.range(0);
    const zvbench::BenchDisc &disc = BigDisc();
    if (!disc.ready) {
        state.SkipWithError("the builder disc was not built");
        return;
    }
    if (path == kSha256ShaNi && !Sha256HaveShaNi()) {
        state.SkipWithError("this processor has no SHA extensions");
        return;
    }
    state.SetLabel(path == kSha256ShaNi ? "SHA extensions" : "portable");
    const std::string &file = disc.manifest.binPath;
    const std::string listing = disc.directory + "/sha256sum.txt";
    zvbench::Times ours;
    zvbench::Times tool;
    char digest[kSha256HexSize] = "";
    for (auto _ : state) {
        zvbench::Stopwatch watch;
        int ok = Sha256FileOnPath(file.c_str(), UINT64_MAX, digest, path);
        zvbench::Times run = watch.elapsed();
        ours += run;
        state.SetIterationTime(run.wall);
        zvbench::Times theirs;
        if (!ok || !zvbench::RunTimed({"sha256sum", file}, listing, &theirs)) {
            state.SkipWithError(ok ? "sha256sum failed" : "our hash failed");
            return;
        }
        tool += theirs;
    }
    char line[kSha256HexSize] = "";
    FILE *in = fopen(listing.c_str(), "r");
    if (in == nullptr || fread(line, 1, 64, in) != 64 || strcmp(line, digest) != 0) {
        state.SkipWithError("our digest is not sha256sum's");
    }
    if (in != nullptr) {
        fclose(in);
    }
    SetRatios(state, "sha256sum", ours, tool);
    struct stat info = {};
    if (stat(file.c_str(), &info) == 0) {
        state.SetBytesProcessed(state.iterations() * (int64_t)info.st_size);
    }
}
BENCHMARK(BM_Sha256FileVsSha256sum)
    ->Arg(kSha256Portable)
    ->Arg(kSha256ShaNi)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
