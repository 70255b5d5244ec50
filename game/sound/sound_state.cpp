/*
 * Defines the shared sound records and wraps library key-on and key-off, so that a voice keyed
 * since the last damper step counts as sounding before the processor's key status shows it.
 * s_pendingKeyOns gains a bit on each accepted or noted key-on and loses it on key-off. The damper
 * step and a voice manager reset empty it.
 */
#include "game/sound/sound_state.h"

#include "tesk/src/tesk/libsnd.h"
#include "tesk/src/tesk/libspu.h"

// lastSharedRow starts at 17, so a first PlaySoundCue of shared cue 17 is dropped; every other
// field starts at 0.
AudioState g_Audio = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 17};
SoundScale g_SoundScale = {0, {-1, -1, -1, -1}};
EngineSoundState g_EngineSoundState;
int32_t g_EngineSoundCurves[2][kSoundEngineCurveCount][2 * kSoundEngineCurvePoints];
int32_t g_SoundSlotTone[kSoundEngineSlotCount][2] = {{1, 1}, {2, 2}, {3, 3}, {5, 4}, {7, 6}, {8, 8}};
SoundVoiceRecord g_MusicChannels[2];
SoundVoiceRecord g_EffectVoices[kSoundEffectVoiceCount];

const SoundEffectCue g_SoundModes[4] = {
    {2, 40, 18, 0, 18, 1},
    {2, 80, 19, 0, 19, 1},
    {2, 55, 20, 0, 20, 0},
    {2, 55, 21, 0, 21, 0},
};
const SoundEffectCue g_EffectCueTable[3] = {
    {2, 85, 22, 0, 22, 0},
    {2, 118, 17, 0, 17, 1},
    {2, 128, 26, 0, 26, 1},
};
const SoundIndexedEffect g_IndexedEffects[3] = {{14, 64}, {14, 64}, {16, 90}};
const uint32_t g_SpecialVoiceBits[6] = {1u << 18, 1u << 19, 1u << 20, 1u << 21, 1u << 22, 1u << 23};

// Voices keyed since the last damper step: the processor has not seen
// their key-on yet, so its key status still says silent.
static uint32_t s_pendingKeyOns;

int32_t SoundBankOfSlot(int32_t slot)
{
    // The slot needs its bit in loadedSlots as well as a bank id: with loadedSlots 1, only slot 0
    // yields a bank.
    if (slot < 0 || slot >= kSoundBankSlotCount || (g_Audio.loadedSlots & (1 << slot)) == 0) {
        return -1;
    }
    return g_SoundScale.bankIds[slot];
}

int32_t SoundKeyOnVoice(int32_t voice, int32_t slot, int32_t program, int32_t tone, int32_t note, int32_t fine,
                        int32_t left, int32_t right)
{
    const int32_t bank = SoundBankOfSlot(slot);
    if (bank < 0 || voice < 0 || voice >= kSoundVoiceCount) {
        return -1;
    }
    const int16_t keyed = SsUtKeyOnV((int16_t)voice, (int16_t)bank, (int16_t)program, (int16_t)tone, (int16_t)note,
                                     (int16_t)fine, (int16_t)left, (int16_t)right);
    // Only a key-on that the library accepted is marked pending.
    if (keyed >= 0) {
        s_pendingKeyOns |= 1u << voice;
    }
    return keyed;
}

int32_t SoundKeyOffVoice(int32_t voice)
{
    if (voice >= 0 && voice < kSoundVoiceCount) {
        s_pendingKeyOns &= ~(1u << voice);
    }
    return SsUtKeyOffV((int16_t)voice);
}

int32_t SoundVoiceMaskSounding(uint32_t bit)
{
    return (s_pendingKeyOns & bit) != 0 || SpuGetKeyStatus(bit) > 0;
}

int32_t SoundVoiceSounding(int32_t voice)
{
    if (voice < 0 || voice >= kSoundVoiceCount) {
        return 0;
    }
    return SoundVoiceMaskSounding(1u << voice);
}

void SoundNoteKeyedVoice(int32_t voice)
{
    if (voice >= 0 && voice < kSoundVoiceCount) {
        s_pendingKeyOns |= 1u << voice;
    }
}

void SoundDamperStep(void)
{
    SpuVmDamperStep();
    // Cleared after the step, once the waiting key-ons have reached the processor and its key
    // status covers them.
    s_pendingKeyOns = 0;
}

static int32_t s_reservedVoices;

void SoundReserveVoices(int32_t count)
{
    s_reservedVoices = count;
    SsSetReservedVoice((int8_t)count);
}

int32_t SoundReservedVoices(void)
{
    return s_reservedVoices;
}

void SoundResetVoiceManager(void)
{
    _SsVmInit(0);
    s_pendingKeyOns = 0;
}
