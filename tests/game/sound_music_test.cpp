// Reverb, the menu music's fade, the BGM shuffle bag, and the CD input that
// the sound library's start would otherwise leave off.
#include "game/math/game_math.h"
#include "game/scene/scene_state.h"
#include "game/sound/bgm_order.h"
#include "game/cd/cd_audio.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_runtime.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/game/sound_runtime_fixture.h"
#include "tests/support/sox_stat.h"

#include <math.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using zvtest::SoundRuntimeTest;

class SoundMusic : public SoundRuntimeTest {};

double Energy(const std::vector<int16_t> &frames)
{
    double sum = 0;
    for (int16_t s : frames) {
        sum += (double)s * s;
    }
    return sum;
}

// A second of a 689 Hz sine as the menu music.
void LoadSineMusic(const std::string &dir)
{
    std::vector<int16_t> frames(2 * 44100);
    for (size_t i = 0; i < frames.size() / 2; i++) {
        frames[2 * i] = frames[2 * i + 1] = (int16_t)lround(8000 * sin(2 * M_PI * (double)i / 64));
    }
    const std::string path = dir + "/music.wav";
    ASSERT_EQ(zvtest::WriteStereoWav(path, frames), 1);
    ASSERT_EQ(Tesk_PcmMusicLoad(path.c_str()), 0);
}

TEST_F(SoundMusic, FadeFromSetting15StopsOnThe29thTick)
{
    LoadSineMusic(m_dir);
    SetSequenceVolumeSetting(15);
    EXPECT_EQ(g_Audio.musicVolume, 114);
    EXPECT_EQ(g_Cd.volume, 127) << "the CD music gets the setting too";
    PlaySequence();
    EXPECT_GT(Energy(Render(1024)), 0);

    StartSequenceFadeOut();
    g_SceneId = 12; // no fade during the race
    for (int tick = 0; tick < 10; tick++) {
        TickSequenceAudio();
    }
    EXPECT_EQ(g_Audio.musicVolume, 114);
    EXPECT_EQ(g_Audio.reverbDepthLeft, 40);

    g_SceneId = 3;
    for (int tick = 1; tick <= 28; tick++) {
        TickSequenceAudio();
        EXPECT_EQ(g_Audio.musicVolume, 114 - 4 * tick) << tick;
        // Reverb falls by 3 a tick to 0, from 40.
        EXPECT_EQ(g_Audio.reverbDepthLeft, std::max(0, 40 - 3 * tick)) << tick;
        EXPECT_EQ(g_Audio.reverbDepthRight, std::max(0, 40 - 3 * tick)) << tick;
    }
    EXPECT_EQ(g_Audio.reverbFadeStep, 0);
    EXPECT_GT(Energy(Render(1024)), 0) << "volume 2 still sounds";
    TickSequenceAudio();
    EXPECT_EQ(g_Audio.musicVolume, 0);
    EXPECT_EQ(g_Audio.musicFadeStep, 0);
    EXPECT_EQ(g_Audio.reverbDepthLeft, 40) << "the default depth returns";
    Render(64);
    EXPECT_EQ(Energy(Render(4096)), 0) << "the music stopped";
}

TEST_F(SoundMusic, OneFadeTick)
{
    // The music's and the reverb's fades step apart: a reverb fade alone
    // leaves the music as it is, even at volume 0; only a music fade that
    // reaches 0 stops the music and brings the default depth (40) back.
    struct State {
        int32_t volume, musicStep, left, right, reverbStep;
    };
    const struct {
        const char *name;
        State before, after;
        bool playing; // the music still plays after the tick
    } cases[] = {
        {"reverb fade alone at music volume 0", {0, 0, 40, 40, -4}, {0, 0, 36, 36, -4}, true},
        {"reverb fade alone", {50, 0, 40, 40, -3}, {50, 0, 37, 37, -3}, true},
        {"one side at 0 goes on", {50, 0, 2, 5, -3}, {50, 0, 0, 2, -3}, true},
        {"both sides at 0 end the reverb fade", {50, 0, 3, 2, -3}, {50, 0, 0, 0, 0}, true},
        {"a rising music step is dropped", {50, 3, 40, 40, 0}, {50, 0, 40, 40, 0}, true},
        {"music fade", {20, -4, 40, 40, 0}, {16, -4, 40, 40, 0}, true},
        {"music fade reaching 0", {4, -4, 0, 0, 0}, {0, 0, 40, 40, 0}, false},
        {"music fade past 0", {3, -4, 10, 10, 0}, {0, 0, 40, 40, 0}, false},
    };
    LoadSineMusic(m_dir);
    g_SceneId = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlaySequence();
        g_Audio.musicVolume = c.before.volume;
        g_Audio.musicFadeStep = c.before.musicStep;
        g_Audio.reverbDepthLeft = c.before.left;
        g_Audio.reverbDepthRight = c.before.right;
        g_Audio.reverbFadeStep = c.before.reverbStep;
        TickSequenceAudio();
        EXPECT_EQ(g_Audio.musicVolume, c.after.volume);
        EXPECT_EQ(g_Audio.musicFadeStep, c.after.musicStep);
        EXPECT_EQ(g_Audio.reverbDepthLeft, c.after.left);
        EXPECT_EQ(g_Audio.reverbDepthRight, c.after.right);
        EXPECT_EQ(g_Audio.reverbFadeStep, c.after.reverbStep);
        // Heard again at full volume: sound while the music plays.
        SetSequenceVolume(114);
        Render(64);
        EXPECT_EQ(Energy(Render(4096)) > 0, c.playing);
    }
}

TEST_F(SoundMusic, ReverbPresetsAndDepths)
{
    const struct {
        int32_t type, left, right;
        int32_t storedLeft, storedRight;
    } cases[] = {{3, 50, 200, 50, 127}, {9, -4, 10, 0, 10}, {0, 60, 60, 0, 0}, {10, 60, 60, 0, 0}, {1, 127, 1, 127, 1}};
    for (const auto &c : cases) {
        SetReverbPreset(c.type, c.left, c.right);
        EXPECT_EQ(g_Audio.reverbDepthLeft, c.storedLeft) << c.type;
        EXPECT_EQ(g_Audio.reverbDepthRight, c.storedRight) << c.type;
    }
    ApplyDuckedSequenceAudio();
    EXPECT_EQ(g_Audio.reverbDepthLeft, 60);
    ApplyCurrentSequenceAudio();
    EXPECT_EQ(g_Audio.reverbDepthLeft, 40);
}

TEST_F(SoundMusic, ShuffleBagIsAPermutation)
{
    for (int32_t count = -2; count <= 12; count++) {
        SCOPED_TRACE(count);
        g_BgmTrackCount = count;
        g_BgmShuffleIndex = 5;
        ShuffleBgmOrder();
        const int32_t kept = std::min(std::max(count, 0), 10);
        EXPECT_EQ(g_BgmTrackCount, kept);
        EXPECT_EQ(g_BgmShuffleIndex, 0);
        std::vector<int> bag(g_BgmShuffleOrder, g_BgmShuffleOrder + kept);
        std::sort(bag.begin(), bag.end());
        for (int32_t i = 0; i < kept; i++) {
            EXPECT_EQ(bag[(size_t)i], i);
        }
    }
}

TEST_F(SoundMusic, ShuffleBagFromSeedZero)
{
    // Draws from seed 0: seeds 12345 and 3554416254 give 12 bits 0 and 988,
    // so track 0 takes the first free place (0 of 9) and track 1 the fifth
    // of the eight left (988 mod 8 = 4: place 5); and so on.
    g_RandomSeed = 0;
    g_BgmTrackCount = 9;
    ShuffleBgmOrder();
    EXPECT_EQ(std::vector<int>(g_BgmShuffleOrder, g_BgmShuffleOrder + 9),
              (std::vector<int>{0, 8, 6, 7, 4, 1, 2, 5, 3}));
    g_RandomSeed = 0;
    g_BgmTrackCount = 10;
    ShuffleBgmOrder();
    EXPECT_EQ(std::vector<int>(g_BgmShuffleOrder, g_BgmShuffleOrder + 10),
              (std::vector<int>{0, 4, 7, 6, 8, 2, 5, 9, 1, 3}));
}

// CD audio track 2 from sector 150: a sine of 84 frames a period (525 Hz),
// continuous from sector to sector (588 frames each).
constexpr int kSineFrames = 84;

int ReadSineSector(int32_t sector, uint8_t *buffer, void *user)
{
    (void)user;
    for (int i = 0; i < 588; i++) {
        const int64_t frame = (int64_t)sector * 588 + i;
        const int16_t s = (int16_t)lround(9000 * sin(2 * M_PI * (double)(frame % kSineFrames) / kSineFrames));
        for (int ch = 0; ch < 2; ch++) {
            buffer[4 * i + 2 * ch] = (uint8_t)s;
            buffer[4 * i + 2 * ch + 1] = (uint8_t)((uint16_t)s >> 8);
        }
    }
    return 2352;
}

TEST_F(SoundMusic, CdAudioStillReachesTheOutputAfterTheSoundStart)
{
    // As the game starts: the CD library first, then the sound runtime.
    CdInit();
    static const CdSectorBackendTrack kTracks[] = {{0, 150, 0, 0}, {150, 3000, 1, 0}};
    ASSERT_EQ(Tesk_CdSetSectorBackend(kTracks, 2, 3000, ReadSineSector, nullptr), 0);
    InitSoundRuntime();
    uint8_t mode = CdlModeDA;
    ASSERT_EQ(CdControl(CdlSetmode, &mode, nullptr), 1);
    CdPos start = {};
    CdIntToPos(150, &start);
    ASSERT_EQ(CdControl(CdlPlay, &start.minute, nullptr), 1);
    ASSERT_EQ(Tesk_CdAudioPlaying(), 1);
    const std::string path = m_dir + "/cd.wav";
    Render(2048);
    ASSERT_EQ(zvtest::WriteStereoWav(path, Render(22050)), 1);
    zvtest::SoxStat stat;
    std::string error;
    ASSERT_TRUE(zvtest::RunSoxStat(path, 0, 0.5, &stat, &error)) << error;
    EXPECT_GT(stat.rms, 0.05);
    EXPECT_NEAR(stat.frequency, 44100.0 / kSineFrames, 44100.0 / kSineFrames * 0.03);
}

} // namespace
