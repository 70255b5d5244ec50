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

// Cue requests. Stand-ins until the cues land: only the last requests are
// kept.
struct SoundCueRequests {
    int32_t cue, cueCount;             // PlaySoundCue
    int32_t stereoLeft[4], stereoRight[4], stereoCount[4]; // SetStereoSoundCue per cue 0..3
    int32_t panLeft, panRight, panCount; // SetPanVoiceTargetVolume
};
extern SoundCueRequests g_SoundCueRequests;
void PlaySoundCue(int32_t cue);
// The stereo ambience channels: cues 0..3, both volumes.
void SetStereoSoundCue(int32_t cue, int32_t left, int32_t right);
// The panned effect voice's target volumes.
void SetPanVoiceTargetVolume(int32_t left, int32_t right);
