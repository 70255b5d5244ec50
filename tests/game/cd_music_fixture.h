// The CD music on the real drive: builder discs whose music tracks are sine
// tones of their own frequency, a virtual disc with a five-minute track, the
// audio device on SDL's dummy driver and paused so that the test is the only
// one to pull CD audio, and sox to name what was pulled.
#pragma once

#include "game/cd/cd_audio.h"
#include "game/scene/scene_state.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tests/support/sox_stat.h"
#include "tests/support/temp_dir.h"
#include "tools/disc_builder/disc_builder.h"
#include "tools/disc_builder/disc_sector.h"
#include "tools/disc_builder/disc_tone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zvtest {

enum {
    kCdFramesPerTick = 735, // 44,100 / 60
    kCdFramesPerSector = 588,
};

inline DiscBuilderManifest BuildMusicDisc(const TempDir &dir, const std::string &name,
                                          const std::vector<DiscBuilderAudioTrack> &tracks)
{
    DiscBuilderOptions options;
    options.audioTracks = tracks;
    options.outputs = kDiscOutputCue | kDiscOutputCueMulti;
    options.movieCount = 1;
    DiscBuilderManifest manifest;
    testing::internal::CaptureStderr();
    const int built = DiscBuilderWrite(&options, dir.sub(name).c_str(), &manifest);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(built, 1) << messages;
    return manifest;
}

// Tracks 2..17, built once per test program.
inline const DiscBuilderManifest &MusicDisc(void)
{
    static std::unique_ptr<TempDir> s_dir;
    static DiscBuilderManifest s_manifest;
    if (!s_dir) {
        s_dir = std::make_unique<TempDir>();
        s_manifest = BuildMusicDisc(*s_dir, "music", DiscBuilderMusicTracks(16));
    }
    return s_manifest;
}

// The virtual disc: a data track, a short track 2 and track 3 of 5:10 of a
// full-scale tone at a quarter of the sample rate (samples 0, 32767, 0,
// -32767), made sector by sector as the drive asks.
constexpr int32_t kVirtualTrack3Start = 1450;
constexpr int32_t kVirtualTrack3Sectors = 310 * 75;
constexpr int32_t kVirtualTrack2Hz = 600;
constexpr int32_t kVirtualTrack3Hz = 11025;
const CdSectorBackendTrack kVirtualTracks[] = {
    {0, 1000, 0, 0}, {1150, 1300, 1, 0}, {kVirtualTrack3Start, kVirtualTrack3Start + kVirtualTrack3Sectors, 1, 0}};

inline int ReadVirtualSector(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    if (sector >= kVirtualTrack3Start) {
        DiscToneSector(buffer, sector - kVirtualTrack3Start, kVirtualTrack3Hz, 32767);
    } else if (sector >= kVirtualTracks[1].start) {
        DiscToneSector(buffer, sector - kVirtualTracks[1].start, kVirtualTrack2Hz, kDiscToneAmplitude);
    } else {
        memset(buffer, 0, kDiscSectorBytes);
    }
    return kDiscSectorBytes;
}

class CdMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tesk_AudioDestroy();
        Tesk_CdResetForTests();
        CdInit();
        g_Cd = CdAudioState{};
        g_SceneId = 0;
        g_CdTrackEnded = 0;
    }
    void TearDown() override
    {
        Tesk_CdResetForTests();
        Tesk_AudioDestroy();
    }

    // The drive gets the disc, then the game's start-up; the device opened
    // by the CD mode is paused at once.
    void Start(const std::string &cue)
    {
        ASSERT_EQ(Tesk_CdSetDiskPath(cue.c_str()), 0);
        StartCdMusic();
    }
    void StartVirtual()
    {
        ASSERT_EQ(Tesk_CdSetSectorBackend(kVirtualTracks, 3, kVirtualTracks[2].end, ReadVirtualSector, nullptr), 0);
        StartCdMusic();
    }
    void StartCdMusic()
    {
        InitCdAudio();
        Tesk_AudioPause();
    }

    static void Ticks(int count)
    {
        for (int i = 0; i < count; i++) {
            TickCdAudio();
        }
    }
    // Ticks until the drive plays; the ticks it took, or -1.
    static int TicksUntilPlaying(int limit = 30)
    {
        for (int i = 1; i <= limit; i++) {
            TickCdAudio();
            if (Tesk_CdAudioPlaying()) {
                return i;
            }
        }
        return -1;
    }
    // Up to frames stereo frames of CD audio, as the sound processor pulls.
    static std::vector<int16_t> Pull(int64_t frames)
    {
        std::vector<int16_t> out;
        int16_t chunk[4096 * 2];
        while (frames > 0) {
            const int want = frames < 4096 ? (int)frames : 4096;
            const int got = Tesk_CdPullSamples(chunk, want);
            if (got <= 0) {
                break;
            }
            out.insert(out.end(), chunk, chunk + got * 2);
            frames -= got;
        }
        return out;
    }
    static int64_t Skip(int64_t frames)
    {
        int64_t skipped = 0;
        int16_t chunk[4096 * 2];
        while (skipped < frames) {
            const int want = frames - skipped < 4096 ? (int)(frames - skipped) : 4096;
            const int got = Tesk_CdPullSamples(chunk, want);
            if (got <= 0) {
                break;
            }
            skipped += got;
        }
        return skipped;
    }
    static int32_t PeakLeft(const std::vector<int16_t> &samples)
    {
        int32_t peak = 0;
        for (size_t i = 0; i < samples.size(); i += 2) {
            peak = samples[i] > peak ? samples[i] : peak;
        }
        return peak;
    }
    // sox's rough frequency of the left channel.
    double Frequency(const std::vector<int16_t> &samples)
    {
        const std::string path = m_dir.sub("pulled.raw");
        EXPECT_TRUE(WriteRawStereo(path, samples));
        SoxStat stat;
        std::string error;
        EXPECT_TRUE(RunSoxStat(SoxRawStereoInput(path), 0, 0, &stat, &error)) << error;
        return stat.frequency;
    }

    TempDir m_dir;
};

} // namespace zvtest
