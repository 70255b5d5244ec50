/*
 * Records the last arguments of three global sound calls in shared structs, each with a counter
 * that grows by one per call, so tests can check what the code under test asked for.
 * SoundRequestsReset zeroes all three records, counters included, between tests.
 */
#include "tests/support/sound_recorder/sound_request_recorder.h"

#include "game/sound/effect_voices.h"
#include "game/sound/sound_cues.h"

namespace zvtest {

SoundCueRequest g_LastSoundCueRequest;
EngineSoundRequest g_LastEngineSoundRequest;
EffectVoiceRequest g_LastEffectVoiceRequest;

void SoundRequestsReset(void)
{
    g_LastSoundCueRequest = {};
    g_LastEngineSoundRequest = {};
    g_LastEffectVoiceRequest = {};
}

} // namespace zvtest

using zvtest::g_LastEffectVoiceRequest;
using zvtest::g_LastEngineSoundRequest;
using zvtest::g_LastSoundCueRequest;

// These stay global, outside zvtest, so they match the declarations of these names in the included
// sound headers.
void PlaySoundCue(int32_t cue)
{
    // Only the latest cue is kept; earlier ones are overwritten, and count tells how many calls
    // there were.
    g_LastSoundCueRequest.cue = cue;
    g_LastSoundCueRequest.count++;
}

void UpdateLoadedAudioVoices(int32_t speed, int32_t variant)
{
    g_LastEngineSoundRequest.speed = speed;
    g_LastEngineSoundRequest.variant = variant;
    g_LastEngineSoundRequest.count++;
}

void SetIndexedEffectVoice(int32_t voice, int32_t pitch, int32_t volume)
{
    g_LastEffectVoiceRequest.voice = voice;
    g_LastEffectVoiceRequest.pitch = pitch;
    g_LastEffectVoiceRequest.volume = volume;
    g_LastEffectVoiceRequest.count++;
}
