// The sound runtime's banks: the effects bank (slot 0), the race voice
// (slot 2) and the engine bank (slot 3) with the car's parameter table.
// Each carries exactly the programs and tones that the cue tables and the
// runtime's fixed tables name; every tone plays a sine whose pitch at note
// 60 is its program's own (the centre notes of programs are a semitone
// apart). What the game holds (the engine, the ambience, the pitched,
// indexed and panned effects, the prize screen's count cues 15 and 16)
// loops; every other cue plays once and ends by itself: the menus' and the
// race's cues a quarter second, the announcer's lines (race rows 25 on) a
// second, at their centre note.
#pragma once

#include <stdint.h>
#include <vector>

enum {
    kAssetSoundSinePeriod = 100, // samples: 441 Hz at the centre note
    // Whole periods in whole 28-sample blocks: 25, 400 and 1,575 blocks.
    kAssetSoundHeldSamples = 700,    // looped
    kAssetSoundCueSamples = 11200,   // once
    kAssetSoundLineSamples = 44100,  // once
    kAssetSoundParameterBytes = 892,
    kAssetSoundCurveStep = 1280, // x of point i is i x 1280
};

struct AssetSoundBank {
    std::vector<uint8_t> header;
    std::vector<uint8_t> body;
};

AssetSoundBank AssetBuildEffectsSoundBank(void);
AssetSoundBank AssetBuildRaceVoiceSoundBank(void);
// The same with every tone's second envelope word set to adsr2 (its low
// five bits the release rate, bit 5 an exponential release): a voice whose
// tail sounds on after its key-off.
AssetSoundBank AssetBuildRaceVoiceSoundBankReleasing(uint16_t adsr2);
AssetSoundBank AssetBuildEngineSoundBank(void);
// The centre note of every tone of a program: note 60 sounds at
// 441 Hz x 2^((60 - centre) / 12).
int32_t AssetSoundProgramCentre(int32_t program);
// Straight lines for every slot and both variants: pitch y = 16 i (x / 80),
// volume y = 40 + 10 i (40 + x / 128) at x = 1280 i; volume scale 128; the
// programs 1, 2, 3, 5, 7, 8 and 1, 2, 3, 4, 6, 8; full-scale speed 0.
std::vector<uint8_t> AssetBuildEngineParameterTable(void);
