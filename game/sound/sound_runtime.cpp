#include "game/sound/sound_runtime.h"

// Stand-ins until the sound runtime lands: no sound table, no sequences.
void InitSoundRuntime(void)
{
}

void TickSequenceAudio(void)
{
}

EffectVoiceRequest g_LastEffectVoiceRequest;

void SetIndexedEffectVoice(int32_t voice, int32_t pitch, int32_t volume)
{
    g_LastEffectVoiceRequest.voice = voice;
    g_LastEffectVoiceRequest.pitch = pitch;
    g_LastEffectVoiceRequest.volume = volume;
    g_LastEffectVoiceRequest.count++;
}

SoundCueRequests g_SoundCueRequests;

void PlaySoundCue(int32_t cue)
{
    g_SoundCueRequests.cue = cue;
    g_SoundCueRequests.cueCount++;
}

void SetStereoSoundCue(int32_t cue, int32_t left, int32_t right)
{
    if (cue < 0 || cue > 3) {
        return;
    }
    g_SoundCueRequests.stereoLeft[cue] = left;
    g_SoundCueRequests.stereoRight[cue] = right;
    g_SoundCueRequests.stereoCount[cue]++;
}

void SetPanVoiceTargetVolume(int32_t left, int32_t right)
{
    g_SoundCueRequests.panLeft = left;
    g_SoundCueRequests.panRight = right;
    g_SoundCueRequests.panCount++;
}
