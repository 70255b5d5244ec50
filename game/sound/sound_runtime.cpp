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

SoundCueLog g_SoundCueLog;

void PlaySoundCue(int32_t cue)
{
    g_SoundCueLog.cues[g_SoundCueLog.count % kSoundCueLogSize] = cue;
    g_SoundCueLog.count++;
}
