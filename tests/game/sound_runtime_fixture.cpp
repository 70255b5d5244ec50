/*
 * Runs the sound runtime offline over the emulated sound processor, with no audio device, so each
 * test steps frames and pulls output itself. SetUp resets the runtime's global records, starts the
 * runtime and has the asset builder make the effects, race voice and engine banks plus the engine
 * parameter table. Tests then load banks into slots through LoadSlot, LoadFrontEnd or LoadRace,
 * advance with Frame and pull interleaved stereo with Render. Checks read voice registers, collect
 * key-on traces, or hand rendered WAV files to sox. TearDown drops the key-on trace, unloads the
 * PCM music and stops the offline sound.
 */
#include "tests/game/sound_runtime_fixture.h"

#include "game/scene/scene_state.h"
#include "game/sound/audio_slots.h"
#include "game/sound/sound_runtime.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/libapi.h"
#include "tesk/src/tesk/libcd.h"
#include "tesk/src/tesk/libetc.h"
#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"
#include "tests/support/sound_test_state.h"
#include "tests/support/sox_stat.h"

#include <math.h>
#include <stdio.h>

namespace zvtest {

void SoundRuntimeTest::SetUp()
{
    m_dir = m_temp.path();
    SoundStartOffline();
    // The runtime's records as at process start.
    g_Audio = AudioState{};
    g_Audio.lastSharedRow = 17;
    g_SoundScale = SoundScale{0, {-1, -1, -1, -1}};
    g_EngineSoundState = EngineSoundState{};
    g_SceneId = 0;
    InitSoundRuntime();
    m_effects = AssetBuildEffectsSoundBank();
    m_race = AssetBuildRaceVoiceSoundBank();
    m_engine = AssetBuildEngineSoundBank();
    m_parameters = AssetBuildEngineParameterTable();
}

void SoundRuntimeTest::TearDown()
{
    Tesk_SpuSetKeyOnTracePath(nullptr);
    Tesk_PcmMusicUnload();
    SoundStopOffline();
}

int32_t SoundRuntimeTest::LoadSlot(int32_t slot, const AssetSoundBank &bank, const std::vector<uint8_t> *parameters)
{
    const AudioSlotLoadRecord record = {bank.header.data(),
                                        bank.header.size(),
                                        bank.body.data(),
                                        bank.body.size(),
                                        parameters != nullptr ? parameters->data() : nullptr,
                                        parameters != nullptr ? parameters->size() : 0};
    // A negative id means the load never started, and only then is no poll made. A started load is
    // expected to finish within one poll, so the bank is in place when LoadSlot returns.
    const int32_t id = StartAudioSlotLoad(slot, &record);
    if (id >= 0) {
        EXPECT_NE(PollAudioSlotLoad(), 0);
    }
    return id;
}

void SoundRuntimeTest::LoadFrontEnd(void)
{
    ASSERT_GE(LoadSlot(0, m_effects), 0);
}

void SoundRuntimeTest::LoadRace(void)
{
    ASSERT_GE(LoadSlot(2, m_race), 0);
    ASSERT_GE(LoadSlot(3, m_engine, &m_parameters), 0);
}

void SoundRuntimeTest::Frame(void)
{
    TickSequenceAudio();
}

void SoundRuntimeTest::Silence(void)
{
    for (int voice = 0; voice < kSoundVoiceCount; voice++) {
        SoundKeyOffVoice(voice);
    }
    Frame();
    Render(2048);
}

std::vector<int16_t> SoundRuntimeTest::Render(int frames)
{
    std::vector<int16_t> out((size_t)frames * 2);
    for (int done = 0; done < frames;) {
        // At most 1024 frames go to each pull. For example, 2500 frames are pulled as 1024, 1024
        // and 452, and every frame fills two samples of out.
        const int chunk = frames - done < 1024 ? frames - done : 1024;
        Tesk_SpuPullSamples(out.data() + (size_t)done * 2, chunk);
        done += chunk;
    }
    return out;
}

double SoundRuntimeTest::RenderedFrequency(int frames)
{
    Render(1024); // past the attack
    const std::string path = m_dir + "/render.wav";
    EXPECT_EQ(WriteStereoWav(path, Render(frames)), 1);
    SoxStat stat;
    std::string error;
    // sox reads from time 0 for frames / 44100 seconds, so the default of 11025 frames is a
    // quarter second.
    EXPECT_TRUE(RunSoxStat(path, 0, (double)frames / 44100.0, &stat, &error)) << error;
    EXPECT_GT(stat.rms, 0.005) << "silent";
    return stat.frequency;
}

std::vector<int> SoundRuntimeTest::KeyOnsDuring(void (*fn)(void *), void *context)
{
    const std::string path = m_dir + "/keys.csv";
    EXPECT_EQ(Tesk_SpuSetKeyOnTracePath(path.c_str()), 0);
    fn(context);
    // The 64 rendered frames fall inside the trace window, so key-ons the processor acts on while
    // rendering are counted too.
    Render(64);
    Tesk_SpuSetKeyOnTracePath(nullptr);
    std::vector<int> voices;
    FILE *file = fopen(path.c_str(), "r");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) {
        return voices;
    }
    char line[256];
    while (fgets(line, sizeof(line), file) != nullptr) {
        int voice = -1;
        char rest[16] = {};
        // Only lines that parse as a number, a comma and a word are kept, and of those, lines
        // whose word starts with 'O' are left out.
        if (sscanf(line, "%d,%15s", &voice, rest) == 2 && rest[0] != 'O') {
            voices.push_back(voice);
        }
    }
    fclose(file);
    return voices;
}

uint16_t SoundRuntimeTest::VoiceRegister(int voice, uint32_t field)
{
    // Each voice spans 16 register addresses, so voice 14, field 4 reads address 14 x 16 + 4 =
    // 228.
    return (uint16_t)Tesk_SpuRead((uint32_t)voice * 16 + field);
}

int SoundRuntimeTest::Sounding(int voice)
{
    return Tesk_SpuVoiceKeyStatus(voice) != 0;
}

double SoundRuntimeTest::ProgramHz(int32_t program)
{
    // A centre of 60 gives 441 Hz, and each 12 above halves it; for example, a centre of 72 gives
    // 220.5 Hz.
    return 441.0 * pow(2.0, (60 - AssetSoundProgramCentre(program)) / 12.0);
}

} // namespace zvtest
