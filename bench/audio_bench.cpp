// The audio thread's work: the sound processor with 24 voices at a high
// pitch, reverb and the CD ring fed with CD-DA (ns per output frame, times
// real time on one core; the target is 50× or more), the lock's hold time
// per device callback, and 60 seconds of XA through the decoder and the
// resampler.
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tools/disc_builder/disc_adpcm.h"
#include "tools/disc_builder/disc_sector.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>
#include <vector>

namespace {

int ReadPattern(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    DiscSectorAudio(buffer, sector);
    return kDiscSectorBytes;
}

std::vector<std::vector<uint8_t>> s_xaSectors;

int ReadXa(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    if (sector < 0 || (size_t)sector >= s_xaSectors.size()) {
        return 0;
    }
    memcpy(buffer, s_xaSectors[(size_t)sector].data(), kDiscSectorBytes);
    return kDiscSectorBytes;
}

void Quiet(void)
{
    tesk_logLevel = kTeskLogError + 1;
    Tesk_AudioSetOfflineForTests(1);
    Tesk_CdResetForTests();
    Tesk_SpuResetForTests();
    Tesk_SpuInit();
}

// 24 looping voices of a noisy tone at pitch 0x3FFF (four source samples a
// frame), every voice sent to a reverb with every volume set, and CD-DA at
// full volume into the mix and the reverb.
void SetUpBusyMixer(void)
{
    Quiet();
    DiscAdpcmHistory history = {0.0, 0.0};
    for (int b = 0; b < 64; b++) {
        int16_t samples[kDiscAdpcmBlockSamples];
        for (int i = 0; i < kDiscAdpcmBlockSamples; i++) {
            int n = b * kDiscAdpcmBlockSamples + i;
            samples[i] = (int16_t)(8000.0 * sin(n * 0.05) + ((n * 7919) % 2001) - 1000);
        }
        uint8_t block[16];
        DiscAdpcmEncodeBlock(samples, b % 5, b == 63 ? 0x03 : (b == 0 ? 0x04 : 0x00), &history, block);
        Tesk_SpuMemWrite(0x1000 + (uint32_t)b * 16, block, sizeof(block));
    }
    for (int v = 0; v < kSpuVoiceCount; v++) {
        uint32_t base = (uint32_t)v * 16;
        Tesk_SpuWrite(base + 0x0, 0x1000);
        Tesk_SpuWrite(base + 0x2, 0x1000);
        Tesk_SpuWrite(base + 0x4, 0x3FFF);
        Tesk_SpuWrite(base + 0x6, 0x1000 / 8);
        Tesk_SpuWrite(base + 0x8, 0x000F);
        Tesk_SpuWrite(base + 0xA, 0x0000);
    }
    // A reverb of our own: delays and addresses spread over a 16 KB work
    // area, volumes around half.
    for (uint32_t reg = 0x1C0; reg <= 0x1FE; reg += 2) {
        bool volume = (reg >= 0x1C4 && reg <= 0x1D2) || reg >= 0x1FC;
        Tesk_SpuWrite(reg, volume ? (uint16_t)(0x3000 + (reg & 0x3F) * 0x80) : (uint16_t)(40 + (reg & 0x3F) * 23));
    }
    Tesk_SpuWrite(0x1A2, 0xF800); // 16 KB at the top of sound memory
    Tesk_SpuWrite(0x184, 0x3000);
    Tesk_SpuWrite(0x186, 0x3000);
    Tesk_SpuWrite(0x180, 0x3FFF);
    Tesk_SpuWrite(0x182, 0x3FFF);
    Tesk_SpuWrite(0x1B0, 0x3FFF);
    Tesk_SpuWrite(0x1B2, 0x3FFF);
    Tesk_SpuWrite(0x198, 0xFFFF);
    Tesk_SpuWrite(0x19A, 0x00FF);
    Tesk_SpuWrite(0x1AA, 0xC085);
    Tesk_SpuWrite(0x188, 0xFFFF);
    Tesk_SpuWrite(0x18A, 0x00FF);

    const CdSectorBackendTrack track = {0, 1000000, 1, 0};
    Tesk_CdSetSectorBackend(&track, 1, 1000000, ReadPattern, nullptr);
    uint8_t mode = CdlModeDA;
    CdControl(CdlSetmode, &mode, nullptr);
    CdPos pos = {};
    CdIntToPos(0, &pos);
    CdControl(CdlPlay, &pos.minute, nullptr);
}

void ReportFrames(benchmark::State &state, int64_t frames)
{
    state.SetItemsProcessed(frames);
    state.counters["ns_per_frame"] = benchmark::Counter(
        (double)frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] =
        benchmark::Counter((double)frames / (double)kSpuSampleRate, benchmark::Counter::kIsRate);
}

void BM_Mixer24VoicesReverbAndCd(benchmark::State &state)
{
    SetUpBusyMixer();
    std::vector<int16_t> out((size_t)kAudioChunkFrames * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        Tesk_AudioRender(out.data(), kAudioChunkFrames);
        benchmark::DoNotOptimize(out.data());
        frames += kAudioChunkFrames;
    }
    ReportFrames(state, frames);
    Tesk_CdResetForTests();
}
BENCHMARK(BM_Mixer24VoicesReverbAndCd)->Unit(benchmark::kMicrosecond);

// How long one device callback of 1024 frames (a typical device period)
// holds the audio lock: the render of that chunk.
void BM_LockHoldPerCallback(benchmark::State &state)
{
    SetUpBusyMixer();
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        Tesk_AudioRender(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("time per iteration = lock held per 1024-frame callback");
    Tesk_CdResetForTests();
}
BENCHMARK(BM_LockHoldPerCallback)->Unit(benchmark::kMicrosecond);

// 60 seconds of 37.8 kHz stereo XA (1125 sectors of a tone) decoded and
// resampled to 44.1 kHz through the CD pull.
void BM_Xa60SecondsThroughTheResampler(benchmark::State &state)
{
    Quiet();
    if (s_xaSectors.empty()) {
        const int sectors = 60 * 37800 / kDiscXaStereoFrames;
        const int filters[8] = {0, 1, 2, 3, 1, 2, 3, 0};
        DiscAdpcmHistory history[2] = {};
        int64_t n = 0;
        for (int s = 0; s < sectors; s++) {
            std::vector<int16_t> samples((size_t)kDiscXaStereoFrames * 2);
            for (int i = 0; i < kDiscXaStereoFrames; i++, n++) {
                samples[(size_t)i * 2] = (int16_t)(10000.0 * sin(n * 0.07));
                samples[(size_t)i * 2 + 1] = (int16_t)(10000.0 * sin(n * 0.031));
            }
            uint8_t groups[kDiscXaGroups * kDiscXaGroupBytes];
            DiscXaEncodeGroups(samples.data(), 1, filters, history, groups);
            std::vector<uint8_t> sector(kDiscSectorBytes);
            DiscXaSector(sector.data(), s, 1, 1, kDiscXaSubmodeAudio, kDiscXaCodingStereo, groups);
            s_xaSectors.push_back(sector);
        }
    }
    std::vector<int16_t> out(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        Tesk_CdResetForTests();
        const CdSectorBackendTrack track = {0, (int32_t)s_xaSectors.size(), 0, 0};
        Tesk_CdSetSectorBackend(&track, 1, (int32_t)s_xaSectors.size(), ReadXa, nullptr);
        uint8_t mode = CdlModeRT;
        CdControl(CdlSetmode, &mode, nullptr);
        CdPos pos = {};
        CdIntToPos(0, &pos);
        CdControl(CdlReadN, &pos.minute, nullptr);
        int got;
        while ((got = Tesk_CdPullSamples(out.data(), 4096)) > 0) {
            frames += got;
            benchmark::DoNotOptimize(out.data());
        }
    }
    ReportFrames(state, frames);
    Tesk_CdResetForTests();
}
BENCHMARK(BM_Xa60SecondsThroughTheResampler)->Unit(benchmark::kMillisecond);

} // namespace
