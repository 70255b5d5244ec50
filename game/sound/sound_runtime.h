// The game's sound runtime: sound tables, voices and sequenced music.
#pragma once

// Start-up: sound table, tick mode, voices, reverb, volumes.
void InitSoundRuntime(void);
// Once a frame: steps the sequenced music.
void TickSequenceAudio(void);

#include <stdint.h>

// Plays effect voice `voice` at a pitch and volume; voice -1 silences.
// Stand-in until the voices land: only the last request is kept.
struct EffectVoiceRequest {
    int32_t voice, pitch, volume;
    int32_t count; // requests so far
};
extern EffectVoiceRequest g_LastEffectVoiceRequest;
void SetIndexedEffectVoice(int32_t voice, int32_t pitch, int32_t volume);

// Plays numbered sound cue `cue` of the current table. Stand-in until the
// cue tables land: the requests are only recorded, the last 16 kept.
enum { kSoundCueLogSize = 16 };
struct SoundCueLog {
    int32_t cues[kSoundCueLogSize]; // cue of request n at n % 16
    int32_t count; // requests so far
};
extern SoundCueLog g_SoundCueLog;
void PlaySoundCue(int32_t cue);
