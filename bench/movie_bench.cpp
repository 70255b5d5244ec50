// Movie decoding on the builder disc's longest movie (320 × 240, the span
// of the retail ending): ms per frame of our decoder beside ffmpeg decoding
// the same movie's sectors in the same run (as a ratio), and the start
// latency of playback, which reads the whole span before the first frame.
#include "bench/disc_bench_kit.h"
#include "data/disc_stream_table.h"
#include "data/fmv_host.h"
#include "data/host_disc.h"
#include "game/movie/fmv_state.h"
#include "tesk/src/tesk/libpress.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const int kLongMovie = 10;
const uint32_t kLongSpan = 15168; // the retail ending's sectors

const zvbench::BenchDisc &Disc(void)
{
    static zvbench::BenchDisc s_disc;
    static bool s_tried = false;
    if (!s_tried) {
        s_tried = true;
        DiscBuilderOptions options;
        options.outputs = kDiscOutputCue | kDiscOutputRawBin;
        options.movieChunksPerFrame = 5;
        options.movieSectors[kLongMovie] = kLongSpan;
        zvbench::BuildBenchDisc(options, &s_disc);
    }
    return s_disc;
}

// The long movie's raw sectors, cut from the raw BIN into a file of their own.
struct LongMovie {
    std::string path;
    std::vector<uint8_t> sectors;
    std::vector<std::vector<uint8_t>> frames; // assembled bitstreams
};

const LongMovie *Movie(void)
{
    static LongMovie s_movie;
    static bool s_tried = false;
    if (!s_tried) {
        s_tried = true;
        const zvbench::BenchDisc &disc = Disc();
        FILE *bin = disc.ready ? fopen(disc.manifest.rawBinPath.c_str(), "rb") : nullptr;
        if (bin == nullptr) {
            return nullptr;
        }
        const uint64_t first = (uint64_t)disc.manifest.movie.start + disc.manifest.movieStarts[kLongMovie];
        s_movie.sectors.resize((uint64_t)disc.manifest.movieSectors[kLongMovie] * kFmvSectorBytes);
        int ok = fseeko(bin, (off_t)(first * kFmvSectorBytes), SEEK_SET) == 0 &&
                 fread(s_movie.sectors.data(), 1, s_movie.sectors.size(), bin) == s_movie.sectors.size();
        fclose(bin);
        s_movie.path = disc.directory + "/long.str";
        FILE *out = fopen(s_movie.path.c_str(), "wb");
        ok = ok && out != nullptr && fwrite(s_movie.sectors.data(), 1, s_movie.sectors.size(), out) ==
                                         s_movie.sectors.size();
        if (out != nullptr) {
            fclose(out);
        }
        uint64_t cursor = 0;
        std::vector<uint8_t> bitstream(kFmvBitstreamBytes);
        FmvAssembledFrame frame;
        while (ok && HostFmvAssembleStrFrame(s_movie.sectors.data(), s_movie.sectors.size() / kFmvSectorBytes,
                                             &cursor, bitstream.data(), bitstream.size(), &frame)) {
            s_movie.frames.emplace_back(bitstream.begin(), bitstream.begin() + (long)frame.size);
        }
        if (!ok || s_movie.frames.empty()) {
            return nullptr;
        }
    }
    return s_movie.frames.empty() ? nullptr : &s_movie;
}

// One 320 × 240 frame the way playback decodes it, into picture.
void DecodeFrame(const std::vector<uint8_t> &bitstream, uint16_t *codes, uint8_t *picture)
{
    DecDCTReset(0);
    DecDCTvlc(bitstream.data(), codes);
    DecDCTin(codes, 3);
    uint8_t macroblock[768];
    for (int mx = 0; mx < 320; mx += 16) {
        for (int my = 0; my < 240; my += 16) {
            DecDCTout((uint32_t *)macroblock, 192);
            for (int y = 0; y < 16; y++) {
                memcpy(picture + ((my + y) * 320 + mx) * 3, macroblock + y * 48, 48);
            }
        }
    }
}

void BM_MovieFrameDecode(benchmark::State &state)
{
    const LongMovie *movie = Movie();
    if (movie == nullptr) {
        state.SkipWithError("the builder disc's movie could not be read");
        return;
    }
    std::vector<uint16_t> codes(kFmvCodeBytes / 2);
    std::vector<uint8_t> picture(320 * 240 * 3);
    size_t next = 0;
    zvbench::Stopwatch ours;
    for (auto _ : state) {
        DecodeFrame(movie->frames[next], codes.data(), picture.data());
        benchmark::DoNotOptimize(picture.data());
        next = (next + 1) % movie->frames.size();
    }
    const zvbench::Times spent = ours.elapsed();
    const double runs = (double)state.iterations();
    state.counters["ms_per_frame"] = spent.wall * 1000.0 / runs;

    // ffmpeg on every frame of the same sectors, once to its own YCbCr
    // pictures and once to 24-bit RGB as ours are.
    const double oursMs = spent.wall * 1000.0 / runs;
    for (const char *format : {"", "rgb24"}) {
        std::vector<std::string> command = {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", movie->path,
                                            "-map", "0:v:0"};
        if (format[0] != '\0') {
            command.insert(command.end(), {"-pix_fmt", format});
        }
        command.insert(command.end(), {"-f", "null", "-"});
        zvbench::Times theirs;
        if (!zvbench::RunTimed(command, "", &theirs)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const double theirsMs = theirs.wall * 1000.0 / (double)movie->frames.size();
        const std::string name = format[0] != '\0' ? "ffmpeg_rgb24" : "ffmpeg";
        state.counters[name + "_ms_per_frame"] = theirsMs;
        state.counters["vs_" + name] = oursMs / theirsMs;
    }
    state.counters["frames"] = (double)movie->frames.size();
}
BENCHMARK(BM_MovieFrameDecode)->Unit(benchmark::kMillisecond);

int UploadNowhere(const uint8_t *rgb, int width, int height)
{
    (void)rgb;
    return width > 0 && height > 0;
}

int DriveIdle(uint8_t command, uint8_t *param, uint8_t *result)
{
    (void)command;
    (void)param;
    (void)result;
    return 1;
}

void XaEndIgnored(int32_t sector)
{
    (void)sector;
}

int NotPlaying(void)
{
    return 0;
}

// From the movie scene's start to the first frame shown: the whole span read
// from the CUE image, the first frame assembled, decoded and handed over.
void BM_MovieStartLatency(benchmark::State &state)
{
    const zvbench::BenchDisc &disc = Disc();
    if (!disc.ready || zvbench::Quietly([&] {
            if (!HostOpenDiscImage(disc.manifest.cuePath.c_str())) {
                return 0;
            }
            HostAdoptDiscStreamTable();
            return 1;
        }) != 1) {
        state.SkipWithError("the builder disc did not open");
        return;
    }
    const FmvSeams quiet = {UploadNowhere, DriveIdle, XaEndIgnored, NotPlaying};
    HostFmvSetSeamsForTests(&quiet);
    setenv("ZORV_PORT_TEST_MODE", "1", 1);
    for (auto _ : state) {
        g_StreamLoc = &g_StreamCdEntries[kLongMovie];
        g_StreamFrameCount = 0;
        g_Fmv = FmvState{0, kFmvPhaseStart, 4};
        StartFmvPlayback();
        state.PauseTiming();
        if (g_Fmv.phase != kFmvPhasePlaying) {
            state.SkipWithError("the movie did not start");
            break;
        }
        EndFmv();
        state.ResumeTiming();
    }
    state.counters["span_sectors"] = HostStreamSectorSpan(kLongMovie);
    unsetenv("ZORV_PORT_TEST_MODE");
    HostFmvSetSeamsForTests(nullptr);
    HostCloseDiscImage();
}
BENCHMARK(BM_MovieStartLatency)->Unit(benchmark::kMillisecond);

} // namespace
