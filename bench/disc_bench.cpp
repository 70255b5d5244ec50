// Disc reading speed on a builder disc: raw sector reads from a BIN and from
// CHDs of each codec, sequential and random, beside chdman's own extraction
// of the same CHD; identification per image form; SHA-256 beside sha256sum.
#include "data/disc_chd.h"
#include "data/disc_identify.h"
#include "data/host_disc.h"
#include "data/sha256.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tools/disc_builder/disc_builder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

enum { kFormBin, kFormChdNone, kFormChdZlib, kFormChdLzma, kFormChdFlac, kFormCue };

const char *const kFormNames[] = {"bin", "chd-none", "chd-cdzl", "chd-cdlz", "chd-cdfl", "cue"};

struct BenchDisc {
    std::string directory;
    DiscBuilderManifest manifest;
    bool ready = false;
};

// Seconds a program takes, run with its output thrown away; -1 on failure.
double TimeProgram(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a step with standard error thrown away (the builder and the image
// opener report on it).
template <typename Step>
auto Quietly(Step step)
{
    fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 2);
        close(null);
    }
    auto result = step();
    fflush(stderr);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    return result;
}

int OpenImage(const std::string &path)
{
    return Quietly([&] { return HostOpenDiscImage(path.c_str()); });
}

// A disc of a few megabytes, built once, in every form.
const BenchDisc &Disc(void)
{
    static BenchDisc s_disc;
    if (!s_disc.ready) {
        tesk_logLevel = kTeskLogError;
        char pattern[] = "/tmp/zorv-bench-XXXXXX";
        const char *made = mkdtemp(pattern);
        s_disc.directory = made != nullptr ? made : "";
        DiscBuilderOptions options;
        options.archiveEntryMaxBytes = 40000;
        options.audioTracks = {DiscBuilderAudioTrack{1500}, DiscBuilderAudioTrack{1500}};
        options.chds = {{"none", 0}, {"cdzl", 0}, {"cdlz", 0}, {"cdfl", 0}};
        options.outputs = kDiscOutputCue | kDiscOutputRawBin;
        s_disc.ready = !s_disc.directory.empty() && Quietly([&] {
            return DiscBuilderWrite(&options, (s_disc.directory + "/disc").c_str(), &s_disc.manifest) == 1;
        });
        atexit([] { TimeProgram({"rm", "-rf", s_disc.directory}); });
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

// Every data-track sector in order, or in one fixed shuffled order.
std::vector<int32_t> SectorOrder(int32_t count, bool random)
{
    std::vector<int32_t> order((size_t)count);
    for (int32_t i = 0; i < count; i++) {
        order[(size_t)i] = i;
    }
    if (random) {
        uint32_t seed = 12345;
        for (int32_t i = count - 1; i > 0; i--) {
            seed = seed * 1664525u + 1013904223u;
            std::swap(order[(size_t)i], order[seed % (uint32_t)(i + 1)]);
        }
    }
    return order;
}

void BM_DiscReadSectors(benchmark::State &state)
{
    const int form = (int)state.range(0);
    const bool random = state.range(1) != 0;
    if (!Disc().ready || !OpenImage(FormPath(form))) {
        state.SkipWithError("the builder disc did not open");
        return;
    }
    state.SetLabel(std::string(kFormNames[form]) + (random ? " random" : " sequential"));
    std::vector<int32_t> order = SectorOrder(Disc().manifest.dataTrackSectors, random);
    uint8_t sector[kCdSectorBytes];
    for (auto _ : state) {
        for (int32_t s : order) {
            benchmark::DoNotOptimize(HostReadRawSector(nullptr, s, sector));
        }
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)order.size() * kCdSectorBytes);
    HostCloseDiscImage();
}
BENCHMARK(BM_DiscReadSectors)
    ->ArgsProduct({{kFormBin, kFormChdNone, kFormChdZlib, kFormChdLzma, kFormChdFlac}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The whole CHD, every track, against chdman extracting the same image in
// the same run: "vs_chdman" is our time as a fraction of chdman's.
void BM_ChdWholeDiscVsChdman(benchmark::State &state)
{
    const int form = (int)state.range(0);
    const std::string chd = FormPath(form);
    if (!Disc().ready || !OpenImage(chd)) {
        state.SkipWithError("the builder disc did not open");
        return;
    }
    state.SetLabel(kFormNames[form]);
    const int32_t leadOut = Disc().manifest.leadOut;
    uint8_t sector[kCdSectorBytes];
    double ours = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int32_t s = 0; s < leadOut; s++) {
            benchmark::DoNotOptimize(ChdReadRawSector(s, sector));
        }
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    HostCloseDiscImage();
    const std::string out = Disc().directory + "/extract";
    double chdman = TimeProgram({"chdman", "extractcd", "-i", chd, "-o", out + ".cue", "-ob", out + ".bin", "-f"});
    if (chdman <= 0.0) {
        state.SkipWithError("chdman extractcd failed");
        return;
    }
    state.counters["chdman_ms"] = chdman * 1000.0;
    state.counters["vs_chdman"] = ours / (double)state.iterations() / chdman;
    state.SetBytesProcessed(state.iterations() * (int64_t)leadOut * kCdSectorBytes);
}
BENCHMARK(BM_ChdWholeDiscVsChdman)
    ->DenseRange(kFormChdNone, kFormChdFlac)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int IdentifyReader(void *user, int32_t sector, uint8_t *buffer)
{
    return HostReadRawSector(user, sector, buffer);
}

void BM_DiscIdentify(benchmark::State &state)
{
    const int form = (int)state.range(0);
    if (!Disc().ready || !OpenImage(FormPath(form))) {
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
BENCHMARK(BM_DiscIdentify)
    ->Arg(kFormCue)
    ->Arg(kFormBin)
    ->DenseRange(kFormChdNone, kFormChdFlac)
    ->Unit(benchmark::kMillisecond);

// SHA-256 over a 16 MiB file; "sha256sum_MBps" is the system tool on the
// same file in the same run.
void BM_Sha256(benchmark::State &state)
{
    const size_t size = 16u << 20;
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; i++) {
        data[i] = (uint8_t)(i * 2654435761u >> 24);
    }
    char hex[kSha256HexSize];
    for (auto _ : state) {
        Sha256State sha;
        Sha256Init(&sha);
        Sha256Update(&sha, data.data(), data.size());
        Sha256Finish(&sha, hex);
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
    if (!Disc().ready) {
        return;
    }
    const std::string file = Disc().directory + "/sha.bin";
    FILE *out = fopen(file.c_str(), "wb");
    if (out == nullptr || fwrite(data.data(), 1, size, out) != size || fclose(out) != 0) {
        return;
    }
    double seconds = TimeProgram({"sha256sum", file});
    if (seconds > 0.0) {
        state.counters["sha256sum_MBps"] = (double)size / 1e6 / seconds;
    }
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond);

} // namespace
