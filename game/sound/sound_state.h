// The sound runtime's records: the audio state, the bank ids and effect
// scale, the engine sound, the voices' request records and the fixed tables
// of the effect cues. Shared by the runtime's files; tests read them too.
#pragma once

#include <stdint.h>

enum {
    kSoundVoiceCount = 24,
    kSoundBankSlotCount = 4,
    kSoundEngineSlotCount = 6,
    kSoundEngineSlotsSwitched = 5, // slots 0..4 are switched on
    kSoundEngineCurveCount = 12,
    kSoundEngineCurvePoints = 9,
    kSoundEngineFullPosition = 10240,
    kSoundNoteCentre = 60,
    kSoundPitchCentre = 60 * 128, // note 60, fine 0
    kSoundEffectVoiceCount = 4,

    // The voice map.
    kSoundVoiceAmbienceA = 8,
    kSoundVoiceAmbienceB = 9,
    kSoundVoicePitchedFirst = 10,
    kSoundVoiceEngineFirst = 14,
    kSoundVoiceSharedCue = 19,
    kSoundVoiceIndexed = 20,
    kSoundVoicePanned = 21,
    kSoundVoiceCueFirst = 18,
    kSoundVoiceCueLast = 23,
    kSoundVoiceAnnouncer = 22,

    kSoundReservedRace = 8,
    kSoundReservedStart = 10,
    kSoundReservedMenus = 18,
    kSoundPannedProgram = 15,

    // Voice record states.
    kSoundVoiceIdle = -1,
    kSoundVoiceKeyOn = 0,
    kSoundVoiceKeyOff = 1,
    kSoundVoiceUpdate = 2,

    // Cue tables.
    kSoundCueTableNone = 0,
    kSoundCueTableFrontEnd = 1,
    kSoundCueTableRace = 2,
};

struct AudioState {
    int32_t unused;
    int32_t musicVolume;        // 0..128
    int32_t musicVolumeSetting; // 0..15
    int32_t musicFadeStep;      // 0, or -4 while fading out
    int32_t reverbDepthLeft;    // 0..127
    int32_t reverbDepthRight;
    int32_t reverbFadeStep;     // 0, or -3
    int32_t panTargetLeft;      // 0..128
    int32_t panTargetRight;
    int32_t panPlaying;
    int32_t indexedRequest; // -1 none, 0..2
    int32_t indexedPlaying; // -1 none
    int32_t indexedPitch;   // note x 128 + fine
    int32_t indexedVolume;  // 0..127
    int32_t pendingSlot;    // -1 none
    int32_t loadedSlots;    // bit n: slot n holds a bank
    int32_t cueTable;       // kSoundCueTable*
    int32_t sharedCueRow;   // the shared single cue sounding, -1 none
    int32_t lastSharedRow;  // -1 none
};
extern AudioState g_Audio;

// The requests of the calls the game makes every frame, kept for
// diagnostics and tests: the last 16 cues of PlaySoundCue and the last
// UpdateLoadedAudioVoices.
enum { kSoundCueLogSize = 16 };
struct SoundCueLog {
    int32_t cues[kSoundCueLogSize]; // cue of request n at n % 16
    int32_t count;                  // requests so far
};
struct EngineVoiceRequest {
    int32_t speed, variant;
    int32_t count;
};
extern SoundCueLog g_SoundCueLog;
extern EngineVoiceRequest g_LastEngineVoiceRequest;
// The cue of the latest request; -1 before any.
inline int32_t SoundCueLogLast(void)
{
    return g_SoundCueLog.count > 0 ? g_SoundCueLog.cues[(g_SoundCueLog.count - 1) % kSoundCueLogSize] : -1;
}

struct SoundScale {
    int32_t effectScale;                     // 0..128
    int16_t bankIds[kSoundBankSlotCount];    // -1 closed
};
extern SoundScale g_SoundScale;

struct EngineSoundState {
    int32_t position;   // 0..10,240 of the last update
    int32_t variant;    // -1 none, 0 or 1
    int32_t fullScale;  // engine speed of position 10,240
    int32_t slotOn[kSoundEngineSlotCount];
    int32_t volumeScale; // 0..128
};
extern EngineSoundState g_EngineSoundState;

// [variant][curve]: 9 x values, then 9 y values. Curve 2k is the pitch and
// 2k + 1 the volume of engine slot k.
extern int32_t g_EngineSoundCurves[2][kSoundEngineCurveCount][2 * kSoundEngineCurvePoints];
// [slot][variant]: the bank program of each engine slot.
extern int32_t g_SoundSlotTone[kSoundEngineSlotCount][2];

// One ambience channel (voices 8 and 9) or pitched effect voice (10..13).
struct SoundVoiceRecord {
    int32_t program; // -1 none
    int32_t tone;
    int32_t state;   // kSoundVoice*
    int32_t pitch;   // effect voices: note x 128 + fine
    int32_t volumeLeft;
    int32_t volumeRight; // effect voices: unused
};
extern SoundVoiceRecord g_MusicChannels[2];
extern SoundVoiceRecord g_EffectVoices[kSoundEffectVoiceCount];

// Fixed cue rows: count, volume, program 1, tone 1, program 2, tone 2.
struct SoundEffectCue {
    int32_t count, volume, program1, tone1, program2, tone2;
};
extern const SoundEffectCue g_SoundModes[4];
extern const SoundEffectCue g_EffectCueTable[3];
struct SoundIndexedEffect {
    int32_t program, volume;
};
extern const SoundIndexedEffect g_IndexedEffects[3];
// The key-status bits of the paired cues' voices 18..23.
extern const uint32_t g_SpecialVoiceBits[6];

// The bank id of a bank slot, or -1 when the slot is out of range or
// holds no bank.
int32_t SoundBankOfSlot(int32_t slot);
// Key-on of one voice from a bank slot. The key-on reaches the processor at
// the next damper step; until then the voice counts as sounding.
int32_t SoundKeyOnVoice(int32_t voice, int32_t slot, int32_t program, int32_t tone, int32_t note, int32_t fine,
                        int32_t left, int32_t right);
int32_t SoundKeyOffVoice(int32_t voice);
// Non-zero while the voice sounds or waits for its key-on.
int32_t SoundVoiceSounding(int32_t voice);
// The same for the lowest voice of a key-status mask.
int32_t SoundVoiceMaskSounding(uint32_t bit);
// Marks a voice keyed by the library's own allocation.
void SoundNoteKeyedVoice(int32_t voice);
// The library's damper step; clears the waiting key-ons.
void SoundDamperStep(void);

// The number of voices the library may allocate, kept so that a voice
// manager reset (which leaves none) can be undone.
void SoundReserveVoices(int32_t count);
int32_t SoundReservedVoices(void);
// Voice manager reset keeping the opened banks.
void SoundResetVoiceManager(void);

// All channels, effect voices, the panned and the indexed voice idle, and
// the effect voices no longer held off (in effect_voices.cpp).
void ResetAudioVoiceState(void);
