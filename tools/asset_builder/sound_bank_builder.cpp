#include "tools/asset_builder/sound_bank_builder.h"

#include "game/data/game_data.h"
#include "game/sound/sound_cues.h"
#include "tools/asset_builder/asset_builder.h"
#include "tools/sound_builder/sound_builder.h"

#include <stddef.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace {

// How the tones of a program play. Held tones loop until the game keys
// them off: the engine, the ambience, the pitched, indexed and panned
// effects, and the cues the game leaves sounding. Every other cue plays its
// sample once and ends, so its voice is free again for the next one; the
// announcer's lines are longer than the other cues.
enum ToneKind { kToneHeld, kToneCue, kToneLine, kToneKinds };

struct ProgramTones {
    int32_t lastTone;
    ToneKind kind;
};

// program -> the highest tone named and how its tones play
using ToneSet = std::map<int32_t, ProgramTones>;

// The prize screen's count cues: keyed once on voice 19 when the money
// starts to count and left sounding while it counts, until the next shared
// cue (row 17, the wait for a press) takes the voice over.
const int32_t kHeldFrontEndRows[] = {15, 16};

void Name(ToneSet *set, int32_t program, int32_t tone, ToneKind kind)
{
    auto found = set->find(program);
    if (found == set->end()) {
        (*set)[program] = {tone, kind};
        return;
    }
    if (found->second.lastTone < tone) {
        found->second.lastTone = tone;
    }
    // A program something holds stays held.
    if (kind < found->second.kind) {
        found->second.kind = kind;
    }
}

std::vector<uint8_t> KindSample(ToneKind kind)
{
    const int count = kind == kToneHeld  ? kAssetSoundHeldSamples
                      : kind == kToneCue ? kAssetSoundCueSamples
                                         : kAssetSoundLineSamples;
    return SoundEncodeSample(SoundSine(count, kAssetSoundSinePeriod, 12000), kind == kToneHeld);
}

// The bank's samples are those its programs use, in the order of the kinds.
AssetSoundBank BuildBank(const ToneSet &set, uint16_t adsr2)
{
    SoundBank bank;
    bank.sparsePrograms = true;
    uint16_t sampleOf[kToneKinds] = {};
    for (int kind = 0; kind < kToneKinds; kind++) {
        for (const auto &entry : set) {
            if (entry.second.kind == kind) {
                bank.samples.push_back(KindSample((ToneKind)kind));
                sampleOf[kind] = (uint16_t)bank.samples.size();
                break;
            }
        }
    }
    const int32_t programs = set.empty() ? 0 : set.rbegin()->first + 1;
    for (int32_t p = 0; p < programs; p++) {
        SoundProgram program;
        auto found = set.find(p);
        if (found != set.end()) {
            for (int32_t t = 0; t <= found->second.lastTone; t++) {
                SoundTone tone;
                tone.centre = (uint8_t)AssetSoundProgramCentre(p);
                tone.adsr2 = adsr2;
                tone.sample = sampleOf[found->second.kind];
                program.tones.push_back(tone);
            }
        }
        bank.programs.push_back(program);
    }
    return {SoundBuildVabHeader(bank), SoundBuildVabBody(bank)};
}

} // namespace

int32_t AssetSoundProgramCentre(int32_t program)
{
    return 72 - program % 25;
}

AssetSoundBank AssetBuildEffectsSoundBank(void)
{
    ToneSet set;
    for (int32_t cue = 0; cue < kSoundCueFrontEndRows; cue++) {
        const SoundCueRow &row = g_SoundCueParams[cue];
        const bool held = std::find(std::begin(kHeldFrontEndRows), std::end(kHeldFrontEndRows), cue) !=
                          std::end(kHeldFrontEndRows);
        Name(&set, row.program, row.tone1, held ? kToneHeld : kToneCue);
        Name(&set, row.program, row.tone2, held ? kToneHeld : kToneCue);
    }
    // Ambience 18..21, pitched effects 22, 17 and 26, indexed effects 14
    // and 16, the panned voice 15.
    const std::pair<int32_t, int32_t> fixed[] = {{14, 0}, {15, 0}, {16, 0}, {17, 1}, {18, 1},
                                                 {19, 1}, {20, 0}, {21, 0}, {22, 0}, {26, 1}};
    for (const auto &entry : fixed) {
        Name(&set, entry.first, entry.second, kToneHeld);
    }
    return BuildBank(set, SoundTone{}.adsr2);
}

AssetSoundBank AssetBuildRaceVoiceSoundBank(void)
{
    return AssetBuildRaceVoiceSoundBankReleasing(SoundTone{}.adsr2);
}

AssetSoundBank AssetBuildRaceVoiceSoundBankReleasing(uint16_t adsr2)
{
    ToneSet set;
    for (int32_t cue = 0; cue < kSoundCueRaceRows; cue++) {
        const SoundCueRow &row = g_SoundCueParams2[cue];
        const ToneKind kind = cue >= kSoundCueAnnouncerFirst ? kToneLine : kToneCue;
        Name(&set, row.program, row.tone1, kind);
        Name(&set, row.program, row.tone2, kind);
    }
    return BuildBank(set, adsr2);
}

AssetSoundBank AssetBuildEngineSoundBank(void)
{
    ToneSet set;
    for (int32_t program = 1; program <= 8; program++) {
        Name(&set, program, 0, kToneHeld);
    }
    return BuildBank(set, SoundTone{}.adsr2);
}

std::vector<uint8_t> AssetBuildEngineParameterTable(void)
{
    std::vector<uint8_t> table(kAssetSoundParameterBytes, 0);
    for (int variant = 0; variant < 2; variant++) {
        for (int curve = 0; curve < 12; curve++) {
            for (int i = 0; i < 9; i++) {
                const size_t at = (size_t)(variant * 432 + curve * 36 + i * 4);
                AssetPut16(table, at, kAssetSoundCurveStep * i);
                AssetPut16(table, at + 2, curve % 2 == 0 ? 16 * i : 40 + 10 * i);
            }
        }
    }
    AssetPut16(table, 864, 128);
    const int32_t programs[2][6] = {{1, 2, 3, 5, 7, 8}, {1, 2, 3, 4, 6, 8}};
    for (int variant = 0; variant < 2; variant++) {
        for (int slot = 0; slot < 6; slot++) {
            AssetPut16(table, (size_t)(866 + 12 * variant + 2 * slot), programs[variant][slot]);
        }
    }
    AssetPut16(table, 890, 0);
    return table;
}
