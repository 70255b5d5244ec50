// The music volume setting heard on every music path the game plays,
// rendered through the sound processor as the audio device renders it: a
// CD-DA track (the race music, the music select's and the attract demo's),
// a real-time XA stream from the data track (a movie's soundtrack, which
// runs on into the title) and the PCM menu music. The disc is virtual,
// made sector by sector; nothing else sounds.
//
// The volumes, worked by hand from the game's two curves:
// - CD audio: volume = setting x 127 / 15, and the mixer's level is 127 x
//   volume / 127, where 128 is unity and 127 passes the sound unchanged:
//   15 -> 127 (unchanged), 7 -> 59 (x 59/128), 0 -> silence. Then the
//   CD input (0x7FFF limited to 127 x 258 = 32,766 of 32,768) and the main
//   volume (127 x 129 = 16,383 of 16,384).
// - PCM music: volume = setting x 114 / 15 of 127: 15 -> 114, 7 -> 53,
//   0 -> 0; it is added after the main volume.
#include "game/cd/cd_audio.h"
#include "game/save/save_data.h"
#include "game/scene/scene_state.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_runtime.h"
#include "game/sound/sound_settings.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tests/game/save_snapshot.h"
#include "tests/game/sound_runtime_fixture.h"
#include "tools/disc_builder/disc_adpcm.h"
#include "tools/disc_builder/disc_sector.h"
#include "tools/disc_builder/disc_tone.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <vector>

namespace {

using zvtest::SoundRuntimeTest;

enum MusicPath { kPathCdTrack, kPathXaStream, kPathPcmMusic, kPathCount };
const char *const kPathNames[kPathCount] = {"CD-DA track", "XA stream", "PCM music"};

constexpr int32_t kToneAmplitude = 12000;
constexpr double kToneRms = kToneAmplitude / M_SQRT2;
// What the CD input and the main volume leave of CD audio.
constexpr double kCdInputGain = 32766.0 / 32768.0 * 16383.0 / 16384.0;

// The virtual disc: a data track holding an XA stream of a 630 Hz sine
// (mono, 37,800 Hz), and track 2 of a 441 Hz sine, long enough for every
// case.
constexpr int32_t kXaStart = 200;
constexpr int32_t kXaSectors = 96;
constexpr uint8_t kXaFile = 1;
constexpr uint8_t kXaChannel = 1;
constexpr int32_t kXaHz = 630;
constexpr int32_t kTrack2Start = 1150;
constexpr int32_t kTrack2Hz = 441;
const CdSectorBackendTrack kTracks[] = {{0, 1000, 0, 0}, {kTrack2Start, kTrack2Start + 75 * 120, 1, 0}};

// How long the CD input's buffer holds sound already mixed: 4,096 frames,
// under a tenth of a second.
constexpr int kCdBufferFrames = 4096;
constexpr int kMeasureFrames = 8192;

std::vector<std::array<uint8_t, kDiscSectorBytes>> BuildXaStream(void)
{
    std::vector<std::array<uint8_t, kDiscSectorBytes>> sectors(kXaSectors);
    DiscAdpcmHistory history[2] = {};
    const int filters[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<int16_t> samples(kDiscXaMonoSamples);
    uint8_t groups[kDiscXaGroups * kDiscXaGroupBytes];
    for (int32_t s = 0; s < kXaSectors; s++) {
        for (int i = 0; i < kDiscXaMonoSamples; i++) {
            const double t = (double)(s * kDiscXaMonoSamples + i) / 37800.0;
            samples[(size_t)i] = (int16_t)lround(kToneAmplitude * sin(2 * M_PI * kXaHz * t));
        }
        DiscXaEncodeGroups(samples.data(), 0, filters, history, groups);
        DiscXaSector(sectors[(size_t)s].data(), kXaStart + s, kXaFile, kXaChannel, kDiscXaSubmodeAudio, 0, groups);
    }
    return sectors;
}

const std::vector<std::array<uint8_t, kDiscSectorBytes>> &XaStream(void)
{
    static const std::vector<std::array<uint8_t, kDiscSectorBytes>> s_stream = BuildXaStream();
    return s_stream;
}

int ReadSector(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    if (sector >= kXaStart && sector < kXaStart + kXaSectors) {
        memcpy(buffer, XaStream()[(size_t)(sector - kXaStart)].data(), kDiscSectorBytes);
    } else if (sector >= kTrack2Start) {
        DiscToneSector(buffer, sector - kTrack2Start, kTrack2Hz, kToneAmplitude);
    } else {
        memset(buffer, 0, kDiscSectorBytes);
    }
    return kDiscSectorBytes;
}

struct Heard {
    double rms;
    int32_t peak;
};

class MusicVolume : public SoundRuntimeTest {
protected:
    void SetUp() override
    {
        SoundRuntimeTest::SetUp();
        zvtest::ResetSavedState();
        CdInit();
        g_Cd = CdAudioState{};
        g_CdTrackEnded = 0;
        ASSERT_EQ(Tesk_CdSetSectorBackend(kTracks, 2, kTracks[1].end, ReadSector, nullptr), 0);
        InitCdAudio();
        g_BgmVolumeSetting = 15;
        ApplyAudioSettings();
        // A second of a 441 Hz sine as the menu music.
        const uint64_t frames = 44100;
        int16_t *music = (int16_t *)malloc(frames * 4);
        ASSERT_NE(music, nullptr);
        for (uint64_t i = 0; i < frames; i++) {
            music[2 * i] = music[2 * i + 1] = (int16_t)lround(kToneAmplitude * sin(2 * M_PI * (double)i / 100));
        }
        ASSERT_EQ(Tesk_PcmMusicAdopt(music, frames), 0);
    }
    void TearDown() override
    {
        zvtest::ResetSavedState();
        g_Cd = CdAudioState{};
        g_SceneId = 0;
        SoundRuntimeTest::TearDown();
    }

    // The path starts as the game starts it, at the volume in effect.
    void Start(MusicPath path)
    {
        if (path == kPathCdTrack) {
            RequestCdTrack(2);
            StartCdAudio();
            for (int tick = 0; tick < 30 && !Tesk_CdAudioPlaying(); tick++) {
                GameFrame();
            }
            ASSERT_TRUE(Tesk_CdAudioPlaying());
        } else if (path == kPathXaStream) {
            // As a movie's soundtrack starts.
            uint8_t filter[4] = {kXaFile, kXaChannel, 0, 0};
            CdControl(CdlSetfilter, filter, nullptr);
            uint8_t mode = CdlModeRT | CdlModeSpeed;
            CdControl(CdlSetmode, &mode, nullptr);
            CdPos pos;
            CdIntToPos(kXaStart, &pos);
            CdControl(CdlSetloc, (uint8_t *)&pos, nullptr);
            Tesk_CdSetXaEndSector(kXaStart + kXaSectors);
            CdControl(CdlReadN, nullptr, nullptr);
            ASSERT_TRUE(Tesk_CdAudioPlaying());
        } else {
            PlaySequence();
        }
    }

    // Every path quiet, the drive paused and back in the game's mode, so
    // that the next path is heard alone.
    void Stop(void)
    {
        CdControl(CdlPause, nullptr, nullptr);
        CdControl(CdlSetmode, &g_Cd.mode, nullptr);
        Tesk_PcmMusicStop();
        Render(kCdBufferFrames);
    }

    // Frames of the game's services in a scene, then what is heard once
    // the CD input's buffer has played out.
    Heard Listen(int32_t scene)
    {
        g_SceneId = scene;
        for (int i = 0; i < 3; i++) {
            GameFrame();
        }
        Render(kCdBufferFrames);
        const std::vector<int16_t> samples = Render(kMeasureFrames);
        double sum = 0;
        int32_t peak = 0;
        for (int16_t s : samples) {
            sum += (double)s * s;
            peak = abs(s) > peak ? abs(s) : peak;
        }
        return {sqrt(sum / (double)samples.size()), peak};
    }

    // The game's per-frame sound services.
    static void GameFrame(void)
    {
        TickCdAudio();
        TickSequenceAudio();
    }

    // The level heard for a setting on a path, relative to its source.
    static double Gain(MusicPath path, int32_t setting)
    {
        switch (setting) {
        case 15:
            return path == kPathPcmMusic ? 114.0 / 127 : kCdInputGain;
        case 7:
            return path == kPathPcmMusic ? 53.0 / 127 : 59.0 / 128 * kCdInputGain;
        default:
            return 0;
        }
    }

    static void ExpectHeard(const Heard &heard, MusicPath path, int32_t setting)
    {
        const double expected = kToneRms * Gain(path, setting);
        if (expected == 0) {
            EXPECT_EQ(heard.peak, 0) << "silent";
        } else {
            EXPECT_NEAR(heard.rms, expected, kToneRms * 0.005);
        }
    }
};

// The option page's way: the setting changed, then ApplyAudioSettings
// (every frame of the page). Each step down is heard, 0 is silence, and
// the music comes back; the frames that follow keep it in the options, the
// race and the title alike.
TEST_F(MusicVolume, SettingIsHeardOnEveryMusicPath)
{
    const int32_t kOptionPages = kSceneOption + 1;
    const int32_t scenes[] = {kOptionPages, kSceneRace, kSceneFrontend};
    for (int p = 0; p < kPathCount; p++) {
        const MusicPath path = (MusicPath)p;
        SCOPED_TRACE(kPathNames[p]);
        Start(path);
        for (int32_t setting : {15, 7, 0, 7, 15}) {
            SCOPED_TRACE(setting);
            g_BgmVolumeSetting = setting;
            ApplyAudioSettings();
            for (int32_t scene : scenes) {
                SCOPED_TRACE(scene);
                ExpectHeard(Listen(scene), path, setting);
            }
        }
        Stop();
    }
}

// A loaded save brings its music volume with it, on every path; a new
// game's defaults bring full volume back.
TEST_F(MusicVolume, LoadedSaveSetsTheMusicVolume)
{
    for (int32_t saved : {7, 0}) {
        g_BgmVolumeSetting = saved;
        uint8_t block[kSaveStateBlockSize];
        StoreSaveStateBlock(block);
        for (int p = 0; p < kPathCount; p++) {
            const MusicPath path = (MusicPath)p;
            SCOPED_TRACE(testing::Message() << kPathNames[p] << ", saved " << saved);
            InitSaveDefaults();
            Start(path);
            ExpectHeard(Listen(kSceneMemoryCardLoad), path, 15);
            ASSERT_EQ(LoadSaveStateBlock(block), 1);
            EXPECT_EQ(g_BgmVolumeSetting, saved);
            ExpectHeard(Listen(kSceneMemoryCardLoad), path, saved);
            InitSaveDefaults();
            ExpectHeard(Listen(kSceneMenuMode), path, 15);
            Stop();
        }
    }
}

} // namespace
