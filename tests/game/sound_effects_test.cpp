// The effect voices as state machines on the real sound library: which
// voices key on, sound and at what volume and pitch after each request and
// frame; the effects setting, and switching every effect voice off and on.
#include "game/sound/effect_voices.h"
#include "game/sound/engine_sound.h"
#include "game/sound/sound_reverb.h"
#include "game/sound/sound_runtime.h"
#include "game/sound/sound_settings.h"
#include "tesk/src/platform/audio.h"
#include "tests/game/sound_runtime_fixture.h"
#include "tests/support/sox_stat.h"

#include <math.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using zvtest::SoundRuntimeTest;

// Drives the effect voices through the sound runtime fixture and checks what the voice registers
// show. SetUp loads the front-end bank before every test. Each RunSteps step makes one request,
// runs UpdateLoadedAudioVoices and TickSequenceAudio while key-ons are captured, renders 1,024
// frames, and then compares several things: the key-ons and sounding voices in a watched range,
// plus the volume and pitch registers of the first sounding voice. The later tests load the race
// bank and call InitEffectVoiceRuntime. They check how the music and effects settings map to
// g_Audio.musicVolume and g_SoundScale.effectScale, and that forcing every effect voice off and
// then on again brings back the same voices at the same pitches.
class SoundEffects : public SoundRuntimeTest {
protected:
    void SetUp() override
    {
        SoundRuntimeTest::SetUp();
        // This runs after the base SetUp, so the fixture exists before a bank is loaded into it.
        LoadFrontEnd();
    }

    struct Step {
        const char *name;
        std::function<void()> request;
        std::vector<int> keyed;  // key-ons of the watched voices
        std::vector<int> sounding;
        // The expected register value is this number times 129, so 31 expects 3,999 and 127
        // expects 16,383.
        int volumeLeft = -1;  // of the first sounding voice, library units; -1 unchecked
        int volumeRight = -1;
        double pitch = 0; // of the first sounding voice; 0 unchecked
    };

    // Runs the steps: request, the frame's update and tick; checks the
    // voices from first to last.
    void RunSteps(const std::vector<Step> &steps, int first, int last)
    {
        for (const Step &step : steps) {
            SCOPED_TRACE(step.name);
            // The request is copied into a local because the lambda captures nothing and can only
            // reach it through the void pointer.
            std::function<void()> request = step.request;
            const std::vector<int> all = KeyOnsDuring(
                [](void *r) {
                    (*(std::function<void()> *)r)();
                    UpdateLoadedAudioVoices(0, 0);
                    TickSequenceAudio();
                },
                &request);
            // Only key-ons inside first..last are compared, so the voices that other effects key
            // on in the same frame do not fail a step.
            std::vector<int> keyed;
            for (int voice : all) {
                if (voice >= first && voice <= last) {
                    keyed.push_back(voice);
                }
            }
            EXPECT_EQ(keyed, step.keyed);
            // Frames are rendered before Sounding is read, so that the processor has acted on this
            // frame's key-ons and key-offs.
            Render(1024);
            for (int voice = first; voice <= last; voice++) {
                const bool expected =
                    std::find(step.sounding.begin(), step.sounding.end(), voice) != step.sounding.end();
                EXPECT_EQ(Sounding(voice), expected) << "voice " << voice;
            }
            // A step that expects silence has no voice whose registers could be checked.
            if (step.sounding.empty()) {
                continue;
            }
            const int voice = step.sounding[0];
            if (step.volumeLeft >= 0) {
                EXPECT_EQ(VoiceRegister(voice, 0), step.volumeLeft * 129);
                EXPECT_EQ(VoiceRegister(voice, 2), step.volumeRight * 129);
            }
            if (step.pitch > 0) {
                // The tolerance is 0.3% of the expected register value.
                EXPECT_NEAR(VoiceRegister(voice, 4), step.pitch, step.pitch * 0.003);
            }
        }
    }
};

// The voices whose envelope has a level, with their pitch registers.
std::vector<int> VoicesWithALevel(std::vector<uint16_t> *pitches)
{
    std::vector<int> voices;
    for (int voice = 0; voice < 24; voice++) {
        // Register 0xC is read as the envelope level: any nonzero value counts the voice.
        if (SoundRuntimeTest::VoiceRegister(voice, 0xC) > 0) {
            voices.push_back(voice);
            pitches->push_back(SoundRuntimeTest::VoiceRegister(voice, 4));
        }
    }
    return voices;
}

// The pitch register of a builder program played at a note.
double PitchOf(int32_t program, double note)
{
    // The register is 4,096 at the program's centre note and doubles each octave. For example,
    // note 72 on a program centred on 60 gives 8,192.
    return 4096.0 * pow(2.0, (note - AssetSoundProgramCentre(program)) / 12.0);
}

TEST_F(SoundEffects, AmbienceChannels)
{
    // Only voices 8 and 9 are watched. A zero-volume request stops only a cue in its own group, as
    // the fourth and fifth steps show.
    RunSteps(
        {
            {"cue 0 keys A and B", [] { SetStereoSoundCue(0, 100, 50); }, {8, 9}, {8, 9}, 31, 15, PitchOf(18, 60)},
            {"cue 0 again updates the volume", [] { SetStereoSoundCue(0, 120, 120); }, {}, {8, 9}, 37, 37},
            {"cue 1 of the group keys its programs", [] { SetStereoSoundCue(1, 80, 80); }, {8, 9}, {8, 9}, 50, 50,
             PitchOf(19, 60)},
            {"silence for the other group: nothing", [] { SetStereoSoundCue(2, 0, 0); }, {}, {8, 9}},
            {"silence for the group stops the other cue", [] { SetStereoSoundCue(0, 0, 0); }, {}, {}},
            {"cue 3, volumes limited", [] { SetStereoSoundCue(7, 500, 60); }, {8, 9}, {8, 9}, 54, 25,
             PitchOf(21, 60)}, // 127 x 55 / 128, 60 x 55 / 128
            {"cue 2 silences cue 3", [] { SetStereoSoundCue(2, 0, 0); }, {}, {}},
        },
        8, 9);
}

TEST_F(SoundEffects, PitchedEffectVoices)
{
    // The note argument is in 128ths, with 7,680 as note 60. So 7680 + 12 × 128 is note 72, 7680 +
    // 64 is 60.5, and 7680 − 3 × 128 is 57. Cue 0 uses voices 10 and 11, and cue 1 uses 12 and 13.
    RunSteps(
        {
            {"cue 1 an octave up", [] { SetPitchedSoundCue(1, 7680 + 12 * 128, 100); }, {12, 13}, {12, 13}, 92, 92,
             PitchOf(17, 72)}, // 118 x 100 / 128
            {"cue 1 updates, volume limited to 127", [] { SetPitchedSoundCue(1, 7680 + 64, 200); }, {}, {12, 13},
             117, 117, PitchOf(17, 60.5)},
            {"cue 2 stopping leaves cue 1", [] { SetPitchedSoundCue(2, 7680, 0); }, {}, {12, 13}},
            {"cue 0 on voices 10 and 11", [] { SetPitchedSoundCue(0, 7680 - 3 * 128, 64); }, {10, 11},
             {10, 11, 12, 13}, 42, 42, PitchOf(22, 57)}, // 85 x 64 / 128
            {"cue 0 stops", [] { SetPitchedSoundCue(0, 7680, 0); }, {}, {12, 13}},
            {"cue 1 stops", [] { SetPitchedSoundCue(1, 7680, -5); }, {}, {}},
        },
        10, 13);
}

TEST_F(SoundEffects, IndexedEffectVoice)
{
    // 5,376 / 128 is note 42. An index of 5 sounds like index 2, and −1 stops voice 20.
    RunSteps(
        {
            {"index 0", [] { SetIndexedEffectVoice(0, 7680, 127); }, {20}, {20}, 63, 63, PitchOf(14, 60)},
            {"index 0 retuned", [] { SetIndexedEffectVoice(0, 5376, 50); }, {}, {20}, 25, 25, PitchOf(14, 42)},
            {"index 2", [] { SetIndexedEffectVoice(2, 7680, 127); }, {20}, {20}, 89, 89, PitchOf(16, 60)},
            {"none", [] { SetIndexedEffectVoice(-1, 0, 0); }, {}, {}},
            {"index 5 is 2", [] { SetIndexedEffectVoice(5, 7680, 127); }, {20}, {20}, 89, 89, PitchOf(16, 60)},
        },
        20, 20);
}

TEST_F(SoundEffects, PannedVoice)
{
    // Voice 21 keys again each time it goes from off to on, and a volume above 127 is held at 127.
    RunSteps(
        {
            {"1 / 1 off", [] { SetPanVoiceTargetVolume(1, 1); }, {}, {}},
            {"2 / 0 on", [] { SetPanVoiceTargetVolume(2, 0); }, {21}, {21}, 2, 0, PitchOf(15, 60)},
            {"128 / 1 limited", [] { SetPanVoiceTargetVolume(300, 1); }, {}, {21}, 127, 0},
            {"0 / 1 off", [] { SetPanVoiceTargetVolume(0, 1); }, {}, {}},
            {"1 / 2 on", [] { SetPanVoiceTargetVolume(1, 2); }, {21}, {21}, 0, 2},
        },
        21, 21);
}

void RequestEverything(void)
{
    // Every effect voice is requested, and then one frame of update and tick runs.
    SetStereoSoundCue(0, 100, 100);
    SetPitchedSoundCue(0, 7680, 100);
    SetPitchedSoundCue(1, 7680, 100);
    SetIndexedEffectVoice(0, 7680, 100);
    SetPanVoiceTargetVolume(100, 100);
    UpdateLoadedAudioVoices(5000, 0);
    TickSequenceAudio();
}

double Energy(const std::vector<int16_t> &frames)
{
    // This sums the squares of all samples from both channels.
    double sum = 0;
    for (int16_t s : frames) {
        sum += (double)s * s;
    }
    return sum;
}

// 1 s of a sine of 64 frames a period as the menu music.
void LoadMusic(const std::string &path)
{
    // The frames are interleaved stereo, with 44,100 frames per channel. Both channels get the
    // same sample, so one period of 64 frames is about 689 Hz.
    std::vector<int16_t> frames(2 * 44100);
    for (size_t i = 0; i < frames.size() / 2; i++) {
        frames[2 * i] = frames[2 * i + 1] = (int16_t)lround(8000 * sin(2 * M_PI * (double)i / 64));
    }
    // An ASSERT inside a void helper returns only from LoadMusic, so the test goes on after a
    // failure.
    ASSERT_EQ(zvtest::WriteStereoWav(path, frames), 1);
    ASSERT_EQ(Tesk_PcmMusicLoad(path.c_str()), 0);
}

TEST_F(SoundEffects, EffectsSettingZeroSilencesEveryEffectVoiceButNotTheMusic)
{
    LoadRace();
    InitEffectVoiceRuntime();
    SetLoadedTableVolumeScale(128);
    LoadMusic(m_dir + "/music.wav");
    SetSequenceVolumeSetting(15);
    PlaySequence();
    RequestEverything();
    Render(1024);
    const int watched[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21};
    // With the effects setting untouched, every watched voice has a left volume above zero.
    for (int voice : watched) {
        EXPECT_GT(VoiceRegister(voice, 0), 0) << voice;
    }
    SetEffectVolumeSetting(0);
    RequestEverything();
    // After the setting drops to 0, a fresh request leaves both volume registers at zero on every
    // watched voice.
    for (int voice : watched) {
        EXPECT_EQ(VoiceRegister(voice, 0), 0) << voice;
        EXPECT_EQ(VoiceRegister(voice, 2), 0) << voice;
    }
    const double withVoices = Energy(Render(4096));
    Silence();
    const double musicAlone = Energy(Render(4096));
    EXPECT_GT(musicAlone, 0);
    // The energy matches the music alone to within 0.1%. So the zeroed voices add nothing, and the
    // effects setting leaves the music level alone.
    EXPECT_NEAR(withVoices / musicAlone, 1.0, 0.001);
    EXPECT_EQ(g_Audio.musicVolume, 114);
}

TEST_F(SoundEffects, VolumeSettings)
{
    const struct {
        int32_t setting, music, effects;
    } cases[] = {{15, 114, 128}, {7, 53, 59}, {1, 7, 8}, {0, 0, 0}, {-3, 0, 0}, {20, 114, 128}};
    for (const auto &c : cases) {
        SetSequenceVolumeSetting(c.setting);
        SetEffectVolumeSetting(c.setting);
        EXPECT_EQ(g_Audio.musicVolume, c.music) << c.setting;
        EXPECT_EQ(g_SoundScale.effectScale, c.effects) << c.setting;
    }
    g_BgmVolumeSetting = 10;
    g_SfxVolumeSetting = 3;
    // This reads the two globals: 10 gives a music volume of 76, and 3 gives an effect scale of
    // 25.
    ApplyAudioSettings();
    EXPECT_EQ(g_Audio.musicVolume, 76);
    EXPECT_EQ(g_SoundScale.effectScale, 25);
}

TEST_F(SoundEffects, PauseOffAndOnRestoresTheSameVoices)
{
    LoadRace();
    InitEffectVoiceRuntime();
    RequestEverything();
    Render(512);
    std::vector<uint16_t> pitches;
    const std::vector<int> before = VoicesWithALevel(&pitches);
    EXPECT_EQ(before, (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21}));

    // While the voices are forced off, the update that follows keys nothing, as the empty capture
    // shows.
    ForceAllEffectVoicesEnabled(0);
    const std::vector<int> held = KeyOnsDuring(
        [](void *) {
            TickSequenceAudio();
            UpdateLoadedAudioVoices(5000, 0); // held: nothing keys again
            TickSequenceAudio();
        },
        nullptr);
    EXPECT_TRUE(held.empty());
    Render(2048);
    // After 2,048 frames the envelope level of all 24 voices has fallen to zero.
    for (int voice = 0; voice < 24; voice++) {
        EXPECT_EQ(VoiceRegister(voice, 0xC), 0) << voice;
    }

    const std::vector<int> keyed = KeyOnsDuring(
        [](void *) {
            // Re-enabling inside the capture shows that every earlier voice keys again within this
            // one frame.
            ForceAllEffectVoicesEnabled(1);
            UpdateLoadedAudioVoices(5000, 0);
            TickSequenceAudio();
        },
        nullptr);
    EXPECT_EQ(keyed, before);
    Render(512);
    std::vector<uint16_t> pitchesAfter;
    const std::vector<int> after = VoicesWithALevel(&pitchesAfter);
    EXPECT_EQ(after, before);
    // The restored voices come back at their earlier pitch registers.
    EXPECT_EQ(pitchesAfter, pitches);
}

} // namespace
