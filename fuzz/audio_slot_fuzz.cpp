// The sound runtime's bank slots from arbitrary bytes: a flags byte (bits 0
// and 1 shape the VAB header as vab_fuzz_shape.h says, bits 2 and 3 pick the
// slot), two bytes for the header's length and two for the body's (in
// units of 4 bytes); the header, the body and the car's parameter table
// follow. A bank that loads is played: cues of both tables, the engine over
// its curves and the effect voices, then the race banks are closed again.
#include "fuzz/fuzz_seeds.h"
#include "fuzz/vab_fuzz_shape.h"
#include "tools/asset_builder/sound_bank_builder.h"
#include "game/sound/audio_slots.h"
#include "game/sound/effect_voices.h"
#include "game/sound/sound_cues.h"
#include "game/sound/sound_runtime.h"
#include "tesk/src/platform/audio.h"
#include "tesk/src/tesk/tesk_log.h"
#include "tesk/src/tesk/tesk_spu.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace {

std::vector<uint8_t> s_header;
std::vector<uint8_t> s_body;
std::vector<uint8_t> s_parameters;
int16_t s_mix[2 * 64];

// One bank in the target's layout: flags (the slot in bits 2 and 3), the
// lengths in units of 4 bytes, the header, the body, the parameter table.
void AddBank(FuzzSeedSink *sink, int32_t slot, const AssetSoundBank &bank, const std::vector<uint8_t> &parameters)
{
    if (bank.header.size() % 4 != 0 || bank.body.size() % 4 != 0) {
        sink->failed = 1;
        return;
    }
    const size_t header = bank.header.size() / 4, body = bank.body.size() / 4;
    std::vector<uint8_t> seed = {(uint8_t)(slot << 2), (uint8_t)header, (uint8_t)(header >> 8), (uint8_t)body,
                                 (uint8_t)(body >> 8)};
    seed.insert(seed.end(), bank.header.begin(), bank.header.end());
    seed.insert(seed.end(), bank.body.begin(), bank.body.end());
    seed.insert(seed.end(), parameters.begin(), parameters.end());
    FuzzSeedAdd(sink, seed);
}

// Seeds: the builder's effects bank, race voice and engine bank with its
// parameter table, each in its own slot.
void MakeSeeds(FuzzSeedSink *sink)
{
    AddBank(sink, 0, AssetBuildEffectsSoundBank(), {});
    AddBank(sink, 2, AssetBuildRaceVoiceSoundBank(), {});
    AddBank(sink, 3, AssetBuildEngineSoundBank(), AssetBuildEngineParameterTable());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSeedsFromEnvironment(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        tesk_logLevel = kTeskLogError + 1;
        Tesk_AudioSetOfflineForTests(1);
        Tesk_SpuInit();
        InitSoundRuntime();
        return true;
    }();
    (void)ready;
    if (!VabFuzzSplit(data, size, &s_header, &s_body, &s_parameters)) {
        return 0;
    }
    const int32_t slot = (data[0] >> 2) & 3;
    const uint8_t none = 0;
    const AudioSlotLoadRecord record = {s_header.empty() ? &none : s_header.data(), s_header.size(),
                                        s_body.empty() ? &none : s_body.data(),     s_body.size(),
                                        s_parameters.empty() ? &none : s_parameters.data(), s_parameters.size()};
    if (StartAudioSlotLoad(slot, &record) >= 0) {
        PollAudioSlotLoad();
        const uint8_t seed = s_parameters.empty() ? 0 : s_parameters[0];
        for (int32_t frame = 0; frame < 8; frame++) {
            PlaySoundCue((seed + frame * 11) % 72 - 1);
            PlayMainSoundCue(frame * 5);
            SetStereoSoundCue(frame & 3, seed, 100);
            SetPitchedSoundCue(frame % 3, seed * 64, frame * 20);
            SetIndexedEffectVoice(frame % 4 - 1, seed * 40, 90);
            SetPanVoiceTargetVolume(seed, frame * 16);
            UpdateLoadedAudioVoices(frame * 1500 + seed, frame & 1);
            TickSequenceAudio();
            Tesk_SpuPullSamples(s_mix, 64);
        }
    }
    CloseLoadedAudioSlots();
    return 0;
}
