// Movie decoding on the builder disc's longest movie (320 × 240, the span
// of the retail ending): ms per frame of our decoder, its processor time
// beside a single-threaded ffmpeg decoding the same movie's sectors in the
// same run (as a ratio), and the start latency of playback, which reads the
// whole span before the first frame.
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
#include <time.h>

#include <algorithm>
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

// Processor seconds of this thread.
double ThreadSeconds(void)
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// One frame after another, the way playback goes.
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
    const double start = ThreadSeconds();
    for (auto _ : state) {
        DecodeFrame(movie->frames[next], codes.data(), picture.data());
        benchmark::DoNotOptimize(picture.data());
        next = (next + 1) % movie->frames.size();
    }
    state.counters["cpu_ms_per_frame"] = (ThreadSeconds() - start) * 1000.0 / (double)state.iterations();
}
BENCHMARK(BM_MovieFrameDecode)->Unit(benchmark::kMillisecond);

// Our decoder against ffmpeg by processor time on the same frames: every
// frame of the movie decoded to 24-bit RGB by our loop (this thread's time)
// and by one ffmpeg process on one thread, decoder and scaler alike (the
// child's user and system time). Rounds alternate between the two and the
// medians are compared, which load on the machine moves far less than wall
// time. ffmpeg's time holds its start-up and probing, shown apart as the
// time of a run that stops after one frame; its time to its own YCbCr
// pictures is shown beside.
void BM_MovieDecodeVsFfmpeg(benchmark::State &state)
{
    const LongMovie *movie = Movie();
    if (movie == nullptr) {
        state.SkipWithError("the builder disc's movie could not be read");
        return;
    }
    const int kRounds = 3;
    const double frames = (double)movie->frames.size();
    std::vector<uint16_t> codes(kFmvCodeBytes / 2);
    std::vector<uint8_t> picture(320 * 240 * 3);
    // To RGB24, to its own pictures, and to RGB24 stopping after one frame.
    struct Run {
        std::vector<std::string> output; // options after the input
        std::vector<double> seconds;
    } runs[] = {
        {{"-map", "0:v:0", "-pix_fmt", "rgb24", "-f", "null", "-"}, {}},
        {{"-map", "0:v:0", "-f", "null", "-"}, {}},
        {{"-map", "0:v:0", "-frames:v", "1", "-pix_fmt", "rgb24", "-f", "null", "-"}, {}},
    };
    std::vector<double> ours;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; round++) {
            const double start = ThreadSeconds();
            for (const std::vector<uint8_t> &frame : movie->frames) {
                DecodeFrame(frame, codes.data(), picture.data());
                benchmark::DoNotOptimize(picture.data());
            }
            ours.push_back(ThreadSeconds() - start);
            for (Run &run : runs) {
                std::vector<std::string> command = {"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1",
                                                    "-filter_threads", "1", "-i", movie->path};
                command.insert(command.end(), run.output.begin(), run.output.end());
                zvbench::Times theirs;
                if (!zvbench::RunTimed(command, "", &theirs)) {
                    state.SkipWithError("ffmpeg failed");
                    return;
                }
                run.seconds.push_back(theirs.cpu);
            }
        }
    }
    const double oursMs = Median(ours) * 1000.0 / frames;
    const double rgbMs = Median(runs[0].seconds) * 1000.0 / frames;
    const double ownMs = Median(runs[1].seconds) * 1000.0 / frames;
    const double startMs = Median(runs[2].seconds) * 1000.0;
    // Past ffmpeg's start: its frames after the first alone.
    const double pastStartMs = (rgbMs * frames - startMs) / (frames - 1.0);
    state.counters["frames"] = frames;
    state.counters["cpu_ms_per_frame"] = oursMs;
    state.counters["ffmpeg_rgb24_cpu_ms_per_frame"] = rgbMs;
    state.counters["ffmpeg_cpu_ms_per_frame"] = ownMs;
    state.counters["ffmpeg_start_cpu_ms"] = startMs;
    state.counters["vs_ffmpeg_rgb24"] = oursMs / rgbMs;
    state.counters["vs_ffmpeg"] = oursMs / ownMs;
    state.counters["vs_ffmpeg_rgb24_past_start"] = oursMs / pastStartMs;
    printf("movie decode by processor time: ours / single-threaded ffmpeg to RGB24 = %.3f (%.3f past its start)\n",
           oursMs / rgbMs, oursMs / pastStartMs);
}
BENCHMARK(BM_MovieDecodeVsFfmpeg)->Iterations(1)->Unit(benchmark::kSecond);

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
